/*
 * Builds the question's content without a parent, hands it to BottomSheet::open() and then wires
 * the two buttons to the sheet that comes back. Only the confirm button reaches the callback.
 */
#include "platform/widgets/confirm_sheet.h"

#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace platform::widgets {

BottomSheet *confirmInSheet(QWidget *anchor, const ConfirmTexts &texts, std::function<void()> onConfirm)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("confirmSheet"));
    // The content has no parent yet, so the spacing comes from the anchor's theme.
    const Spacing space = ThemeScope::of(anchor).spacing;
    QVBoxLayout *column = sheetColumn(content, space, space.m);
    column->addWidget(new Text(texts.title, &TextTheme::titleLarge));
    column->addWidget(new Text(texts.message, &TextTheme::bodyMedium));

    auto *cancel = new Button(Button::Variant::Text, texts.cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *confirm = new Button(Button::Variant::Filled, texts.confirm);
    confirm->setObjectName(QStringLiteral("confirm"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space.s);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addSpacing(space.s);
    column->addLayout(buttons);

    BottomSheet *sheet = BottomSheet::open(anchor, content, texts.title);
    QObject::connect(cancel, &QAbstractButton::clicked, sheet, &BottomSheet::dismiss);
    // With the sheet as context, the connection ends when the sheet is destroyed. onConfirm must
    // hold a callable, as calling an empty std::function throws.
    QObject::connect(confirm, &QAbstractButton::clicked, sheet, [sheet, onConfirm = std::move(onConfirm)] {
        // Once: a second press while the sheet slides away does nothing.
        if (sheet->isClosing())
            return;
        // Dismissed first, so the sheet is already closing while the callback runs.
        sheet->dismiss();
        onConfirm();
    });
    // A stray Space then presses cancel, not the action.
    cancel->setFocus();
    return sheet;
}

} // namespace platform::widgets
