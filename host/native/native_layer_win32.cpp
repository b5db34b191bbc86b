// The window-system layer on Windows: each operation is the Win32 call it names.

#include "host/native/native_layer.h"

#include "host/rules/window_messages.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <objbase.h>

namespace nestara::host::native {

// Windows delivers its own message numbers while the host's rules compare against the messages
// constants, so any difference has to stop the build.
static_assert(messages::kDestroy == WM_DESTROY);
static_assert(messages::kSize == WM_SIZE);
static_assert(messages::kActivate == WM_ACTIVATE);
static_assert(messages::kClose == WM_CLOSE);
static_assert(messages::kFontChange == WM_FONTCHANGE);
static_assert(messages::kNonClientCreate == WM_NCCREATE);
static_assert(messages::kDpiChanged == WM_DPICHANGED);
static_assert(messages::kColorizationChanged == WM_DWMCOLORIZATIONCOLORCHANGED);
// wide() reinterprets char16_t text as wchar_t, which needs units of equal size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

constexpr int kIconResource = 101;

const wchar_t *wide(const char16_t *text) { return reinterpret_cast<const wchar_t *>(text); }

std::wstring wideFromUtf8(const std::string &text)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return {};
    // The first call only measures, the second fills. The byte count is passed explicitly, so the
    // length includes no terminator: "né" is 3 bytes and gives 2 units.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

} // namespace

bool registerWindowClass(const char16_t *className, WindowProcedure procedure)
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Without a background brush Windows does not erase the client area before painting, which
    // avoids a flash on resize.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = wide(className);
    // Registration fails, and this returns false, when the module has already registered the name.
    return RegisterClassW(&windowClass) != 0;
}

// Windows refuses this while a window of the class still exists, so windows have to be destroyed
// first.
void unregisterWindowClass(const char16_t *className) { UnregisterClassW(wide(className), nullptr); }

Monitor monitorNearest(Point point) { return MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST); }

Window createWindow(const char16_t *className, const std::string &title, ScaledBounds bounds, void *creationParameter)
{
    // Messages such as WM_NCCREATE reach the window procedure before this call returns, so the
    // procedure cannot rely on the returned handle having been stored. The size is that of the
    // outer frame, which leaves the client area smaller. The style lacks WS_VISIBLE, so the window
    // stays hidden until it is shown.
    return CreateWindowExW(0, wide(className), wideFromUtf8(title).c_str(), WS_OVERLAPPEDWINDOW, bounds.origin.x,
                           bounds.origin.y, bounds.size.width, bounds.size.height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), creationParameter);
}

void *creationParameter(std::intptr_t nonClientCreateLParam)
{
    // Valid only for the lparam of a creation message; with another message the cast would read
    // unrelated memory.
    return reinterpret_cast<CREATESTRUCTW *>(nonClientCreateLParam)->lpCreateParams;
}

// WM_DESTROY is handled inside this call, which must come from the thread that created the window.
void destroyWindow(Window window) { DestroyWindow(window); }

std::intptr_t defaultProcedure(Window window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

void setUserData(Window window, void *data)
{
    // Only the pointer is stored: the window does not own the object, and userData gives null
    // until this has run.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

void *userData(Window window) { return reinterpret_cast<void *>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void enableNonClientDpiScaling(Window window)
{
    // The function is looked up at run time because older Windows versions lack it, and a direct
    // import would keep the program from starting there.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

Rect clientRect(Window window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    // Client coordinates start at 0, 0, so right and bottom are also the width and height. If the
    // call fails, the zeroed rectangle is returned.
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void setParent(Window child, Window parent) { SetParent(child, parent); }

void moveWindow(Window window, Rect bounds, bool repaint)
{
    // MoveWindow takes a size, not a far corner: left 10 and right 110 give a width of 100.
    MoveWindow(window, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, repaint);
}

void setFocus(Window window) { SetFocus(window); }

void showNormal(Window window)
{
    ShowWindow(window, SW_SHOWNORMAL);
    // Paints a pending update region at once instead of waiting for the message loop.
    UpdateWindow(window);
}

void moveToSuggestedRect(Window window, std::intptr_t dpiChangedLParam)
{
    const auto *suggested = reinterpret_cast<const RECT *>(dpiChangedLParam);
    // SWP_NOZORDER makes Windows ignore the null handle passed as the window to insert after.
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void postQuit(int exitCode) { PostQuitMessage(exitCode); }

void runMessageLoop()
{
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, so comparing with 0 ends the loop on
    // both. The null handle admits messages for every window of this thread. The exit code carried
    // by WM_QUIT is not passed on.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::optional<std::uint32_t> readCurrentUserDword(const char16_t *subKey, const char16_t *valueName)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type flag makes a value that is not a DWORD fail like a missing one, so the caller gets
    // nothing in both cases.
    if (RegGetValueW(HKEY_CURRENT_USER, wide(subKey), wide(valueName), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Fails when the parent has no console, and also when this process already has one.
bool attachParentConsole() { return AttachConsole(ATTACH_PARENT_PROCESS) != 0; }

bool debuggerPresent() { return IsDebuggerPresent() != 0; }

bool openConsoleForStandardStreams()
{
    if (!AllocConsole())
        return false;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    return true;
}

// An apartment already initialised in the same mode reports S_FALSE, which counts as success and
// needs its own CoUninitialize. A failure must not be balanced, so the flag stays false.
ComApartment::ComApartment() : _initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() { release(); }

void ComApartment::release()
{
    if (_initialized)
        CoUninitialize();
    // Clearing the flag lets the destructor run after an explicit release without uninitialising
    // twice.
    _initialized = false;
}

} // namespace nestara::host::native
