#pragma once

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>

class QApplication;
class QWidget;

namespace nestara {

class NestaraApp;

struct StartOptions {
    // Empty for the user's preferences file.
    QString preferencesPath;
    // False keeps the token in the owner-only preferences file (tools and tests).
    bool useCredentialStore = true;
    // Empty for the user's cache folder.
    QString replyCachePath;
};

// The names the application is known by, which also place its settings and cache folders.
void setApplicationIdentity();

// Application-wide settings: its identity, fa-IR locale, right-to-left layout, Persian translations of Qt's
// standard controls, the bundled fonts with Vazirmatn for every text.
void configureApplication(QApplication &application);

// A started application: the provider container and the root view living inside it.
class AppRoot {
public:
    AppRoot(std::unique_ptr<platform::state::Container> container, std::unique_ptr<NestaraApp> root);
    ~AppRoot();
    AppRoot(const AppRoot &) = delete;
    AppRoot &operator=(const AppRoot &) = delete;

    platform::state::Container &container() { return *_container; }
    QWidget *rootWidget() const;

private:
    std::unique_ptr<platform::state::Container> _container;
    std::unique_ptr<NestaraApp> _root;
};

// Opens the preferences store once, creates the container with it as the one override and
// creates the root view (not yet shown).
QCoro::Task<std::unique_ptr<AppRoot>> startApp(StartOptions options);

} // namespace nestara
