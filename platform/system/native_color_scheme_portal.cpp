// Linux: the freedesktop desktop portal's org.freedesktop.appearance color-scheme
// (0 no preference, 1 prefer dark, 2 prefer light), read once and then followed through the
// portal's SettingChanged signal.

#include "platform/system/native_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace platform::system {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// A missing or stuck portal must not hold up start-up for long.
constexpr int kReadTimeoutMs = 250;

// Read() wraps the value in one or two variants depending on the portal's version.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<bool> fromPortalValue(const QVariant &value)
{
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

} // namespace

class PortalColorScheme final : public NativeColorScheme {
    Q_OBJECT
public:
    explicit PortalColorScheme(QDBusConnection bus) : _bus(std::move(bus))
    {
        // The slot takes the whole message: a QDBusVariant parameter is not matched by QtDBus 6.4.
        _bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(onSettingChanged(QDBusMessage)));
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
        call << kNamespace << kKey;
        const QDBusMessage reply = _bus.call(call, QDBus::Block, kReadTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            _dark = fromPortalValue(reply.arguments().constFirst());
    }

    std::optional<bool> isDark() const override { return _dark; }

private slots:
    void onSettingChanged(const QDBusMessage &message)
    {
        const QVariantList args = message.arguments(); // namespace, key, value
        if (args.value(0).toString() != kNamespace || args.value(1).toString() != kKey)
            return;
        _dark = fromPortalValue(args.value(2));
        emit changed();
    }

private:
    QDBusConnection _bus;
    std::optional<bool> _dark;
};

std::unique_ptr<NativeColorScheme> NativeColorScheme::create()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    return std::make_unique<PortalColorScheme>(std::move(bus));
}

} // namespace platform::system

#include "native_color_scheme_portal.moc"
