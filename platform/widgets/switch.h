#pragma once

// A Material switch and a row that pairs it with a title (and optional subtitle); clicking
// anywhere on the row toggles it.

#include "platform/widgets/button.h"

#include <QVariantAnimation>

namespace platform::widgets {

class Text;

class Switch : public ButtonBase {
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return theme().switchStyle.metrics.target; }
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVariantAnimation _slide;
    qreal _position = 0; // 0 off, 1 on
};

class SwitchRow : public QWidget {
    Q_OBJECT
public:
    explicit SwitchRow(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    Switch *toggle() const { return _switch; }
    bool isChecked() const;
    void setChecked(bool checked);

signals:
    void toggled(bool checked);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Switch *_switch;
};

} // namespace platform::widgets
