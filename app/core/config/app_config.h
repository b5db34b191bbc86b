#pragma once

#include "platform/state/container.h"

#include <QString>
#include <QUrl>

namespace nestara {

// Build-time configuration. The base address is the build setting NESTARA_API_BASE_URL; the
// environment variable of the same name overrides it for development and tests.
class AppConfig {
public:
    // Throws std::invalid_argument unless the address is https (or http on a loopback host) and
    // its path ends in /api/v1.
    explicit AppConfig(const QString &apiBaseUrl);

    static AppConfig fromEnvironment();
    static bool isLoopbackHost(const QString &host);

    // Without a trailing slash, e.g. "https://api.example.ir/api/v1".
    const QString &apiBaseUrl() const { return _apiBaseUrl; }

private:
    QString _apiBaseUrl;
};

extern const platform::state::Provider<AppConfig> appConfigProvider;

} // namespace nestara
