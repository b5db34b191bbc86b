#pragma once

// The learn sections, in tab order.

#include <QString>

#include <array>

namespace nestara {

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
