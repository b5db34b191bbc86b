#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace platform::system {

class NativeColorScheme;

// The operating system's light or dark preference, kept up to date: on Windows the per-user
// registry value AppsUseLightTheme, on Linux the desktop portal's appearance colour-scheme.
// Where neither answers, the application palette decides (a dark window colour means dark), so
// whoever themes the application should theme widgets rather than the application palette.
// An environment variable named in the options ("1"/"dark" or "0"/"light") overrides it all and
// disables change tracking, for tests and tools.
class ColorSchemeWatcher : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString overrideVariable;
    };

    explicit ColorSchemeWatcher(Options options = {}, QObject *parent = nullptr);
    ~ColorSchemeWatcher() override;

    bool isDark() const { return _dark; }

signals:
    void darkChanged(bool dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    bool read() const;

    std::unique_ptr<NativeColorScheme> _native;
    bool _dark = false;
};

// The variable's verdict: true for "1"/"dark", false for "0"/"light", nothing otherwise.
std::optional<bool> darkOverrideFromEnvironment(const QString &variable);

} // namespace platform::system
