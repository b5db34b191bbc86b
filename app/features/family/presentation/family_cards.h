#pragma once

#include "app/shared/models/family_profile.h"

#include "platform/widgets/card.h"

#include <functional>
#include <optional>

namespace platform::widgets {
class ListTile;
class Text;
} // namespace platform::widgets

namespace nestara {

// The family page's profile card: with no profile, the prompt to complete it; otherwise the
// city, stage, children, housing and (when given) income, with "ویرایش".
class FamilyProfileCard : public platform::widgets::Card {
    Q_OBJECT
public:
    FamilyProfileCard(const std::optional<FamilyProfile> &profile, std::function<void()> onEdit, QWidget *parent = nullptr);

    // The current city's name; "—" while there is none.
    void setCity(const std::optional<QString> &name);

private:
    void addPrompt(const std::function<void()> &onEdit);
    void addSummary(const FamilyProfile &profile, const std::function<void()> &onEdit);
    platform::widgets::Text *addRow(const QString &label, const QString &value, const char *objectName);

    platform::widgets::Text *_city = nullptr;
};

// A one-pixel rule across the width, in the theme's divider colour.
QWidget *familyDivider();

// A row that leads somewhere: icon, title and, unless `chevron` is false, a chevron pointing
// left. Tapping it (or Enter/Space) runs `onTap`.
platform::widgets::ListTile *navigationRow(const QString &icon, const QString &title, std::function<void()> onTap,
                                           bool chevron = true);

} // namespace nestara
