#pragma once

#include "tools/snap/kit_gallery.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace nestara::snap {

// A page of titled sections in balanced columns, right to left, on the page background.
std::unique_ptr<QWidget> buildGalleryPage(const QString &title, int columns,
                                          const std::function<std::vector<GallerySection>(QWidget *)> &sections);

} // namespace nestara::snap
