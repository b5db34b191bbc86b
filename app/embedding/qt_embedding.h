#pragma once

#include "app/startup.h"
#include "platform/embedding/engine_embedding.h"

#include <memory>

class QApplication;

namespace nestara {

// The engine embedding on Qt: the engine is the application library, its view the root widget
// that startApp() creates, and a frame is a paint of that widget. Creates and configures the
// QApplication unless one exists already (tests bring their own).
class QtEngineEmbedding final : public platform::embedding::EngineEmbedding {
public:
    explicit QtEngineEmbedding(StartOptions startOptions = {});
    ~QtEngineEmbedding() override;
    QtEngineEmbedding(const QtEngineEmbedding &) = delete;
    QtEngineEmbedding &operator=(const QtEngineEmbedding &) = delete;

    std::unique_ptr<platform::embedding::Engine> createEngine(
        const platform::embedding::EngineProperties &properties) override;
    // Runs the application's start-up (the preferences store is opened here) and waits for it;
    // null when it fails.
    std::unique_ptr<platform::embedding::ViewController> createViewController(
        int width, int height, std::unique_ptr<platform::embedding::Engine> engine) override;
    unsigned monitorDpi(platform::embedding::NativeMonitorId monitor) override;
    void resynchronizeOutputStreams() override;

private:
    StartOptions _startOptions;
    int _argc = 1;
    char _programName[8] = "nestara";
    char *_argv[2] = {_programName, nullptr};
    std::unique_ptr<QApplication> _application;
};

} // namespace nestara
