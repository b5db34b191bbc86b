#pragma once

// The club's key tables: each key the service sends, with its Persian label, in display order.

#include "app/shared/models/key_label.h"

#include <array>

namespace nestara {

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

} // namespace nestara
