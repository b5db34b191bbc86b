/*
 * Builds a plain page with a bold heading above a wrapped message, both centred.
 */
#include "app/core/router/message_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nestara {

MessagePage::MessagePage(const QString &title, const QString &message, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto *layout = new QVBoxLayout(this);
    // This stretch and the one after the message share the spare height equally, which keeps the
    // text in the vertical middle.
    layout->addStretch();
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    // A copy: the size and weight take effect only through setFont().
    QFont font = heading->font();
    font.setPixelSize(24);
    font.setWeight(QFont::ExtraBold);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(message, this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addStretch();
}

} // namespace nestara
