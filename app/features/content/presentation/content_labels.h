#pragma once

// The key tables of the community screens: each key the service sends, with its Persian label,
// in display order.

#include "app/shared/models/key_label.h"

#include <QString>

#include <array>

namespace nestara {

inline constexpr std::array<KeyLabel, 3> marketModes{{
    {"sell", "فروش"},
    {"lend", "امانت"},
    {"gift", "هدیه"},
}};

inline constexpr std::array<KeyLabel, 6> marketCategories{{
    {"stroller", "کالسکه"},
    {"bed", "تخت و گهواره"},
    {"clothes", "لباس"},
    {"toys", "اسباب‌بازی"},
    {"education", "وسایل آموزشی"},
    {"other", "سایر"},
}};

inline constexpr std::array<KeyLabel, 3> marketConditions{{
    {"new", "نو"},
    {"good", "سالم"},
    {"fair", "قابل استفاده"},
}};

inline constexpr std::array<KeyLabel, 3> membershipLevels{{
    {"basic", "عضو"},
    {"family", "خانواده"},
    {"gold", "خانواده طلایی"},
}};

inline constexpr std::array<KeyLabel, 5> offerCategories{{
    {"shop", "فروشگاه"},
    {"education", "آموزش"},
    {"recreation", "تفریح"},
    {"transport", "حمل‌ونقل"},
    {"culture", "فرهنگی"},
}};

struct LearnSection {
    const char *key;
    const char *label;       // the tab's label
    const char *description; // shown above the section's articles
    bool offersCounselling;  // ends with the card to the counselling centres
};

inline constexpr std::array<LearnSection, 3> learnSections{{
    {"marriage", "ازدواج و ارتباط", "انتخاب همسر، مهارت‌های ارتباطی و برنامه اقتصادی زندگی مشترک", true},
    {"fathers", "ویژه پدرها", "نقش پدر، مدیریت اقتصادی، حمایت از مادر و مهارت‌های پدرانه", true},
    {"finance", "اقتصاد و حقوق خانواده", "حقوق شغلی والدین و مدیریت مالی خانه", false},
}};

// The tab of a section key; an unknown key opens the first tab.
int learnSectionIndex(const QString &key);

} // namespace nestara
