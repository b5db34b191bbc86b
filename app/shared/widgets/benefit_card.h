#pragma once

#include "app/shared/models/benefit.h"
#include "app/shared/models/key_label.h"
#include "app/shared/widgets/expandable_card.h"

#include <QString>

#include <array>

namespace nestara {

inline constexpr std::array<KeyLabel, 6> benefitKinds{{
    {"loan", "وام"},
    {"grant", "کمک بلاعوض"},
    {"insurance", "بیمه"},
    {"service", "خدمت"},
    {"housing", "مسکن"},
    {"job", "حمایت شغلی"},
}};

// The Persian label of a benefit kind, or the key itself when it is not in the table.
QString benefitKindLabel(const QString &kind);

// A benefit as an expandable card: title, kind and organisation; expanded, the description, the
// value chips (only for values above 0) and how to apply (only when there is something to say).
class BenefitCard : public ExpandableCard {
    Q_OBJECT
public:
    explicit BenefitCard(const Benefit &benefit, QWidget *parent = nullptr);
};

} // namespace nestara
