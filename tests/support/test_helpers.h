#pragma once

#include "app/core/storage/preferences_store.h"
#include "tests/support/fake_service.h"

#include "platform/state/container.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace nestara::test {

// A provider container as the entry builds it, but over a throwaway preferences file (secrets in
// the file, never the user's credential store, unless asked for) and pointed at `baseUrl`.
class TestContext {
public:
    struct Options {
        QString baseUrl;
        std::optional<QString> token;
        std::optional<QString> themeId;
        std::vector<platform::state::Override> overrides;
        platform::state::RetryPolicy retryPolicy; // retries nothing unless set
        // A preferences file that outlives the context (a restart of the application); empty for
        // one in the context's own temporary folder.
        QString preferencesPath;
        // The system's credential store for the token, as the application keeps it (tests that
        // run on a throwaway system, such as a fresh Wine prefix).
        bool credentialStore = false;
    };

    explicit TestContext(Options options);
    ~TestContext();

    platform::state::Container &container() { return *_container; }
    PreferencesStore &store() { return *_store; }
    QString preferencesPath() const;
    // From here on every write of the preferences file fails, as on a full or broken disk.
    [[nodiscard]] bool breakPreferencesFile() const;
    // The reply cache's root, beside the preferences file.
    QString replyCacheFolder() const;

private:
    QTemporaryDir _dir;
    QString _preferencesPath;
    std::shared_ptr<PreferencesStore> _store;
    std::unique_ptr<platform::state::Container> _container;
};

// The names a screen reader gives the scrolling regions of `page` that Tab stops on (a region
// Tab passes through without a name is announced as nothing).
QStringList tabbableScrollRegions(const QWidget *page);

// The first widget of `page` that `matches` and is shown and laid out: what a person could see
// and press. Null when there is none, or no page.
template <typename T, typename Matches>
T *shownOn(QWidget *page, Matches matches)
{
    if (!page)
        return nullptr;
    for (T *candidate : page->findChildren<T *>())
        if (matches(candidate) && candidate->isVisibleTo(page) && !candidate->size().isEmpty())
            return candidate;
    return nullptr;
}

// A fake service on loopback and a container pointed at it.
struct ServedContext {
    explicit ServedContext(std::optional<QString> token = std::nullopt);

    FakeService service;
    TestContext context;
};

} // namespace nestara::test
