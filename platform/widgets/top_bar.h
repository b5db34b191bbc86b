#pragma once

// The top app bar: an optional back action at the start, a centred title, actions at the end.
// Transparent: it lies on the page background.

#include "platform/widgets/accessibility.h"
#include "platform/widgets/theme_scope.h"

#include <QWidget>

class QHBoxLayout;

namespace platform::widgets {

class IconButton;
class Text;

class TopBar : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    // `backLabel` names the back action for screen readers ("back" in the application's language).
    explicit TopBar(const QString &title = {}, const QString &backLabel = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setBackVisible(bool visible);
    IconButton *backButton() const { return _back; }
    // Actions are added from the end edge inwards; the bar takes ownership.
    void addAction(QWidget *action);

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::ToolBar; }
    QString accessibleLabel() const override { return title(); }

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutParts();
    void applyMetrics();

    IconButton *_back;
    Text *_title;
    QWidget *_actions;
    QHBoxLayout *_actionRow;
    ThemeLookup _theme;
};

} // namespace platform::widgets
