#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace platform::system {

// The platform's own dark-mode setting, where there is one.
class NativeColorScheme : public QObject {
    Q_OBJECT
public:
    // True for dark, false for light, nothing when the platform expresses no preference.
    virtual std::optional<bool> isDark() const = 0;

    // The source for this platform, or null where there is none.
    static std::unique_ptr<NativeColorScheme> create();

signals:
    void changed();
};

} // namespace platform::system
