#pragma once

#include "app/shared/models/city.h"
#include "app/shared/models/family_profile.h"

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace nestara {

class FamilyForm;

// The family's profile entered for the first time (/onboarding, which also asks for the user's
// name) or edited later (/family/edit). The form shows once the cities and the profile are in.
class FamilyFormPage : public QWidget {
    Q_OBJECT
public:
    FamilyFormPage(platform::state::Container &container, bool onboarding, QWidget *parent = nullptr);

    bool isBusy() const { return _busy; }

private:
    QWidget *profileView(const std::vector<City> &cities);
    FamilyForm *buildForm(const std::optional<FamilyProfile> &profile, const std::vector<City> &cities);
    QCoro::Task<> save();
    void setBusy(bool busy);

    platform::state::Container &_container;
    bool _onboarding;
    bool _busy = false;
    QPointer<FamilyForm> _form;
};

} // namespace nestara
