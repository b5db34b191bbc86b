#pragma once

#include <QString>

#include <array>

namespace nestara {

// One of the eight categories of service centres. `icon` is a Material icon ligature name.
struct ServiceCategory {
    const char *key;
    const char *label; // UTF-8
    const char *icon;
};

// Ordered: filter chips follow this order and a centre's colour is chosen by the position.
inline constexpr std::array<ServiceCategory, 8> serviceCategories{{
    {"kindergarten", "مهدکودک", "child_care"},
    {"health", "مراکز درمانی", "local_hospital"},
    {"fertility", "سلامت باروری", "favorite"},
    {"counseling", "مشاوره", "psychology"},
    {"municipal", "خدمات شهری", "location_city"},
    {"bank", "وام و بانک", "account_balance"},
    {"recreation", "تفریح کودک", "attractions"},
    {"education", "آموزش", "school"},
}};

// The glyph of a category the application does not know.
inline constexpr const char *kUnknownCategoryIcon = "location_on";

// Position in the table; an unknown key counts as position 0.
int serviceCategoryPosition(const QString &key);
// The Persian label, or the key itself when it is not in the table.
QString serviceCategoryLabel(const QString &key);
// The icon name, or the map pin when the key is not in the table.
QString serviceCategoryIcon(const QString &key);

} // namespace nestara
