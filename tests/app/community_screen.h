#pragma once

// The whole application over the fake service, signed in, for the community screens' page tests:
// the family's profile and the cities are served, and the test opens a route.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/shared/widgets/story_card.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/button.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/text.h"

#include <QStringList>
#include <QTest>

#include <memory>

namespace nestara::test {

// Tehran (1) and Mashhad (5); a family in Mashhad, or none (whose city is then the first one).
inline const QByteArray kCommunityCities = R"([
    {"id": 1, "name": "تهران", "province": "تهران", "lat": 35.6892, "lng": 51.389},
    {"id": 5, "name": "مشهد", "province": "خراسان رضوی", "lat": 36.2605, "lng": 59.6168}])";
inline const QByteArray kFamilyInMashhad = R"({"city_id": 5, "marital_status": "married", "stage": "pregnancy",
    "children_count": 1, "monthly_income": 25000000, "housing_status": "rent", "monthly_housing_cost": 8000000,
    "father_employment": "employed", "mother_employment": "student", "has_insurance": false})";
inline const QByteArray kNoFamily = "null";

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

struct CommunityScreen : ServedContext {
    std::unique_ptr<NestaraApp> root;

    explicit CommunityScreen(const QByteArray &family = kNoFamily, const QByteArray &cities = kCommunityCities)
        : ServedContext(QStringLiteral("token"))
    {
        service.route("GET", "/me", ScriptedReply::json(200, R"({"id": 1, "phone": "09120000000", "name": null})"));
        service.route("GET", "/me/family", ScriptedReply::json(200, family));
        service.route("GET", "/cities", ScriptedReply::json(200, cities));
    }
    ~CommunityScreen() { root.reset(); }

    // Shows the application (on its first call) and switches to `location`.
    void open(const QString &location)
    {
        if (!root) {
            root = std::make_unique<NestaraApp>(context.container());
            root->resize(1000, 720);
            root->show();
        }
        router().go(location);
    }

    platform::router::Router &router() { return *context.container().read(routerProvider); }
    QString location() { return router().currentLocation(); }

    template <typename P>
    P *page() const
    {
        return root ? root->findChild<P *>() : nullptr;
    }

    // The raw queries of the GET requests to `path`, in order.
    QStringList queries(const QString &path) const
    {
        QStringList result;
        for (const RecordedRequest &r : service.requests())
            if (r.method == "GET" && r.apiPath() == path)
                result << r.rawQuery;
        return result;
    }

    QList<RecordedRequest> posts(const QString &path) const
    {
        QList<RecordedRequest> result;
        for (const RecordedRequest &r : service.requests())
            if (r.method == "POST" && r.apiPath() == path)
                result << r;
        return result;
    }

    QString snack() const
    {
        const auto *current = platform::widgets::SnackBarHost::of(root.get())->current();
        return current ? current->message() : QString();
    }
};

} // namespace nestara::test
