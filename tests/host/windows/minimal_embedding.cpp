#include "tests/host/windows/minimal_embedding.h"

#include "host/embedding_factory.h"

#include <windows.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace nestara::test {

using namespace platform::embedding;

void smokeLog(const std::string &line)
{
    const char *path = std::getenv("NESTARA_SMOKE_LOG");
    if (!path || !*path)
        return;
    if (FILE *file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

namespace {

constexpr wchar_t kViewClassName[] = L"NESTARA_MINIMAL_VIEW";
constexpr UINT kDrawFrameMessage = WM_APP + 1;
constexpr COLORREF kFrameColour = RGB(0x2e, 0x7d, 0x6b);

std::string describeTopLevel(HWND view)
{
    const HWND top = GetAncestor(view, GA_ROOT);
    RECT outer{};
    RECT client{};
    GetWindowRect(top, &outer);
    GetClientRect(top, &client);
    return "visible=" + std::to_string(IsWindowVisible(top) ? 1 : 0) + " rect=" + std::to_string(outer.left) +
           "," + std::to_string(outer.top) + "," + std::to_string(outer.right - outer.left) + "x" +
           std::to_string(outer.bottom - outer.top) + " client=" + std::to_string(client.right) + "x" +
           std::to_string(client.bottom) + " view-parent-is-top=" + std::to_string(GetParent(view) == top ? 1 : 0);
}

class MinimalEngine final : public Engine {
public:
    void setNextFrameCallback(std::function<void()> callback) override { _nextFrame = std::move(callback); }
    void reloadSystemFonts() override { smokeLog("fonts-reloaded"); }

    void frameDrawn()
    {
        auto callback = std::move(_nextFrame);
        _nextFrame = nullptr;
        if (callback)
            callback();
    }

private:
    std::function<void()> _nextFrame;
};

class MinimalViewController final : public ViewController {
public:
    MinimalViewController(HWND view, std::unique_ptr<MinimalEngine> engine) : _view(view), _engine(std::move(engine))
    {
        SetWindowLongPtrW(_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~MinimalViewController() override
    {
        SetWindowLongPtrW(_view, GWLP_USERDATA, 0);
        DestroyWindow(_view);
        smokeLog("engine-shut-down");
    }

    Engine &engine() override { return *_engine; }
    NativeWindowId viewWindow() const override { return reinterpret_cast<NativeWindowId>(_view); }
    void forceRedraw() override { PostMessageW(_view, kDrawFrameMessage, 0, 0); }
    std::optional<std::intptr_t> handleTopLevelMessage(const TopLevelMessage &) override { return std::nullopt; }

    // The frame is drawn off screen, as a real renderer would, whether or not the window is shown.
    void drawFrame()
    {
        RECT client{};
        GetClientRect(_view, &client);
        HDC screen = GetDC(_view);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        HBRUSH brush = CreateSolidBrush(kFrameColour);
        FillRect(memory, &client, brush);
        DeleteObject(brush);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(_view, screen);

        ++_frames;
        smokeLog("frame " + std::to_string(_frames) + " " + describeTopLevel(_view));
        _engine->frameDrawn();
        smokeLog("after-frame-callback " + describeTopLevel(_view));
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto *self = reinterpret_cast<MinimalViewController *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == kDrawFrameMessage) {
            self->drawFrame();
            return 0;
        }
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            HBRUSH brush = CreateSolidBrush(kFrameColour);
            FillRect(dc, &paint.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(window, &paint);
            return 0;
        }
        if (self && message == WM_SETFOCUS)
            smokeLog("view-focused");
        return DefWindowProcW(window, message, wparam, lparam);
    }

private:
    HWND _view;
    std::unique_ptr<MinimalEngine> _engine;
    int _frames = 0;
};

class MinimalEmbedding final : public EngineEmbedding {
public:
    std::unique_ptr<Engine> createEngine(const EngineProperties &properties) override
    {
        std::string arguments;
        for (const auto &argument : properties.entrypointArguments)
            arguments += " [" + argument + "]";
        smokeLog("engine-created assets=" + properties.assetsPath.generic_string() +
                 " icu=" + properties.icuDataPath.generic_string() +
                 " library=" + properties.applicationLibraryPath.generic_string() + " arguments=" + arguments);
        return std::make_unique<MinimalEngine>();
    }

    std::unique_ptr<ViewController> createViewController(int width, int height, std::unique_ptr<Engine> engine) override
    {
        smokeLog("view-requested " + std::to_string(width) + "x" + std::to_string(height));
        if (std::getenv("NESTARA_SMOKE_FAIL_VIEW"))
            return nullptr;
        registerViewClass();
        HWND view = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!view)
            return nullptr;
        std::unique_ptr<MinimalEngine> ours(static_cast<MinimalEngine *>(engine.release()));
        return std::make_unique<MinimalViewController>(view, std::move(ours));
    }

    unsigned monitorDpi(NativeMonitorId monitor) override
    {
        UINT dpiX = 96;
        UINT dpiY = 96;
        if (FAILED(GetDpiForMonitor(reinterpret_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
            dpiX = 96;
        smokeLog("monitor-dpi " + std::to_string(dpiX));
        return dpiX;
    }

    void resynchronizeOutputStreams() override { smokeLog("output-streams-resynchronised"); }

private:
    void registerViewClass()
    {
        if (_registered)
            return;
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = &MinimalViewController::procedure;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        viewClass.lpszClassName = kViewClassName;
        _registered = RegisterClassW(&viewClass) != 0;
    }

    bool _registered = false;
};

} // namespace

} // namespace nestara::test

namespace nestara::host {

std::unique_ptr<platform::embedding::EngineEmbedding> createEngineEmbedding()
{
    return std::make_unique<test::MinimalEmbedding>();
}

} // namespace nestara::host
