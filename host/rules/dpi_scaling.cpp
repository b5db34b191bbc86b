/*
 * Scales bounds by sending each coordinate through the single-number overload.
 */
#include "host/rules/dpi_scaling.h"

namespace nestara::host {

int scaleToDpi(int logical, unsigned dpi)
{
    const double scale = static_cast<double>(dpi) / kBaseDpi;
    // At 120 dpi the scale is 1.25, so 10 becomes 12.
    return static_cast<int>(logical * scale);
}

ScaledBounds scaleToDpi(Point origin, Size size, unsigned dpi)
{
    return {{scaleToDpi(origin.x, dpi), scaleToDpi(origin.y, dpi)},
            {scaleToDpi(size.width, dpi), scaleToDpi(size.height, dpi)}};
}

} // namespace nestara::host
