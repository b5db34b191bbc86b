#pragma once

// A shown right-to-left window under the "firoozeh" palette holding one widget: enough of a tree
// for a section or card to theme, lay out and paint as it would in the application.

#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"

#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace nestara::test {

struct ThemedWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    explicit ThemedWindow(QWidget *content, QSize size = {760, 600})
    {
        static const auto theme = buildTheme(*paletteById(QStringLiteral("firoozeh")));
        window->setLayoutDirection(Qt::RightToLeft);
        platform::widgets::ThemeScope::apply(window.get(), theme->data());
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(content);
        column->addStretch();
        window->resize(size);
        window->show();
    }
};

} // namespace nestara::test
