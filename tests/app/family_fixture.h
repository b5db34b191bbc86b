#pragma once

// The whole application over a fake service that knows one family, for the family screens' tests.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/snack_bar.h"

#include "platform/json/strict_json.h"

#include <QTest>

#include <memory>

namespace nestara::test {

inline const QByteArray kTwoCities = R"([{"id": 1, "name": "تهران", "province": "تهران", "lat": 35.69, "lng": 51.39},
    {"id": 2, "name": "شیراز", "province": "فارس", "lat": 29.59, "lng": 52.58}])";

inline const QByteArray kStoredProfile = R"({"city_id": 2, "marital_status": "married", "stage": "pregnancy",
    "children_count": 1, "monthly_income": 800, "housing_status": "rent", "monthly_housing_cost": 8000000,
    "father_employment": "employed", "mother_employment": "student", "has_insurance": false})";

struct FamilyFixture : ServedContext {
    std::unique_ptr<NestaraApp> root;

    explicit FamilyFixture(const QByteArray &profile = "null", const QByteArray &cities = kTwoCities)
        : ServedContext(QStringLiteral("token-a"))
    {
        service.route("GET", "/cities", ScriptedReply::json(200, cities));
        service.route("GET", "/me/family", ScriptedReply::json(200, profile));
        service.route("PUT", "/me/family", ScriptedReply::json(200, kStoredProfile));
        service.route("PATCH", "/me", ScriptedReply::json(200, "{}"));
        service.route("GET", "/me", ScriptedReply::json(200, R"({"id": 1, "phone": "09120000000", "name": "سارا"})"));
        root = std::make_unique<NestaraApp>(context.container());
        root->resize(1000, 800);
        root->show();
    }
    ~FamilyFixture() { root.reset(); }

    platform::router::Router &router() { return *context.container().read(routerProvider); }
    QString location() { return router().currentLocation(); }
    QWidget *page() { return router().currentPage(); }

    template <typename T = QWidget>
    T *find(const char *name)
    {
        QWidget *shown = page();
        return shown ? shown->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    QList<RecordedRequest> sent(const QByteArray &method, const QString &apiPath) const
    {
        QList<RecordedRequest> matching;
        for (const RecordedRequest &request : service.requests())
            if (request.method == method && request.apiPath() == apiPath)
                matching << request;
        return matching;
    }

    static platform::json::Json body(const RecordedRequest &request) { return platform::json::Json::parse(request.body.toStdString()); }

    QString snackMessage() const
    {
        const auto *snack = root->findChild<platform::widgets::SnackBar *>();
        return snack ? snack->message() : QString();
    }
};

} // namespace nestara::test
