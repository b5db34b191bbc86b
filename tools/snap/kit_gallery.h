#pragma once

// The widget kit's controls in their states (enabled, disabled, selected, busy, error), laid out
// as gallery sections for nestara-snap --gallery.

#include <QString>

#include <vector>

class QWidget;

namespace nestara::snap {

struct GallerySection {
    QString title;
    QWidget *body;
};

std::vector<GallerySection> kitGallerySections(QWidget *parent);

} // namespace nestara::snap
