#pragma once

// An outlined text field: floating label, hint, leading icon, error line; single-line or a
// multi-line editor that grows between a minimum and a maximum number of lines. Editing is done
// by a QLineEdit or QPlainTextEdit inside; the decoration is painted here.

#include "platform/widgets/field_decoration.h"
#include "platform/widgets/theme_scope.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace platform::widgets {

class TextField : public QWidget {
    Q_OBJECT
public:
    enum class InputHint { Text, Numeric, Phone };

    // maxLines > 1 makes a multi-line field that grows from minLines to maxLines, then scrolls.
    explicit TextField(const QString &label = {}, int minLines = 1, int maxLines = 1, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setLabel(const QString &label);
    void setHint(const QString &hint);
    void setLeadingIcon(const QString &iconName);
    // An empty text removes the error line.
    void setErrorText(const QString &error);
    QString errorText() const { return _decoration.errorText; }
    void setHelperText(const QString &helper);
    // Digits, phone numbers and addresses read left to right inside the right-to-left interface.
    void setLeftToRight(bool leftToRight);
    void setInputHint(InputHint hint);
    void setMaxLength(int length);
    void setReadOnly(bool readOnly);

    bool isMultiLine() const { return _multi != nullptr; }
    // The visible number of text lines (multi-line fields).
    int visibleLines() const;
    QLineEdit *lineEdit() const { return _line; }
    QPlainTextEdit *plainTextEdit() const { return _multi; }
    QWidget *editor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textChanged(const QString &text);
    // Return in a single-line field.
    void submitted();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    qreal lineHeight() const;
    qreal boxHeight() const;
    QRectF box() const;
    void applyTheme();
    void refreshState(bool animate = true);
    void updateAccessibility();
    ThemeLookup _theme;

    FieldDecoration _decoration;
    QString _hint;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_multi = nullptr;
    int _minLines, _maxLines;
    int _contentLines = 1;
    bool _leftToRight = false;
};

} // namespace platform::widgets
