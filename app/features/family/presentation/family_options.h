#pragma once

// The profile's option values with their Persian labels, in the order the form lists them, and
// the rules of the form's number fields.

#include "app/shared/models/key_label.h"

#include <QString>

#include <array>
#include <cstdint>

namespace nestara {

using FamilyOption = KeyLabel;
using FamilyOptions = KeyLabels;

inline constexpr std::array<FamilyOption, 3> maritalOptions{{
    {"single", "مجرد"},
    {"engaged", "نامزد"},
    {"married", "متأهل"},
}};

inline constexpr std::array<FamilyOption, 6> stageOptions{{
    {"decision", "تصمیم و گفت‌وگو"},
    {"preparation", "آمادگی خانواده"},
    {"pregnancy", "دوران انتظار"},
    {"birth", "تولد"},
    {"infant", "مراقبت از نوزاد"},
    {"growth", "رشد کودک"},
}};

inline constexpr std::array<FamilyOption, 3> housingOptions{{
    {"owner", "مالک"},
    {"rent", "مستأجر"},
    {"with_family", "ساکن منزل اقوام"},
}};

inline constexpr std::array<FamilyOption, 3> employmentOptions{{
    {"employed", "شاغل"},
    {"student", "دانشجو"},
    {"none", "خانه‌دار / بدون شغل"},
}};

inline constexpr std::array<FamilyOption, 2> genderOptions{{
    {"female", "خانم"},
    {"male", "آقا"},
}};

// A stored amount as the starting text of a number field: empty for 0, else its Latin digits.
QString numberFieldText(std::int64_t value);
// What a number field holds: commas dropped, Persian digits read as Latin, an optional sign and
// surrounding blanks allowed; anything else (letters, an empty field, an overflow) is 0.
std::int64_t parseNumberField(const QString &text);

} // namespace nestara
