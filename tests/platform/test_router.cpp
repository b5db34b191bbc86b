/*
 * Checks a Router by driving it as a user or a calling page would, then reading back the location,
 * the page in front and the focused widget. The route helpers build small pages whose object names
 * the tests look up. Fixture attaches a router with a three-branch shell and a switchable redirect
 * to a host that stays hidden unless a test shows it; FocusWindow shows and activates its host, as
 * the focus tests need. Closed pages are destroyed by deferred deletion, so tests that watch for
 * it send those events themselves after navigating.
 */
#include "platform/router/router.h"
#include "platform/widgets/button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace platform::router;

namespace {

// A page that records the query updates it was told about.
class Page : public QLabel, public RouteAware {
public:
    Page(const RouteMatch &m, QWidget *parent) : QLabel(m.location.toString(), parent)
    {
        setObjectName(m.pattern);
        // The pointer form of any_cast gives null for an empty extra or another type instead of
        // throwing, so the field then stays an empty string.
        if (const auto *text = std::any_cast<QString>(&m.extra))
            extra = *text;
        key = m.pathParameter("key");
    }
    void routeUpdated(const RouteMatch &m) override { updates << m.location.toString(); }
    QStringList updates;
    QString extra;
    QString key;
};

Route route(const QString &pattern)
{
    return {pattern, [](const RouteMatch &m, QWidget *parent) -> QWidget * { return new Page(m, parent); }};
}

// A page of two fields, "first" and "second".
Route formRoute(const QString &pattern)
{
    return {pattern, [](const RouteMatch &m, QWidget *parent) -> QWidget * {
                auto *page = new QWidget(parent);
                page->setObjectName(m.pattern);
                auto *column = new QVBoxLayout(page);
                for (const char *name : {"first", "second"}) {
                    auto *field = new QLineEdit(page);
                    field->setObjectName(QString::fromLatin1(name));
                    column->addWidget(field);
                }
                return page;
            }};
}

// A page of one kit button, "kit".
Route buttonRoute(const QString &pattern)
{
    return {pattern, [](const RouteMatch &, QWidget *parent) -> QWidget * {
                auto *page = new QWidget(parent);
                auto *column = new QVBoxLayout(page);
                auto *button = new platform::widgets::Button(platform::widgets::Button::Variant::Text, "kit", page);
                button->setObjectName("kit");
                column->addWidget(button, 0, Qt::AlignBottom);
                return page;
            }};
}

// A page whose one field, "late", is not shown yet.
Route lateRoute(const QString &pattern)
{
    return {pattern, [](const RouteMatch &, QWidget *parent) -> QWidget * {
                auto *page = new QWidget(parent);
                auto *field = new QLineEdit(page);
                field->setObjectName("late");
                // An explicit hide holds when the page itself is shown, so the field stays out of
                // sight until a test calls show().
                field->hide();
                return page;
            }};
}

// A shown, active window whose router starts at "/form" among `routes`.
struct FocusWindow {
    explicit FocusWindow(std::vector<Route> routes) : router(configWith(std::move(routes)))
    {
        router.attach(&host);
        host.resize(400, 300);
        host.show();
        host.activateWindow();
    }
    // Waits for the window to be active and returns false on timeout. Tests check this first
    // because QApplication::focusWidget() is null while no window of the application is active.
    bool active() { return QTest::qWaitForWindowActive(&host); }

    static RouterConfig configWith(std::vector<Route> routes)
    {
        RouterConfig config;
        config.initialLocation = "/form";
        config.routes = std::move(routes);
        return config;
    }

    QWidget host;
    Router router;
};

// A router over three shell branches, "/a", "/b" and "/c" with indexes 0 to 2, and three top-level
// routes outside the shell. The host is not shown here; tests that need real visibility or focus
// show it themselves.
struct Fixture {
    QWidget host;
    // Read by the redirect at the moment it runs: changing it moves nothing until the next
    // navigation or refresh().
    bool allowed = true;
    int loopTarget = 0;
    // Declared last, so it is destroyed first, while the host and the flag its redirect reads
    // still exist.
    std::unique_ptr<Router> router;

    Fixture()
    {
        RouterConfig config;
        config.initialLocation = "/a";
        config.routes = {route("/top"), route("/item/:key"), route("/login")};
        config.shell = ShellRoute{{route("/a"), route("/b"), route("/c")}, [](NavigationShell &shell, QWidget *parent) {
                                      auto *frame = new QWidget(parent);
                                      frame->setObjectName("frame");
                                      shell.branchContainer()->setParent(frame);
                                      return frame;
                                  }};
        // The redirect holds the fixture's address. That stays valid because a QWidget member
        // makes the fixture impossible to copy or move.
        config.redirect = [this](const Location &l) -> std::optional<QString> {
            // Answers "/loop" with itself, so the redirect never settles and the router has to
            // give up with the loop page.
            if (l.path == "/loop")
                return QString("/loop");
            // The sign-in is exempt, otherwise "/login" would be sent to "/login" again and end as
            // a redirect loop. Only the path is compared, so a query makes no difference.
            if (!allowed && l.path != "/login")
                return QString("/login");
            return std::nullopt;
        };
        config.notFoundPage = [](const Location &, QWidget *parent) {
            auto *w = new QLabel("not found", parent);
            w->setObjectName("notFound");
            return w;
        };
        config.redirectLoopPage = [](const QString &, QWidget *parent) {
            auto *w = new QLabel("loop", parent);
            w->setObjectName("loop");
            return w;
        };
        router = std::make_unique<Router>(std::move(config));
        router->attach(&host);
    }
    // Null when the widget in front is not a Page, as for the "notFound" and "loop" labels, so
    // call it only at locations built by route().
    Page *page() const { return dynamic_cast<Page *>(router->currentPage()); }
};

} // namespace

// Each test that needs a router builds its own, so none depends on what another left behind. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per
// row.
class TestRouter : public QObject {
    Q_OBJECT

private slots:
    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key"); // "-" when no match
        // An empty key stands for a match without a parameter, unlike "-", which stands for no
        // match.
        QTest::newRow("exact") << "/journey" << "/journey" << "";
        QTest::newRow("trailing slash") << "/journey" << "/journey/" << "";
        QTest::newRow("parameter") << "/journey/:key" << "/journey/pregnancy" << "pregnancy";
        QTest::newRow("encoded parameter") << "/journey/:key" << "/journey/a%20b" << "a b";
        QTest::newRow("too short") << "/journey/:key" << "/journey" << "-";
        QTest::newRow("too long") << "/journey" << "/journey/x" << "-";
        QTest::newRow("different") << "/stories/new" << "/stories/old" << "-";
    }

    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, path);
        QFETCH(QString, key);
        const auto match = matchPattern(pattern, path);
        // For "/journey/:key" against "/journey" the key is "-", so the match has to be empty; any
        // other key demands a match.
        QCOMPARE(match.has_value(), key != "-");
        if (match && match->count("key"))
            QCOMPARE(match->at("key"), key);
    }

    void locationsKeepTheirQuery()
    {
        const Location l = Location::parse("/solver?barrier=housing&x=%D9%85");
        QCOMPARE(l.path, QString("/solver"));
        QCOMPARE(l.queryValue("barrier"), std::optional<QString>("housing"));
        // The two escaped bytes D9 85 are the UTF-8 form of one letter, so decoding has to join
        // them rather than read each alone.
        QCOMPARE(l.queryValue("x"), std::optional<QString>("م"));
        QCOMPARE(l.queryValue("missing"), std::optional<QString>());
        QCOMPARE(Location::parse("/learn").toString(), QString("/learn"));
    }

    void startsAtTheInitialLocationInsideTheShell()
    {
        Fixture f;
        QCOMPARE(f.router->currentLocation(), QString("/a"));
        QVERIFY(f.router->shellShown());
        QCOMPARE(f.router->currentBranch(), 0);
    }

    void pushAndPopTopLevelPagesWithExtras()
    {
        Fixture f;
        f.router->push("/item/42", QString("payload"));
        QCOMPARE(f.router->currentLocation(), QString("/item/42"));
        QCOMPARE(f.page()->extra, QString("payload"));
        QCOMPARE(f.page()->key, QString("42"));
        QVERIFY(!f.router->shellShown());
        QVERIFY(f.router->pop());
        QCOMPARE(f.router->currentLocation(), QString("/a"));
        QVERIFY(!f.router->pop());
    }

    // Whoever pushed a page is told once when it closes, however it closes, while it lives.
    void aPushedPageTellsWhenItCloses_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("popped") << "pop";
        QTest::newRow("left by go") << "go";
        QTest::newRow("covered by another push") << "push";
    }

    void aPushedPageTellsWhenItCloses()
    {
        QFETCH(QString, closing);
        Fixture f;
        QObject owner;
        int closed = 0;
        f.router->push("/item/7", &owner, [&closed] { ++closed; });
        QCOMPARE(f.router->currentLocation(), QString("/item/7"));
        // A closed page is destroyed by a deferred delete, which needs its events sent. Sending
        // them here shows that nothing is told while the page is still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(closed, 0);
        if (closing == "pop")
            QVERIFY(f.router->pop());
        else if (closing == "go")
            f.router->go("/b");
        else
            f.router->push("/top");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A second push leaves "/item/7" open underneath, so the count is still 0; pop and go
        // close it and give 1.
        QCOMPARE(closed, closing == "push" ? 0 : 1);
        if (closing == "push") {
            // Still open under the new page; closing both tells once.
            f.router->go("/a");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(closed, 1);
        }
    }

    void nothingIsToldAfterTheOwnerIsGoneOrWhenNothingWasPushed()
    {
        Fixture f;
        int closed = 0;
        {
            // Lives only to the end of this block: the owner is destroyed before the page closes,
            // which has to cancel the callback.
            QObject owner;
            f.router->push("/item/7", &owner, [&closed] { ++closed; });
        }
        QVERIFY(f.router->pop());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(closed, 0);

        // Redirected to the sign-in: the page asked for never opened.
        f.allowed = false;
        QObject owner;
        // The redirect opens "/login" instead of "/top". The callback must not attach to that
        // page, or leaving it below would raise the count.
        f.router->push("/top", &owner, [&closed] { ++closed; });
        QCOMPARE(f.router->currentLocation(), QString("/login"));
        f.allowed = true;
        f.router->go("/a");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(closed, 0);
    }

    void backKeysPopThePushedPage_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("alt+left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }

    void backKeysPopThePushedPage()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        f.host.resize(400, 300);
        f.host.show();
        f.router->push("/top");
        QTest::keyClick(f.router->view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.router->currentLocation(), QString("/a"));

        // Also from a focused button, which keeps the arrow keys for moving the focus.
        f.router->push("/top");
        auto *button = new QPushButton(QStringLiteral("ذخیره"), f.router->currentPage());
        // A child added to a page that is already shown stays hidden until shown itself, and a
        // hidden widget cannot take the focus.
        button->show();
        f.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.host));
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.router->currentLocation(), QString("/a"));
    }

    void mouseBackButtonPops()
    {
        Fixture f;
        f.host.resize(400, 300);
        f.host.show();
        f.router->push("/top");
        QTest::mouseClick(f.router->currentPage(), Qt::BackButton);
        QCOMPARE(f.router->currentLocation(), QString("/a"));
    }

    void goReplacesEverythingAndTopLevelDestroysTheShell()
    {
        Fixture f;
        QPointer<QWidget> branchPage = f.router->currentPage();
        f.router->push("/top");
        // The location is the same as the pushed page's, yet go() drops what lay under it, so
        // nothing is left to pop.
        f.router->go("/top");
        QVERIFY(!f.router->canPop());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!branchPage);
        f.router->go("/b");
        QCOMPARE(f.router->currentBranch(), 1);
    }

    void aReplacedPageLeavesWithoutResolvingItsLookAgain()
    {
        Fixture f;
        QPalette themed = f.host.palette();
        // A colour unlike the application's own, so a page taken out of the host would really
        // receive a PaletteChange.
        themed.setColor(QPalette::Window, Qt::darkCyan);
        f.host.setPalette(themed);
        f.router->go("/top");
        QPointer<QWidget> replaced = f.router->currentPage();
        auto *inside = new QLabel("inside", replaced);
        // Taken out of the window, the page and all inside it would take the application's look
        // again on their way to deletion: work for nothing, on every page change.
        struct LookChanges : QObject {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                const auto type = event->type();
                count += type == QEvent::ParentChange || type == QEvent::PaletteChange || type == QEvent::FontChange;
                return false;
            }
        } changes;
        replaced->installEventFilter(&changes);
        inside->installEventFilter(&changes);

        f.router->go("/login");
        // Still alive after go(): the old page is only hidden, and stays until the deferred
        // deletes are sent below.
        QVERIFY(replaced);
        QVERIFY(replaced->isHidden());
        QCOMPARE(changes.count, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!replaced);
        // The host was never shown, so isVisible() would be false for every page; isVisibleTo()
        // asks whether the page would show along with the host.
        QVERIFY(f.router->currentPage()->isVisibleTo(&f.host));
    }

    void branchesKeepTheirPageAndState()
    {
        Fixture f;
        f.router->go("/b?filter=x");
        Page *b = f.page();
        f.router->goBranch(2);
        QCOMPARE(f.router->currentLocation(), QString("/c"));
        f.router->goBranch(1);
        // The same pointer, not an equal page: the branch kept its widget and its query while
        // another was in front.
        QCOMPARE(f.page(), b);
        QCOMPARE(f.router->currentLocation(), QString("/b?filter=x"));
    }

    void samePathWithANewQueryReusesThePage()
    {
        Fixture f;
        f.router->go("/b?filter=x");
        Page *b = f.page();
        f.router->go("/b?filter=y");
        QCOMPARE(f.page(), b);
        // The list has one entry, because "/b?filter=x" built the page and only "/b?filter=y"
        // updated it.
        QCOMPARE(b->updates, QStringList({"/b?filter=y"}));
        f.router->goBranch(1, true); // back to the branch's root path
        QCOMPARE(f.page(), b);
        QCOMPARE(f.router->currentLocation(), QString("/b"));
        QCOMPARE(b->updates.last(), QString("/b"));
    }

    void redirectRunsBeforeNavigationAndOnRefresh()
    {
        Fixture f;
        f.router->go("/c");
        f.allowed = false;
        // Runs the redirect again for "/c", where the router already is; lowering the flag alone
        // tells the router nothing.
        f.router->refresh();
        QCOMPARE(f.router->currentLocation(), QString("/login"));
        f.router->go("/b");
        QCOMPARE(f.router->currentLocation(), QString("/login"));
        f.router->push("/top");
        QCOMPARE(f.router->currentLocation(), QString("/login"));
        QVERIFY(!f.router->canPop());
    }

    void unknownPathsAndRedirectLoopsHaveTheirPages()
    {
        Fixture f;
        f.router->go("/nowhere");
        QCOMPARE(f.router->currentPage()->objectName(), QString("notFound"));
        f.router->go("/loop");
        QCOMPARE(f.router->currentPage()->objectName(), QString("loop"));
    }

    // The first control of a page reached with the keyboard shows its focus ring at once; reached
    // with the pointer it stays plain.
    void aKeyboardNavigationShowsTheFocusRing_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("keyboard") << true;
        QTest::newRow("pointer") << false;
    }

    void aKeyboardNavigationShowsTheFocusRing()
    {
        QFETCH(bool, byKeyboard);
        FocusWindow window({formRoute("/form"), buttonRoute("/kit")});
        QVERIFY(window.active());
        Router &router = window.router;
        auto *field = router.currentPage()->findChild<QLineEdit *>("first");
        if (byKeyboard)
            QTest::keyClick(field, Qt::Key_A);
        else
            QTest::mouseClick(field, Qt::LeftButton);
        router.push("/kit");
        auto *button = router.currentPage()->findChild<QWidget *>("kit");
        QCOMPARE(QApplication::focusWidget(), button);
        const QImage arrived = button->grab().toImage();
        button->clearFocus();
        // The two pictures differ only by the focus, so they are unequal exactly when a ring was
        // drawn: expected for the keyboard row, not for the pointer row.
        QCOMPARE(arrived != button->grab().toImage(), byKeyboard);
    }

    // After every navigation the focus is on the page in front, back where it was when a pushed
    // page closes, and on the view (so Escape works) when the page has nothing to focus; the view
    // itself is never a stop in the Tab order.
    void focusFollowsThePageInFront()
    {
        FocusWindow window({formRoute("/form"), formRoute("/top"), route("/empty"), lateRoute("/loading")});
        QVERIFY(window.active());
        Router &router = window.router;
        const auto focusedIn = [&router](const char *name) {
            QWidget *focused = QApplication::focusWidget();
            // The name alone is not enough, since "/form" and "/top" both have a "first"; the
            // field must also lie in the page in front.
            return focused && focused->objectName() == QLatin1String(name) && router.currentPage()->isAncestorOf(focused);
        };
        QVERIFY(focusedIn("first"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(focusedIn("second"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(focusedIn("first")); // round the page, past the view

        // Moves to "second" before the push, so that a later return to it can be told from a fresh
        // start at "first".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        router.push("/top");
        QVERIFY(focusedIn("first"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(router.currentLocation(), QString("/form"));
        QVERIFY(focusedIn("second"));

        router.push("/empty");
        // The page is a plain label that takes no focus, so the view holds it and the next Escape
        // still reaches the router.
        QCOMPARE(QApplication::focusWidget(), router.view());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(router.currentLocation(), QString("/form"));
        QVERIFY(focusedIn("second"));

        // A page whose control appears later (its data loads) gets the focus when it shows.
        router.push("/loading");
        auto *late = router.currentPage()->findChild<QLineEdit *>("late");
        QVERIFY(late);
        QCOMPARE(QApplication::focusWidget(), router.view());
        late->show();
        QVERIFY(focusedIn("late"));
    }

    void shellSignalsBranchChanges()
    {
        Fixture f;
        auto *shell = f.host.findChild<NavigationShell *>();
        QVERIFY(shell);
        QSignalSpy spy(shell, &NavigationShell::currentIndexChanged);
        // Called on the shell and not through the router. One change of branch, from 0 to 2, gives
        // one signal.
        shell->goBranch(2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(shell->currentIndex(), 2);
        QCOMPARE(shell->branchCount(), 3);
    }
};

QTEST_MAIN(TestRouter)
#include "test_router.moc"
