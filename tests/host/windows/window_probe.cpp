// Looks at the host's window from outside, as a user would see it: waits until it is visible,
// prints where it is, then closes it like the close button does.

#include "host_window_description.h"

#include <cstdio>

namespace {
constexpr int kWaitMilliseconds = 30000;
constexpr int kPollMilliseconds = 50;
} // namespace

int main()
{
    using namespace nestara::host::test;
    for (int waited = 0; waited < kWaitMilliseconds; waited += kPollMilliseconds) {
        HWND window = FindWindowW(kHostWindowClassName, nullptr);
        if (window && IsWindowVisible(window)) {
            std::printf("probe visible %s\n", describeHostWindow(window).c_str());
            std::fflush(stdout);
            PostMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(kPollMilliseconds);
    }
    std::printf("probe no-visible-window\n");
    return 2;
}
