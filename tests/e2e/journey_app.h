#pragma once

// The application as a family meets it: the real window over the real reference service, driven
// through its widgets (clicks, typing, keys) and nothing else.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/core/storage/reply_cache.h"
#include "app/core/utils/format.h"
#include "app/shared/widgets/async_view.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/dropdown.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace nestara::test {

class JourneyApp {
public:
    enum class Secrets { PreferencesFile, CredentialStore };

    // preferencesPath outlives the app, so a second JourneyApp on it is a restart. Replies are
    // kept beside it, or in `replyCacheFolder` when one is given.
    JourneyApp(const QString &baseUrl, const QString &preferencesPath, QSize size = {1280, 800},
               Secrets secrets = Secrets::PreferencesFile, const QString &replyCacheFolder = {})
        : _context(TestContext::Options{.baseUrl = baseUrl,
                                        .overrides = replyCacheFolderOverride(replyCacheFolder),
                                        .preferencesPath = preferencesPath,
                                        .credentialStore = secrets == Secrets::CredentialStore})
    {
        _root = std::make_unique<NestaraApp>(_context.container());
        _root->resize(size);
        _root->show();
        _root->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(_root.get());
    }
    ~JourneyApp() { _root.reset(); }
    JourneyApp(const JourneyApp &) = delete;
    JourneyApp &operator=(const JourneyApp &) = delete;

    platform::state::Container &container() { return _context.container(); }
    platform::router::Router &router() { return *container().read(routerProvider); }
    QWidget *window() const { return _root.get(); }
    QString location() { return router().currentLocation(); }

    // Waits (10 s at most) until the location's path is `path`.
    bool reached(const QString &path)
    {
        return QTest::qWaitFor([&] { return location().section(QLatin1Char('?'), 0, 0) == path; }, 10'000);
    }

    // The visible widget of this object name on the current page, once it is there (10 s at most).
    template <typename T = QWidget>
    T *find(const QString &name)
    {
        return findShown<T>([&](const T *candidate) { return candidate->objectName() == name; });
    }

    // The shell's destination of this label, as a person would press it.
    bool goTo(const QString &label)
    {
        for (QAbstractButton *button : _root->findChildren<QAbstractButton *>())
            if (button->objectName().startsWith(QLatin1String("navigationItem")) && button->text() == label
                && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        return false;
    }

    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // Focuses a field (its editor, where it has one) and types into it key by key.
    static void type(QWidget *field, const QString &text)
    {
        field->setFocus(Qt::TabFocusReason);
        QWidget *editor = QApplication::focusWidget() ? QApplication::focusWidget() : field;
        for (const QChar c : text) {
            // QTest spells out ASCII only; other characters arrive as a keyboard layout types them.
            if (c.unicode() < 0x80) {
                QTest::keyClick(editor, c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
            QApplication::sendEvent(editor, &release);
        }
    }
    static void key(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
    }

    // The code of the last "sign-in code for …: CODE" line the service printed, or empty.
    static QString lastPrintedCode(const QByteArray &printed)
    {
        static const QRegularExpression line(QStringLiteral("sign-in code for \\S+: (\\d+)"));
        QString code;
        for (auto lines = line.globalMatch(QString::fromUtf8(printed)); lines.hasNext();)
            code = lines.next().captured(1);
        return code;
    }

    // Types a number into the sign-in field and presses Enter, as a family does.
    bool signIn(const QString &phone)
    {
        auto *field = reached(routes::kLogin) ? find<platform::widgets::TextField>(QStringLiteral("phoneField")) : nullptr;
        if (!field)
            return false;
        type(field, phone);
        key(Qt::Key_Return);
        return true;
    }

    // Signs in as a family does where the service proves the number: the number and Return, then
    // the code the service printed where its operator reads it (`printedSoFar`: all of it up to
    // now), typed in Persian digits once the code step shows; the code step sends it by itself.
    bool signInWithCode(const QString &phone, const std::function<QByteArray()> &printedSoFar)
    {
        const qsizetype before = printedSoFar().size();
        if (!signIn(phone))
            return false;
        auto *codeField = find<platform::widgets::TextField>(QStringLiteral("codeField"));
        QString code;
        if (!codeField
            || !QTest::qWaitFor([&] { return !(code = lastPrintedCode(printedSoFar().mid(before))).isEmpty(); }, 10'000))
            return false;
        type(codeField, toPersianDigits(code));
        return true;
    }

    // The visible widget on the current page whose accessible name (what a screen reader says and
    // a person reads on it) is `label`, once it is there (10 s at most).
    template <typename T = QWidget>
    T *findLabelled(const QString &label)
    {
        return findShown<T>([&](const T *candidate) { return candidate->accessibleName() == label; });
    }

    // The first widget of the current page that `matches` and is shown and laid out, what a person
    // could see and press, once it is there (10 s at most).
    template <typename T, typename Matches>
    T *findShown(Matches matches)
    {
        T *found = nullptr;
        [[maybe_unused]] const bool shown =
            QTest::qWaitFor([&] { return (found = shownOn<T>(router().currentPage(), matches)) != nullptr; }, 10'000);
        return found;
    }

    // Scrolls every scrolling area around `widget` until it is in sight, as a person scrolls to
    // what they want to press, then clicks it.
    static void scrollToAndClick(QWidget *widget)
    {
        QWidget *inner = widget;
        for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(parent); area && area->widget()
                && area->widget()->isAncestorOf(inner)) {
                area->ensureWidgetVisible(inner, 0, 0);
                inner = area;
            }
        // A person presses what is under the pointer: wait until the layouts have settled and the
        // widget itself is there, not the card it is still being placed in.
        [[maybe_unused]] const bool underPointer = QTest::qWaitFor([widget] {
            QWidget *window = widget->window();
            QWidget *at = window->childAt(widget->mapTo(window, widget->rect().center()));
            return at && (at == widget || widget->isAncestorOf(at));
        }, 5'000);
        click(widget);
    }

    // The control of this object name on the current page, scrolled to and clicked; false when the
    // page never shows it.
    bool press(const QString &name)
    {
        QWidget *control = find(name);
        if (!control)
            return false;
        scrollToAndClick(control);
        return true;
    }

    // True when the whole widget lies inside every scrolling area around it: a person sees it
    // without scrolling.
    static bool inSight(QWidget *widget)
    {
        for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(parent)) {
                const QRect place(widget->mapTo(area->viewport(), QPoint()), widget->size());
                if (!area->viewport()->rect().contains(place))
                    return false;
            }
        return widget->isVisible();
    }

    // Replaces a field's text: everything selected with Ctrl+A and typed over.
    static void retype(QWidget *field, const QString &text)
    {
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        type(field, text);
    }

    // The message of the snack-bar now shown over the window, empty when none is.
    QString snackMessage() const
    {
        for (const platform::widgets::SnackBar *bar : _root->findChildren<platform::widgets::SnackBar *>())
            if (bar->isVisible())
                return bar->message();
        return {};
    }

    // Opens the drop-down with a click (scrolled to first), rolls the wheel until the item is in sight and clicks it.
    static bool choose(platform::widgets::Dropdown *dropdown, const QString &item)
    {
        int index = 0;
        while (index < dropdown->count() && dropdown->itemText(index) != item)
            ++index;
        if (index == dropdown->count())
            return false;
        scrollToAndClick(dropdown);
        auto *menu = dropdown->findChild<platform::widgets::DropdownMenu *>();
        if (!menu || !QTest::qWaitForWindowExposed(menu))
            return false;
        const QPointF middle = QRectF(menu->rect()).center();
        for (int notch = 0; notch < dropdown->count() && !menu->rect().contains(menu->itemRect(index)); ++notch) {
            const QPoint towards(0, menu->itemRect(index).top() < 0 ? 120 : -120);
            QWheelEvent wheel(middle, menu->mapToGlobal(middle), {}, towards, Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(menu, &wheel);
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(index).center());
        return dropdown->currentIndex() == index;
    }

    // Presses the top bar's back action of the current page.
    bool back()
    {
        auto *button = find<QAbstractButton>(QStringLiteral("back_button"));
        if (!button)
            return false;
        click(button);
        return true;
    }

    // What keeps the current page from showing what it loaded, once its regions bound to the
    // service have settled (20 s at most): empty when at least one shows its data (an empty list
    // counts) and none shows its error. Asked of the regions themselves, whatever their data view
    // is named; a region the page hides (a row with nothing to show yet) does not count.
    QString contentProblem()
    {
        using Shown = AsyncViewBase::Shown;
        const auto regions = [this] {
            std::vector<const AsyncViewBase *> shown;
            if (QWidget *page = router().currentPage())
                for (const AsyncViewBase *view : page->findChildren<AsyncViewBase *>())
                    if (view->isVisibleTo(page))
                        shown.push_back(view);
            return shown;
        };
        const auto showing = [](const std::vector<const AsyncViewBase *> &views, Shown what) {
            return std::find_if(views.begin(), views.end(), [what](const AsyncViewBase *v) { return v->shown() == what; });
        };
        if (!QTest::qWaitFor([&] { const auto views = regions(); return showing(views, Shown::Loading) == views.end(); }, 20'000))
            return QStringLiteral("still loading at ") + location();
        const auto views = regions();
        if (const auto failed = showing(views, Shown::Error); failed != views.end()) {
            const auto *message = (*failed)->findChild<platform::widgets::Text *>(QStringLiteral("async_error_message"));
            return QStringLiteral("error at %1: %2").arg(location(), message ? message->text() : QString());
        }
        if (!views.empty() && showing(views, Shown::Data) == views.end())
            return QStringLiteral("nothing loaded at ") + location();
        return {};
    }

    // The fields on the current page that are drawn shorter than they ask to be, so that their
    // frame or text is cut: "name: height h of hint H" each, empty when none is.
    // Fields and texts of the current page laid out shorter than they ask: their bottom is cut off.
    // A text asks for the lines it wraps to at its width (or its last line, elided, when its lines
    // are limited), and counts as cut when half a line or more of that is missing: less is leading,
    // not ink. Rows a list has not placed yet (no height at all) are not shown. Read once the page
    // settles (3 s at most): a cut that lasts, not a frame between two layouts.
    QStringList cutWidgets()
    {
        QStringList cut;
        [[maybe_unused]] const bool settled = QTest::qWaitFor([&] { return (cut = cutWidgetsNow()).isEmpty(); }, 3000);
        return cut;
    }

private:
    QStringList cutWidgetsNow()
    {
        QStringList cut;
        QWidget *page = router().currentPage();
        if (!page)
            return cut;
        const auto report = [&cut](const QWidget *widget, int wanted, const QString &what, int slack = 0) {
            if (widget->height() > 0 && widget->height() < wanted - slack)
                cut << QStringLiteral("%1 «%2»: height %3 of %4").arg(widget->objectName(), what).arg(widget->height()).arg(wanted);
        };
        for (const platform::widgets::TextField *field : page->findChildren<platform::widgets::TextField *>())
            if (field->isVisibleTo(page))
                report(field, field->sizeHint().height(), field->text().left(30));
        for (const platform::widgets::Text *text : page->findChildren<platform::widgets::Text *>())
            if (text->isVisibleTo(page) && !text->text().isEmpty() && text->width() > 0)
                report(text, text->heightForWidth(text->width()), text->text().left(30), text->sizeHint().height() / 2);
        return cut;
    }

    static std::vector<platform::state::Override> replyCacheFolderOverride(const QString &folder)
    {
        std::vector<platform::state::Override> overrides;
        if (!folder.isEmpty())
            overrides.push_back(replyCacheFolderProvider.overrideWithValue(folder));
        return overrides;
    }

    TestContext _context;
    std::unique_ptr<NestaraApp> _root;
};

} // namespace nestara::test
