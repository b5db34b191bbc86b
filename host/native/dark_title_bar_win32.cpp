// Kept apart from the rest of the layer so that a test build can observe the request.

#include "host/native/native_layer.h"

#include <dwmapi.h>

namespace nestara::host::native {

namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older SDK headers.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
} // namespace

void setDarkTitleBar(Window window, bool dark)
{
    const BOOL value = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &value, sizeof(value));
}

} // namespace nestara::host::native
