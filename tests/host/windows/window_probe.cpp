// Looks at the host's window from outside, as a user would see it: waits until it is visible,
// prints where it is, then closes it like the close button does.

#include <windows.h>

#include <cstdio>

namespace {
constexpr wchar_t kHostClassName[] = L"NESTARA_HOST_WINDOW";
constexpr int kWaitMilliseconds = 30000;
constexpr int kPollMilliseconds = 50;
} // namespace

int main()
{
    for (int waited = 0; waited < kWaitMilliseconds; waited += kPollMilliseconds) {
        HWND window = FindWindowW(kHostClassName, nullptr);
        if (window && IsWindowVisible(window)) {
            RECT outer{};
            RECT client{};
            GetWindowRect(window, &outer);
            GetClientRect(window, &client);
            wchar_t title[64] = {};
            GetWindowTextW(window, title, 64);
            const bool iconic = IsIconic(window) != 0;
            const bool zoomed = IsZoomed(window) != 0;
            std::printf("probe visible rect=%ld,%ld,%ldx%ld client=%ldx%ld dpi=%u title=%ls iconic=%d zoomed=%d\n",
                        outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, client.right,
                        client.bottom, GetDpiForWindow(window), title, iconic ? 1 : 0, zoomed ? 1 : 0);
            std::fflush(stdout);
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(kPollMilliseconds);
    }
    std::printf("probe no-visible-window\n");
    return 2;
}
