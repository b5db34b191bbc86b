#pragma once

#include "app/core/theme/color.h"

#include <QString>

namespace nestara {

// The standard colour of a service category: the category's position in the category table picks
// one of the seven standard colours, wrapping after the seventh; an unknown key counts as the
// first. Views pass it through AppStyle::accent (or an IconBadge) for the palette's version.
Color categoryColor(const QString &category);

} // namespace nestara
