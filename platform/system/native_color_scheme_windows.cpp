// Windows: the per-user registry value AppsUseLightTheme (0 means dark), followed through a
// registry change notification.

#include "platform/system/native_color_scheme.h"

#include <QWinEventNotifier>

#include <windows.h>

namespace platform::system {
namespace {

const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";

// Owns both handles and queries the registry on each isDark() call, so it holds no copy that could
// go stale. watch() arms the event, the notifier turns its signal into a call on the event loop,
// and that call emits changed().
class RegistryColorScheme final : public NativeColorScheme {
public:
    RegistryColorScheme(HKEY key, HANDLE event) : _key(key), _event(event), _notifier(event)
    {
        connect(&_notifier, &QWinEventNotifier::activated, this, [this] {
            watch(); // one notification per registration: register again before reading
            emit changed();
        });
        watch();
    }

    ~RegistryColorScheme() override
    {
        // Comes first because closing a key with a pending notification signals its event, and the
        // notifier must not be waiting on a handle about to be closed.
        _notifier.setEnabled(false);
        RegCloseKey(_key);
        CloseHandle(_event);
    }

    std::optional<bool> isDark() const override
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        DWORD type = 0;
        // A missing value, or one that is not a DWORD, means no preference rather than light.
        if (RegQueryValueExW(_key, kAppsUseLightTheme, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size)
                != ERROR_SUCCESS
            || type != REG_DWORD)
            return std::nullopt;
        return value == 0;
    }

private:
    // Returns at once; a later change to a value of this key itself, not of its subkeys, signals
    // the event.
    void watch() { RegNotifyChangeKeyValue(_key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, _event, TRUE); }

    HKEY _key;
    HANDLE _event;
    QWinEventNotifier _notifier;
};

} // namespace

std::unique_ptr<NativeColorScheme> NativeColorScheme::create()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, KEY_QUERY_VALUE | KEY_NOTIFY, &key) != ERROR_SUCCESS)
        return nullptr;
    // Auto-reset: the wait that sees the signal also clears it, ready for the next registration.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event) {
        RegCloseKey(key);
        return nullptr;
    }
    return std::make_unique<RegistryColorScheme>(key, event);
}

} // namespace platform::system
