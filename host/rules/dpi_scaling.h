#pragma once

namespace nestara::host {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

struct ScaledBounds {
    Point origin;
    Size size;
    friend bool operator==(const ScaledBounds &, const ScaledBounds &) = default;
};

inline constexpr unsigned kBaseDpi = 96;

// Logical pixels (96 per inch) to physical ones: multiplied as a real number by dpi / 96 and
// truncated toward zero, coordinate by coordinate.
int scaleToDpi(int logical, unsigned dpi);
ScaledBounds scaleToDpi(Point origin, Size size, unsigned dpi);

} // namespace nestara::host
