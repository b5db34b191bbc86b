#pragma once

#include "app/core/page/page.h"
#include "app/shared/models/city.h"
#include "app/shared/models/family_profile.h"

#include <QPointer>

#include <optional>
#include <vector>

namespace nestara {

class CalculatorForm;

// What a planned new family member costs each month and how much support covers, from a few
// figures the family enters or confirms.
class CalculatorPage : public Page {
    Q_OBJECT
public:
    explicit CalculatorPage(const PageContext &context, QWidget *parent = nullptr);

private:
    QWidget *buildForm(const std::vector<City> &cities);
    void revealResult(QWidget *result);

    // The profile as it stands when the form is first built; later arrivals change nothing.
    std::optional<FamilyProfile> _profile;
    QPointer<CalculatorForm> _form;
    Action *_calculate;
};

} // namespace nestara
