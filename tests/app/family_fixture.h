#pragma once

// The application window over a fake service that knows one family, for the family screens' tests.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "tests/support/app_window.h"

namespace nestara::test {

inline const QByteArray kTwoCities = R"([{"id": 1, "name": "تهران", "province": "تهران", "lat": 35.69, "lng": 51.39},
    {"id": 2, "name": "شیراز", "province": "فارس", "lat": 29.59, "lng": 52.58}])";

inline const QByteArray kStoredProfile = R"({"city_id": 2, "marital_status": "married", "stage": "pregnancy",
    "children_count": 1, "monthly_income": 800, "housing_status": "rent", "monthly_housing_cost": 8000000,
    "father_employment": "employed", "mother_employment": "student", "has_insurance": false})";

struct FamilyFixture : AppWindow {
    explicit FamilyFixture(const QByteArray &profile = "null", const QByteArray &cities = kTwoCities)
        : AppWindow({.replies = {{{"GET", "/cities"}, cities},
                                 {{"GET", "/me/family"}, profile},
                                 {{"PUT", "/me/family"}, kStoredProfile},
                                 {{"PATCH", "/me"}, "{}"},
                                 {{"GET", "/me"}, R"({"id": 1, "phone": "09120000000", "name": "سارا"})"}},
                     .size = {1000, 800}})
    {
        show();
    }

    // The current page's child of that name, shown or not; null when there is none.
    template <typename T = QWidget>
    T *child(const char *name)
    {
        QWidget *shown = page();
        return shown ? shown->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
};

} // namespace nestara::test
