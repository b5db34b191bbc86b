/*
 * Wraps a line edit or a plain-text edit in a painted field with a label, a hint and supporting
 * text. The decoration paints the frame and the label, while the child editor holds text, cursor
 * and focus and is laid over the decoration's content rectangle. Text and focus changes in the
 * editor run refreshState, which updates the decoration and the placeholder. The height follows
 * from the label room, the number of visible lines and the supporting text, so whatever changes
 * one of these calls updateGeometry.
 */
#include "platform/widgets/text_field.h"

#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

namespace platform::widgets {

// The limits are forced into order: at least one line, and a maximum no lower than the minimum.
// _maxLines reads _minLines, so _minLines must be declared first.
TextField::TextField(const QString &label, int minLines, int maxLines, QWidget *parent)
    : QWidget(parent), _decoration(this), _minLines(std::max(1, minLines)), _maxLines(std::max(_minLines, maxLines))
{
    _decoration.label = label;
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The kind of editor is fixed here for the field's lifetime, and the other methods choose
    // their branch by testing _line.
    if (_maxLines > 1) {
        _multi = new QPlainTextEdit(this);
        _multi->setObjectName(QStringLiteral("field_editor"));
        _multi->setFrameShape(QFrame::NoFrame);
        // Tab leaves the field instead of inserting a tab character.
        _multi->setTabChangesFocus(true);
        _multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _multi->viewport()->setAutoFillBackground(false);
        _multi->document()->setDocumentMargin(0);
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            emit textChanged(text());
            refreshState();
        });
        connect(_multi->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this](const QSizeF &size) {
                    // The plain-text layout measures its height in lines, wrapped lines included.
                    const int lines = std::max(1, int(std::ceil(size.height())));
                    // Acting only on a new line count avoids a layout pass on each change in the
                    // document's size. The direct resize also lets a field grow that no layout
                    // manages.
                    if (lines != _contentLines) {
                        _contentLines = lines;
                        updateGeometry();
                        resize(width(), sizeHint().height());
                    }
                });
    } else {
        _line = new QLineEdit(this);
        _line->setObjectName(QStringLiteral("field_editor"));
        _line->setFrame(false);
        connect(_line, &QLineEdit::textChanged, this, [this](const QString &value) {
            emit textChanged(value);
            refreshState();
        });
        connect(_line, &QLineEdit::returnPressed, this, &TextField::submitted);
    }
    // Focus events go to the editor, not to this widget, so the filter is how the field learns of
    // them. The calls below all use the editor and must come after its creation.
    editor()->installEventFilter(this);
    setFocusProxy(editor());
    applyTheme();
    updateAccessibility();
    refreshState(false);
}

QWidget *TextField::editor() const { return _line ? static_cast<QWidget *>(_line) : _multi; }

QString TextField::text() const { return _line ? _line->text() : _multi->toPlainText(); }

void TextField::setText(const QString &text)
{
    // Setting equal text would still reset the cursor and the undo history, so it is skipped.
    if (text == this->text())
        return;
    if (_line)
        _line->setText(text);
    else
        _multi->setPlainText(text);
    // The editor's textChanged handler has already refreshed the state; this call repeats it with
    // animation off.
    refreshState(false);
}

void TextField::setLabel(const QString &label)
{
    _decoration.label = label;
    updateAccessibility();
    update();
}

void TextField::setHint(const QString &hint)
{
    _hint = hint;
    updateAccessibility();
    refreshState(false);
}

void TextField::setLeadingIcon(const QString &iconName)
{
    _decoration.leadingIcon = iconName;
    // Setting an icon does not resize the widget, so the handler is called directly to fit the
    // editor to the content rectangle. It ignores its event, which makes null acceptable.
    resizeEvent(nullptr);
    update();
}

void TextField::setErrorText(const QString &error)
{
    if (error == _decoration.errorText)
        return;
    _decoration.errorText = error;
    updateAccessibility();
    // The supporting text counts towards sizeHint, so the field may need another height.
    updateGeometry();
    update();
}

void TextField::setHelperText(const QString &helper)
{
    _decoration.helperText = helper;
    updateGeometry();
    update();
}

void TextField::setLeftToRight(bool leftToRight)
{
    _leftToRight = leftToRight;
    // An explicit direction stops the editor from inheriting later ones. This is why changeEvent
    // calls this method again when the field's own direction changes.
    editor()->setLayoutDirection(leftToRight ? Qt::LeftToRight : layoutDirection());
    if (_line)
        _line->setAlignment(leftToRight ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignLeading | Qt::AlignVCenter);
    else {
        // QPlainTextEdit has no alignment setter, so direction and alignment go through the
        // document's default text option.
        QTextOption option = _multi->document()->defaultTextOption();
        option.setTextDirection(leftToRight ? Qt::LeftToRight : layoutDirection());
        option.setAlignment(leftToRight ? Qt::AlignLeft : Qt::AlignLeading);
        _multi->document()->setDefaultTextOption(option);
    }
}

// These are hints for input methods such as on-screen keyboards; nothing here rejects other
// characters.
void TextField::setInputHint(InputHint hint)
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    if (hint == InputHint::Numeric)
        hints = Qt::ImhFormattedNumbersOnly;
    else if (hint == InputHint::Phone)
        hints = Qt::ImhDialableCharactersOnly;
    editor()->setInputMethodHints(hints);
}

void TextField::setMaxLength(int length)
{
    // The limit applies to the single-line editor only.
    if (_line)
        _line->setMaxLength(length);
}

void TextField::setReadOnly(bool readOnly)
{
    if (_line)
        _line->setReadOnly(readOnly);
    else
        _multi->setReadOnly(readOnly);
}

// With limits of 2 and 5, one line of content shows as 2, three as 3 and nine as 5; beyond the
// maximum the editor scrolls.
int TextField::visibleLines() const { return std::clamp(_contentLines, _minLines, _maxLines); }

qreal TextField::lineHeight() const
{
    const ThemeData &t = _theme.of(this);
    return std::ceil(QFontMetricsF(fontFor(t, t.text.bodyLarge)).lineSpacing());
}

qreal TextField::boxHeight() const
{
    const qreal lines = _line ? 1 : visibleLines();
    const FieldMetrics &m = _decoration.metrics();
    // The theme's box height is a minimum. With a padding of 8 and a line height of 24, three
    // lines need 2 * 8 + 3 * 24 = 88.
    return std::max(qreal(m.boxHeight), 2 * m.verticalPadding + lines * lineHeight());
}

QRectF TextField::box() const { return QRectF(0, _decoration.metrics().labelRoom, width(), boxHeight()); }

QSize TextField::sizeHint() const
{
    const FieldMetrics &m = _decoration.metrics();
    return {m.width, int(std::ceil(m.labelRoom + boxHeight() + _decoration.supportingHeight()))};
}

// The field may become narrower than its hint but not lower.
QSize TextField::minimumSizeHint() const { return {_decoration.metrics().minWidth, sizeHint().height()}; }

void TextField::resizeEvent(QResizeEvent *)
{
    const QRectF content = _decoration.contentRect(box());
    if (_line) {
        // The line edit is 8 taller than its text line and centred in the box, not stretched to
        // the content's height.
        const qreal h = lineHeight() + 8;
        _line->setGeometry(QRectF(content.left(), box().center().y() - h / 2, content.width(), h).toRect());
    } else {
        _multi->setGeometry(content.adjusted(0, -2, 0, 2).toRect());
    }
}

void TextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    _decoration.paint(painter, box());
}

// Runs at construction and on each palette change. The new palette is set on the editor, so the
// resulting change event goes there and does not come back to this widget's changeEvent.
void TextField::applyTheme()
{
    const ThemeData &t = _theme.of(this);
    QWidget *e = editor();
    e->setFont(fontFor(t, t.text.bodyLarge.size, 400));
    QPalette p = e->palette();
    // A transparent base lets the box painted by the decoration show through the editor.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, t.scheme.onSurface);
    p.setColor(QPalette::PlaceholderText, t.fieldLabelColor);
    p.setColor(QPalette::Highlight, withAlpha(t.scheme.primary, 0.3));
    p.setColor(QPalette::HighlightedText, t.scheme.onSurface);
    e->setPalette(p);
    updateGeometry();
    resizeEvent(nullptr);
}

void TextField::refreshState(bool animate)
{
    const bool focused = editor()->hasFocus();
    _decoration.focused = focused;
    // The label floats while the field has focus or holds text; otherwise it rests in the box,
    // where a placeholder would collide with it.
    _decoration.setFloating(focused || !text().isEmpty(), animate);
    // The hint shows only once the label has made room for it.
    const QString placeholder = (focused || _decoration.label.isEmpty()) ? _hint : QString();
    if (_line)
        _line->setPlaceholderText(placeholder);
    else
        _multi->setPlaceholderText(placeholder);
    update();
}

void TextField::updateAccessibility()
{
    // The editor is what a screen reader meets: a field without a label lends it the name given
    // to the field, else its hint, as a placeholder names an unlabelled input.
    const QString name = !_decoration.label.isEmpty() ? _decoration.label : !accessibleName().isEmpty() ? accessibleName() : _hint;
    editor()->setAccessibleName(name);
    // An error takes the hint's place as the description, so a screen reader announces what is
    // wrong.
    editor()->setAccessibleDescription(_decoration.errorText.isEmpty() ? _hint : _decoration.errorText);
}

void TextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
    if (event->type() == QEvent::LayoutDirectionChange)
        setLeftToRight(_leftToRight);
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The field's own name may have been given after it was made.
        if (event->type() == QEvent::FocusIn)
            updateAccessibility();
        // Focus has already moved when these events arrive, so hasFocus() gives the new state. The
        // event is passed on, as the editor needs it as well.
        refreshState();
    }
    return QWidget::eventFilter(watched, event);
}

void TextField::mousePressEvent(QMouseEvent *event)
{
    // Presses on the label, icon or padding reach the field itself and are turned into focus for
    // the editor.
    editor()->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TextField::enterEvent(QEnterEvent *)
{
    // The decoration cannot see the pointer, so hover is handed to it as a flag and takes effect
    // with the repaint.
    _decoration.hovered = true;
    update();
}

void TextField::leaveEvent(QEvent *)
{
    _decoration.hovered = false;
    update();
}

} // namespace platform::widgets
