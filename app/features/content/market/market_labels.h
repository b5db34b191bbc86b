#pragma once

// The market's key tables: each key the service sends, with its Persian label, in display order.

#include "app/shared/models/key_label.h"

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

} // namespace nestara
