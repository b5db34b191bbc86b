/*
 * Loads the cities, then the family's profile, and only then builds the form, by nesting one
 * AsyncView inside the other. The route decides between onboarding and editing, which sets the
 * title, the way back and where the user goes after saving. The form's save button triggers the
 * _save action, which runs save() and reads the entries from _form.
 */
#include "app/features/family/presentation/family_form_page.h"

#include "app/core/router/app_router.h"
#include "app/features/auth/data/auth_repository.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/family/presentation/family_form.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/button.h"

namespace nestara {


namespace {

bool onboardingRoute(const platform::router::RouteMatch &match) { return match.pattern == routes::kOnboarding; }

PageOptions options(bool onboarding)
{
    if (onboarding)
        return {.title = QStringLiteral("معرفی خانواده")};
    return {.title = QStringLiteral("ویرایش اطلاعات خانواده"), .back = Back::Pop, .backFallback = routes::kFamily};
}

} // namespace

// The mode is worked out twice because the base Page needs its options before _onboarding is
// initialised.
FamilyFormPage::FamilyFormPage(const PageContext &context, QWidget *parent)
    : Page(context, options(onboardingRoute(context.match)), parent), _onboarding(onboardingRoute(context.match)),
      _save(action([this](ActionScope &scope) { return save(scope); }))
{
    setObjectName(_onboarding ? QStringLiteral("onboardingPage") : QStringLiteral("familyEditPage"));
    auto *cities = new AsyncView<std::vector<City>>([this](const std::vector<City> &list) { return profileView(list); },
                                                    [this] { container().invalidate(citiesProvider); });
    // Once the form is up, later values leave the entries as the user left them.
    cities->keepFirstValue();
    cities->bind(container(), citiesProvider);
    addSection(cities);
    addBodyStretch();
}

QWidget *FamilyFormPage::profileView(const std::vector<City> &cities)
{
    // The cities are captured by copy, since the profile may arrive after this method has returned
    // and its reference is gone.
    auto *view = new AsyncView<std::optional<FamilyProfile>>(
        [this, cities](const std::optional<FamilyProfile> &profile) { return buildForm(profile, cities); });
    view->keepFirstValue();
    view->bind(container(), familyProfileProvider);
    return view;
}

FamilyForm *FamilyFormPage::buildForm(const std::optional<FamilyProfile> &profile, const std::vector<City> &cities)
{
    auto *form = new FamilyForm(profile.value_or(FamilyProfile::starting()), cities, _onboarding, this);
    _form = form;
    _save->bindBusy(form->saveButton());
    connect(form->saveButton(), &QAbstractButton::clicked, _save, &Action::trigger);
    // Only onboarding has this button; it leaves for the home page without saving.
    if (form->laterButton())
        connect(form->laterButton(), &QAbstractButton::clicked, this, [this] { router().go(routes::kHome); });
    return form;
}

// Triggered from the form's own button; the form stays once built.
QCoro::Task<> FamilyFormPage::save(ActionScope &scope)
{
    // The entries are read before the first co_await, so edits made while a request is running do
    // not change what is being saved.
    const QString name = _form->name();
    const std::optional<QString> gender = _form->gender();
    const FamilyProfile profile = _form->profile();
    // The name first: when it fails, the profile is not saved at all.
    if (_onboarding && !name.isEmpty()) {
        const auto auth = container().read(authRepositoryProvider);
        auto naming = auth->updateName(name, gender);
        co_await scope(std::move(naming));
    }
    const auto family = container().read(familyRepositoryProvider);
    auto saving = family->saveFamily(profile);
    co_await scope(std::move(saving));
    // Reached only after the save has succeeded; dropping the cached profile and user makes their
    // watchers get fresh values.
    container().invalidate(familyProfileProvider);
    container().invalidate(meProvider);
    if (_onboarding)
        router().go(routes::kHome);
    else
        goBack();
}

} // namespace nestara
