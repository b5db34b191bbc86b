// The test build's title-bar attribute: records the request, then makes it. Wine accepts the call
// but cannot be asked for the attribute afterwards.

#include "host/native/native_layer.h"
#include "tests/host/windows/minimal_embedding.h"

#include <dwmapi.h>

namespace nestara::host::native {

void setDarkTitleBar(Window window, bool dark)
{
    constexpr DWORD kImmersiveDarkModeAttribute = 20;
    const BOOL value = dark ? TRUE : FALSE;
    const HRESULT result = DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &value, sizeof(value));
    test::smokeLog(std::string("dark-mode-attribute=") + (dark ? "1" : "0") +
                   " visible=" + (IsWindowVisible(window) ? "1" : "0") + " hresult=" +
                   std::to_string(static_cast<long>(result)));
}

} // namespace nestara::host::native
