#include "app/features/content/market/market_new_page.h"

#include "app/core/router/app_router.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/market/market_form.h"
#include "app/features/family/data/family_repository.h"

#include "platform/widgets/button.h"

namespace nestara {

MarketNewPage::MarketNewPage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.title = QStringLiteral("ثبت آگهی"), .back = Back::Pop, .backFallback = routes::kMarket},
           parent),
      _form(new MarketForm), _post(action([this](ActionScope &scope) { return post(scope); }))
{
    setObjectName(QStringLiteral("marketNewPage"));
    addSection(_form);

    // The button and Enter run one single-flight action: a double press posts one listing.
    _post->bindBusy(_form->submitButton());
    connect(_form, &MarketForm::submitRequested, _post, &Action::trigger);
}

QCoro::Task<> MarketNewPage::post(ActionScope &scope)
{
    auto settling = container().settled(currentCityProvider);
    const auto city = co_await scope(std::move(settling));
    // Without the family's city nothing can be posted: the family is told why, not left waiting.
    if (!city.hasValue() && city.hasError())
        std::rethrow_exception(city.error());
    if (!city.hasValue() || !city.value())
        co_return;
    const std::optional<MarketItemDraft> draft = _form->draft(city.value()->id());
    if (!draft)
        co_return;
    const std::shared_ptr<ContentRepository> repository = container().read(contentRepositoryProvider);
    auto posting = repository->createMarketItem(*draft);
    co_await scope(std::move(posting));
    goBack();
}

} // namespace nestara
