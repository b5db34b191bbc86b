#include "app/features/family/presentation/family_form_page.h"

#include "app/core/network/error_message.h"
#include "app/core/router/app_router.h"
#include "app/features/auth/data/auth_repository.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/family/presentation/family_cards.h"
#include "app/features/family/presentation/family_form.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/button.h"
#include "platform/widgets/snack_bar.h"

#include <QVBoxLayout>

namespace nestara {

using platform::state::AsyncValue;

FamilyFormPage::FamilyFormPage(platform::state::Container &container, bool onboarding, QWidget *parent)
    : QWidget(parent), _container(container), _onboarding(onboarding)
{
    setObjectName(onboarding ? QStringLiteral("onboardingPage") : QStringLiteral("familyEditPage"));
    QVBoxLayout *body = familyPageFrame(
        this, container, onboarding ? QStringLiteral("معرفی خانواده") : QStringLiteral("ویرایش اطلاعات خانواده"),
        !onboarding);
    auto *cities = new AsyncView<std::vector<City>>([this](const std::vector<City> &list) { return profileView(list); },
                                                    [&container] { container.invalidate(citiesProvider); });
    // Once the form is up, later values leave the entries as the user left them.
    container.listen(citiesProvider, cities, [this, cities](const AsyncValue<std::vector<City>> &value) {
        if (!_form)
            cities->setValue(value);
    });
    body->addWidget(cities);
    body->addStretch(1);
}

QWidget *FamilyFormPage::profileView(const std::vector<City> &cities)
{
    auto *view = new AsyncView<std::optional<FamilyProfile>>(
        [this, cities](const std::optional<FamilyProfile> &profile) { return buildForm(profile, cities); });
    _container.listen(familyProfileProvider, view, [this, view](const AsyncValue<std::optional<FamilyProfile>> &value) {
        if (!_form)
            view->setValue(value);
    });
    return view;
}

FamilyForm *FamilyFormPage::buildForm(const std::optional<FamilyProfile> &profile, const std::vector<City> &cities)
{
    auto *form = new FamilyForm(profile.value_or(FamilyProfile::starting()), cities, _onboarding);
    _form = form;
    connect(form->saveButton(), &QAbstractButton::clicked, this, [this] { save(); });
    if (form->laterButton())
        connect(form->laterButton(), &QAbstractButton::clicked, this,
                [this] { _container.read(routerProvider)->go(routes::kHome); });
    return form;
}

void FamilyFormPage::setBusy(bool busy)
{
    _busy = busy;
    if (_form) {
        _form->saveButton()->setBusy(busy);
        _form->saveButton()->setEnabled(!busy);
    }
}

QCoro::Task<> FamilyFormPage::save()
{
    if (_busy || !_form)
        co_return;
    setBusy(true);
    const QPointer<FamilyFormPage> self(this);
    auto &container = _container;
    const bool onboarding = _onboarding;
    const QString name = _form->name();
    const std::optional<QString> gender = _form->gender();
    const FamilyProfile profile = _form->profile();
    std::exception_ptr failure;
    try {
        // The name first: when it fails, the profile is not saved at all.
        if (onboarding && !name.isEmpty())
            co_await container.read(authRepositoryProvider)->updateName(name, gender);
        co_await container.read(familyRepositoryProvider)->saveFamily(profile);
        container.invalidate(familyProfileProvider);
        container.invalidate(meProvider);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        platform::widgets::SnackBarHost::of(this)->show(errorMessage(failure));
        setBusy(false);
        co_return;
    }
    setBusy(false);
    auto router = container.read(routerProvider);
    if (onboarding)
        router->go(routes::kHome);
    else if (!router->pop())
        router->go(routes::kFamily);
}

} // namespace nestara
