#pragma once

// What the community posting forms are built from: fields named for tests and assistive
// technology, dropdowns over a key table, and the forms' column with its submit button.

#include "platform/widgets/dropdown.h"

#include <QString>

#include <span>

class QVBoxLayout;

namespace platform::widgets {
class Button;
class TextField;
} // namespace platform::widgets

namespace nestara {

// A dropdown of a key table's labels holding their keys, `initial` chosen.
template <typename Row>
platform::widgets::Dropdown *keyDropdown(const QString &label, std::span<const Row> table, const char *initial,
                                         QWidget *parent)
{
    auto *dropdown = new platform::widgets::Dropdown(label, parent);
    for (const Row &row : table)
        dropdown->addItem(QString::fromUtf8(row.label), QString::fromLatin1(row.key));
    dropdown->setCurrentData(QString::fromLatin1(initial));
    return dropdown;
}

platform::widgets::TextField *namedField(const QString &label, const char *name, QWidget *parent, int minLines = 1,
                                         int maxLines = 1);

// The form's column: items the theme's medium spacing apart.
QVBoxLayout *formColumn(QWidget *form);
// The button, after a wider gap.
void addSubmitButton(QVBoxLayout *column, platform::widgets::Button *button);

} // namespace nestara
