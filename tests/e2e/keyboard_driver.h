#pragma once

// Drives a window with the keyboard alone: every event goes where a real keyboard's would, to the
// focused widget (or the active window when nothing has focus). Nothing here focuses a widget or
// clicks one; the only way to reach a control is the Tab order the application offers.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QSet>
#include <QTest>

#include <algorithm>

#include <functional>

namespace nestara::test {

class KeyboardDriver {
public:
    explicit KeyboardDriver(QWidget *window) : _window(window) {}

    // The offscreen platform leaves no window active once a popup that took the activation (a
    // dropdown's menu) is gone, where a desktop returns it to the window below: do that.
    static void returnActivation(QWidget *window)
    {
        if (QApplication::activeWindow() || !window->isVisible())
            return;
        window->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window);
    }

    // Where the next key goes, as on a real keyboard.
    QWidget *target() const
    {
        returnActivation(_window);
        if (QWidget *focused = QApplication::focusWidget())
            return focused;
        return QApplication::activeWindow() ? QApplication::activeWindow() : _window;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(target(), key, modifiers);
    }

    // Types text key by key into whatever has focus. QTest spells out ASCII only; other characters
    // arrive as a keyboard layout types them, as text on an unnamed key.
    void type(const QString &text) const
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(target(), c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target(), &press);
            QApplication::sendEvent(target(), &release);
        }
    }

    // Selects everything in the focused editor and removes it, as Ctrl+A then Backspace do.
    void clearField() const
    {
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
    }

    // True when `widget` (or the widget it hands its focus to) holds the keyboard focus.
    static bool focuses(const QWidget *widget) { return widget && widget->hasFocus(); }

    // Presses Tab (Shift+Tab when `backwards`) until a visible widget for which `wanted` holds has
    // the focus, at most `maxPresses` times. Returns that widget, or nullptr: the widget is not in the
    // Tab order, or focus is trapped before it.
    QWidget *tabUntil(const std::function<bool(QWidget *)> &wanted, int maxPresses = 80, bool backwards = false)
    {
        _visited.clear();
        for (int presses = 0; presses <= maxPresses; ++presses) {
            if (QWidget *found = focusedMatch(wanted))
                return found;
            if (presses == maxPresses)
                break;
            press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *focused = QApplication::focusWidget();
            _visited << describe(focused);
            if (focused && !isPersian(accessibleName(focused)))
                _unnamed.insert(describe(focused) + QLatin1Char(' ') + accessibleName(focused));
        }
        return nullptr;
    }

    // tabUntil for the widget of this object name.
    QWidget *tabTo(const QString &objectName, int maxPresses = 80, bool backwards = false)
    {
        return tabUntil([&](QWidget *w) { return w->objectName() == objectName; }, maxPresses, backwards);
    }

    // tabUntil for a control inside the widget of this object name (a switch row's switch, say).
    QWidget *tabInto(const QString &objectName, int maxPresses = 80, bool backwards = false)
    {
        return tabUntil(
            [&](QWidget *w) {
                for (QWidget *a = w->parentWidget(); a; a = a->parentWidget())
                    if (a->objectName() == objectName)
                        return true;
                return false;
            },
            maxPresses, backwards);
    }

    // tabUntil for a control whose Persian accessible name starts with `name`.
    QWidget *tabToNamed(const QString &name, int maxPresses = 80, bool backwards = false)
    {
        return tabUntil([&](QWidget *w) { return accessibleName(w).startsWith(name); }, maxPresses, backwards);
    }

    // tabUntil for a button showing this text.
    QWidget *tabToText(const QString &text, int maxPresses = 80, bool backwards = false)
    {
        return tabUntil(
            [&](QWidget *w) {
                const auto *button = qobject_cast<QAbstractButton *>(w);
                return (button && button->text() == text) || w->accessibleName() == text;
            },
            maxPresses, backwards);
    }

    // Every control Tab reached whose accessible name is not Persian (or is missing).
    QStringList unnamedControls() const { return QStringList(_unnamed.begin(), _unnamed.end()); }

    // Where each Tab of the last search landed, for a failure message.
    QString lastWalk() const { return _visited.join(QStringLiteral(" → ")); }

    static QString describe(const QWidget *widget)
    {
        if (!widget)
            return QStringLiteral("(nothing)");
        QString name = widget->objectName();
        if (name.isEmpty())
            name = widget->accessibleName();
        if (name.isEmpty())
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                name = button->text();
        return QStringLiteral("%1[%2]").arg(QString::fromLatin1(widget->metaObject()->className()), name);
    }

    // The name a screen reader announces for a control.
    static QString accessibleName(QWidget *widget)
    {
        QAccessibleInterface *accessible = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }
    static QString focusedAccessibleName() { return accessibleName(QApplication::focusWidget()); }

private:
    static bool isPersian(const QString &text)
    {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
    }

    // The focused widget, or the widget that handed its focus to it, when `wanted` holds for it.
    static QWidget *focusedMatch(const std::function<bool(QWidget *)> &wanted)
    {
        QWidget *focused = QApplication::focusWidget();
        for (QWidget *w = focused; w; w = w->parentWidget()) {
            if (w != focused && w->focusProxy() == nullptr)
                break;
            if (w->isVisible() && wanted(w) && focuses(w))
                return w;
        }
        return nullptr;
    }

    QWidget *_window;
    QStringList _visited;
    QSet<QString> _unnamed;
};

} // namespace nestara::test
