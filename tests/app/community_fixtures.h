#pragma once

// What the community screens' tests share: replies, card helpers, a themed right-to-left window
// and models built from the wire form.

#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"
#include "app/shared/widgets/story_card.h"
#include "tests/support/app_window.h"

#include "platform/json/strict_json.h"
#include "platform/widgets/button.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QByteArray>
#include <QString>
#include <QTest>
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

// Tehran (1) and Mashhad (5); a family in Mashhad, or none (whose city is then the first one).
inline const QByteArray kCommunityCities = R"([
    {"id": 1, "name": "تهران", "province": "تهران", "lat": 35.6892, "lng": 51.389},
    {"id": 5, "name": "مشهد", "province": "خراسان رضوی", "lat": 36.2605, "lng": 59.6168}])";
inline const QByteArray kFamilyInMashhad = R"({"city_id": 5, "marital_status": "married", "stage": "pregnancy",
    "children_count": 1, "monthly_income": 25000000, "housing_status": "rent", "monthly_housing_cost": 8000000,
    "father_employment": "employed", "mother_employment": "student", "has_insurance": false})";
inline const QByteArray kNoFamily = "null";

// The window for a community screen: the user without a name, `family` and `cities`.
inline AppWindow::Options communityWindow(const QByteArray &family = kNoFamily, const QByteArray &cities = kCommunityCities)
{
    return {.replies = {{{"GET", "/me"}, R"({"id": 1, "phone": "09120000000", "name": null})"},
                        {{"GET", "/me/family"}, family},
                        {{"GET", "/cities"}, cities}}};
}

// Whether one of the kit's texts inside `widget` reads `text`.
inline bool showsText(const QWidget *widget, const QString &text)
{
    for (const platform::widgets::Text *shown : widget->findChildren<platform::widgets::Text *>())
        if (shown->text() == text)
            return true;
    return false;
}

// Opens the card and waits until its like button is laid out, ready for a click.
inline void openCard(StoryCard *card)
{
    card->tile()->setExpanded(true, false);
    QTRY_VERIFY_WITH_TIMEOUT(card->likeButton()->isVisible() && !card->likeButton()->rect().isEmpty() &&
                                 card->likeButton()->sizeHint().width() <= card->likeButton()->width(),
                             5000);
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
