#pragma once

// What the community screens' tests share: a themed right-to-left window and models built from
// the wire form.

#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"

#include "platform/json/strict_json.h"
#include "platform/widgets/theme_scope.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

namespace nestara::test {

inline const AppTheme &communityTheme(const QString &id)
{
    static std::map<QString, std::shared_ptr<const AppTheme>> built;
    auto &slot = built[id];
    if (!slot)
        slot = buildTheme(*paletteById(id));
    return *slot;
}

// A shown, right-to-left window under the palette `id`.
inline std::unique_ptr<QWidget> themedWindow(const QString &id = QStringLiteral("firoozeh"), QSize size = {760, 600})
{
    auto window = std::make_unique<QWidget>();
    window->setLayoutDirection(Qt::RightToLeft);
    platform::widgets::ThemeScope::apply(window.get(), communityTheme(id).data());
    window->resize(size);
    window->show();
    return window;
}

// GET /stories with one housing story (id 42) liked `likes` times.
inline QByteArray storyListReply(int likes)
{
    return QStringLiteral(R"([{"id": 42, "author_alias": "خانواده الف", "topic": "housing", "title": "اجاره",
        "body": "متن", "children_count": 2, "likes": %1}])")
        .arg(likes)
        .toUtf8();
}

template <typename Model>
Model modelFrom(const char *json)
{
    return Model::fromJson(platform::json::Json::parse(json));
}

} // namespace nestara::test
