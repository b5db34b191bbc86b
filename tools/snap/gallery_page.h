#pragma once

#include "tools/snap/kit_gallery.h"

#include "platform/widgets/theme_data.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace nestara::snap {

// A page of titled sections in balanced columns, right to left, on the page background. The
// theme is applied before the sections are built, so they can read it.
std::unique_ptr<QWidget> buildGalleryPage(const QString &title, int columns,
                                          std::shared_ptr<const platform::widgets::ThemeData> theme,
                                          const std::function<std::vector<GallerySection>(QWidget *)> &sections);

} // namespace nestara::snap
