/*
 * Keeps one cached dark flag current and emits darkChanged only when it flips. The constructor
 * picks the source: an environment override fixes the flag for good, otherwise the platform source
 * and the application palette feed it. A change notice from either leads to refresh(), which asks
 * read() again and compares the answer with the cached flag.
 */
#include "platform/system/color_scheme_watcher.h"

#include "platform/system/native_color_scheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace platform::system {
namespace {

bool paletteIsDark()
{
    // The palette belongs to a GUI application; under a plain QCoreApplication, or none, the
    // answer is light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

std::optional<bool> darkOverrideFromEnvironment(const QString &variable)
{
    if (variable.isEmpty())
        return std::nullopt;
    const QString value = qEnvironmentVariable(variable.toLocal8Bit().constData()).trimmed().toLower();
    if (value == QLatin1String("1") || value == QLatin1String("dark"))
        return true;
    if (value == QLatin1String("0") || value == QLatin1String("light"))
        return false;
    return std::nullopt;
}

ColorSchemeWatcher::ColorSchemeWatcher(Options options, QObject *parent) : QObject(parent)
{
    if (const auto forced = darkOverrideFromEnvironment(options.overrideVariable)) {
        _dark = *forced;
        return;
    }
    _native = NativeColorScheme::create();
    if (_native)
        connect(_native.get(), &NativeColorScheme::changed, this, &ColorSchemeWatcher::refresh);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    _dark = read();
}

ColorSchemeWatcher::~ColorSchemeWatcher() = default;

bool ColorSchemeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

bool ColorSchemeWatcher::read() const
{
    // A platform source without a preference falls through to the palette, so successive reads may
    // be answered by different sources.
    if (_native)
        if (const auto dark = _native->isDark())
            return *dark;
    return paletteIsDark();
}

void ColorSchemeWatcher::refresh()
{
    const bool dark = read();
    if (dark == _dark)
        return;
    // Stored before the signal, so a slot that calls isDark() sees the new value.
    _dark = dark;
    emit darkChanged(dark);
}

} // namespace platform::system
