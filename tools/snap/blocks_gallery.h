#pragma once

#include "tools/snap/kit_gallery.h"

namespace nestara::snap {

// The building blocks in their states: async loading / error / retry / data, empty state,
// badges in every category colour, gradient panels, section title, tap cards, entrances.
// `parent` must already carry the theme (its AppStyle picks the panels' gradients).
std::vector<GallerySection> blockGallerySections(QWidget *parent);

} // namespace nestara::snap
