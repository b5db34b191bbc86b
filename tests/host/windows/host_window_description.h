#pragma once

// The host's window as a person at the screen sees it, in one line for the test logs:
// "rect=X,Y,WxH client=WxH dpi=N title=T iconic=0|1 zoomed=0|1".

#include <windows.h>

#include <cstdio>
#include <string>

namespace nestara::host::test {

inline constexpr wchar_t kHostWindowClassName[] = L"NESTARA_HOST_WINDOW";

inline std::string describeHostWindow(HWND window)
{
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    char utf8Title[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8Title, sizeof(utf8Title), nullptr, nullptr);
    char line[512];
    std::snprintf(line, sizeof(line), "rect=%ld,%ld,%ldx%ld client=%ldx%ld dpi=%u title=%s iconic=%d zoomed=%d",
                  outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, client.right,
                  client.bottom, GetDpiForWindow(window), utf8Title, IsIconic(window) ? 1 : 0,
                  IsZoomed(window) ? 1 : 0);
    return line;
}

} // namespace nestara::host::test
