/*
 * Shows the family's own listings and lets each be removed after a confirmation. The constructor
 * gives the feed a key, a builder and an updater, then has it show myListingsProvider. A press on
 * a card's remove button goes to askToRemove, which finds that card's Action and triggers it once
 * the sheet is confirmed. The Action runs remove, which sends the request and then invalidates the
 * providers. The listing id ties these steps together, as feed key and as request argument.
 */
#include "app/features/content/market/my_listings_page.h"

#include "app/core/network/error_message.h"
#include "app/core/router/app_router.h"
#include "app/features/content/common/feed.h"
#include "app/features/content/common/own_post_card.h"
#include "app/features/content/market/market_card.h"
#include "app/features/content/market/market_data.h"
#include "app/features/content/market/market_labels.h"

#include "platform/widgets/button.h"
#include "platform/widgets/confirm_sheet.h"

#include <QPointer>

namespace nestara {

using namespace platform::widgets;

namespace {

// Fills a new card from listingCard and serves as the feed's update callback, so both paths give
// the same text. The cast relies on listingCard creating an OwnPostCard for the feed.
void showOwnListing(QWidget *card, const OwnPost<MarketItem> &own)
{
    const QString line = labelOf(marketCategories, own.post.category()) + QStringLiteral(" · ") + marketListingTrailing(own.post);
    static_cast<OwnPostCard *>(card)->showPost(own.post.title(), line, own.review);
}

} // namespace

MyListingsPage::MyListingsPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("آگهی‌های من"), .back = Back::Pop, .backFallback = routes::kMarket,
                       .contentWidth = kFullContentWidth, .scrolls = false},
           parent)
{
    setObjectName(QStringLiteral("myListingsPage"));
    _feed = new Feed<OwnPost<MarketItem>>(
        nullptr, {.listName = QStringLiteral("myListingsList"),
                  .accessibleName = QStringLiteral("فهرست آگهی‌های من"),
                  .emptyMessage = QStringLiteral("هنوز آگهی‌ای ثبت نکرده‌اید."),
                  .emptyIcon = QStringLiteral("storefront"),
                  .cards = {.key = [](const OwnPost<MarketItem> &own) { return QString::number(own.post.id()); },
                            .create = [this](const OwnPost<MarketItem> &own) { return listingCard(own); },
                            .update = &showOwnListing}});
    addFillingSection(_feed);
    // Every visit asks again: a decision may have come since.
    container().invalidate(myListingsProvider);
    _feed->show(container(), myListingsProvider);
}

QWidget *MyListingsPage::listingCard(const OwnPost<MarketItem> &own)
{
    auto *card = new OwnPostCard;
    showOwnListing(card, own);
    auto *removeButton = new Button(Button::Variant::Text, QStringLiteral("حذف آگهی"));
    removeButton->setObjectName(QStringLiteral("removeListing"));
    removeButton->setIconName(QStringLiteral("delete"));
    const std::int64_t id = own.post.id();
    connect(removeButton, &QAbstractButton::clicked, this, [this, id] { askToRemove(id); });
    card->addAction(removeButton);
    // Each card its own removal, as each story its own like: removals of two listings may overlap.
    auto *removing = new Action(
        card, [this, id](ActionScope &scope) { return remove(scope, id); },
        [this](std::exception_ptr error) { showSnack(errorMessage(error)); });
    // askToRemove finds the Action by this name among the card's direct children. If the two names
    // differed, a press would return without opening the sheet.
    removing->setObjectName(QStringLiteral("removing"));
    removing->bindBusy(removeButton);
    return card;
}

void MyListingsPage::askToRemove(std::int64_t listingId)
{
    // The lookup must spell the id as the feed's key does: listing 42 is found as "42". An id with
    // no card gives null, and the request ends here.
    QWidget *card = _feed->card(QString::number(listingId));
    auto *removing = card ? card->findChild<Action *>(QStringLiteral("removing"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!removing || removing->isRunning())
        return;
    confirmInSheet(card,
                   {.title = QStringLiteral("حذف آگهی"),
                    .message = QStringLiteral("این آگهی از بازارچه برداشته می‌شود و برنمی‌گردد."),
                    .confirm = QStringLiteral("حذف"),
                    .cancel = QStringLiteral("انصراف")},
                   [removing = QPointer<Action>(removing)] {
                       // The Action belongs to the card, which may be gone by the time the sheet
                       // is confirmed. The QPointer is null then and nothing is sent.
                       if (removing)
                           removing->trigger();
                   });
}

// The code after co_await runs once the removal has succeeded. A failure leaves both lists as they
// are, and the Action's error callback shows the message.
QCoro::Task<> MyListingsPage::remove(ActionScope &scope, std::int64_t listingId)
{
    const std::shared_ptr<ContentRepository> repository = container().read(contentRepositoryProvider);
    auto removing = repository->removeListing(listingId);
    co_await scope(std::move(removing));
    container().invalidate(myListingsProvider);
    // The listing may have been loaded under several city, mode and category keys, so the market
    // is invalidated for all of them.
    container().invalidateAll(marketProvider);
    showSnack(QStringLiteral("آگهی حذف شد."));
}

} // namespace nestara
