#pragma once

#include <QWidget>

#include <optional>

namespace platform::widgets {
class IconButton;
class Text;
} // namespace platform::widgets

namespace nestara {

// A labelled whole number with minus and plus buttons. Minus is enabled only above the minimum;
// plus stays enabled and has no effect at the maximum.
class CounterRow : public QWidget {
    Q_OBJECT
public:
    CounterRow(const QString &label, int value, int minimum, std::optional<int> maximum, QWidget *parent = nullptr);

    int value() const { return _value; }
    void setValue(int value);
    platform::widgets::IconButton *minusButton() const { return _minus; }
    platform::widgets::IconButton *plusButton() const { return _plus; }

signals:
    void valueChanged(int value);

private:
    int clamped(int value) const;

    QString _label;
    int _value;
    int _minimum;
    std::optional<int> _maximum;
    platform::widgets::Text *_shown;
    platform::widgets::IconButton *_minus;
    platform::widgets::IconButton *_plus;
};

} // namespace nestara
