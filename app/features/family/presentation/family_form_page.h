#pragma once

#include "app/core/page/page.h"
#include "app/shared/models/city.h"
#include "app/shared/models/family_profile.h"

#include <QPointer>

#include <optional>
#include <vector>

namespace nestara {

class FamilyForm;

// The family's profile entered for the first time (/onboarding, which also asks for the user's
// name) or edited later (/family/edit). The form shows once the cities and the profile are in.
class FamilyFormPage : public Page {
    Q_OBJECT
public:
    explicit FamilyFormPage(const PageContext &context, QWidget *parent = nullptr);

    bool isOnboarding() const { return _onboarding; }
    bool isBusy() const { return _save->isRunning(); }

private:
    QWidget *profileView(const std::vector<City> &cities);
    FamilyForm *buildForm(const std::optional<FamilyProfile> &profile, const std::vector<City> &cities);
    QCoro::Task<> save(ActionScope &scope);

    const bool _onboarding;
    Action *_save;
    QPointer<FamilyForm> _form;
};

} // namespace nestara
