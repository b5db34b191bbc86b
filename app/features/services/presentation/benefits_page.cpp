/*
 * Shows the list of benefits under a switch that limits it to those the family is eligible for.
 * The barrier and the switch's first state come from the route; later only the switch changes the
 * filter. Every change goes through showKey, which replaces the view with one bound to the
 * provider for the new key, and buildList turns a loaded list into widgets.
 */
#include "app/features/services/presentation/benefits_page.h"

#include "app/core/router/app_router.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/benefit_card.h"
#include "app/features/services/presentation/card_column.h"

#include "platform/widgets/switch.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

// The Page base is constructed before the members, which is why their initialisers can already
// call route().
BenefitsPage::BenefitsPage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.title = QStringLiteral("حمایت‌ها و تسهیلات"), .back = Back::Pop,
                                .backFallback = routes::kHome, .scrolls = false},
           parent),
      _barrier(route().queryValue(QStringLiteral("barrier"))),
      _eligibleOnly(eligibleOnlyFrom(route())),
      _slot(new QWidget)
{
    auto *eligible = new platform::widgets::SwitchRow(QStringLiteral("فقط مواردی که به خانواده من تعلق می‌گیرد"));
    eligible->setObjectName(QStringLiteral("eligibleSwitch"));
    // Set before the signal is connected, so the initial state doesn't run showKey while the slot
    // still has no layout.
    eligible->setChecked(_eligibleOnly);
    connect(eligible, &platform::widgets::SwitchRow::toggled, this, [this](bool on) {
        _eligibleOnly = on;
        showKey();
    });
    addSection(eligible);
    auto *slotLayout = new QVBoxLayout(_slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    addFillingSection(_slot);
    showKey();
}

// Each key keeps its own cached list, so flipping the switch back shows the earlier list at once.
void BenefitsPage::showKey()
{
    // The old view goes first, so the slot holds one view at a time.
    delete _view;
    // Captured by value below, so a retry invalidates the list this view was made for, not
    // whatever the switch says by then.
    const BenefitsKey key = currentKey();
    auto *view = new AsyncView<std::vector<Benefit>>(
        [this](const std::vector<Benefit> &benefits) { return buildList(benefits); },
        [this, key] { container().invalidate(benefitsProvider(key)); });
    view->setObjectName(QStringLiteral("benefitsView"));
    _view = view;
    _slot->layout()->addWidget(view);
    view->bind(container(), benefitsProvider(key));
}

QWidget *BenefitsPage::buildList(const std::vector<Benefit> &benefits)
{
    if (benefits.empty())
        return new EmptyState(QStringLiteral("موردی پیدا نشد. اطلاعات خانواده را کامل کنید تا نتایج دقیق‌تر شود."),
                              QStringLiteral("inbox"));
    // The closing note is the list's last row.
    const int spacing = platform::widgets::ThemeScope::of(this).spacing.s;
    // One row more than there are benefits: with 3 of them, rows 0 to 2 are cards and row 3 is the
    // note. The row builder holds its own copies of the list and the spacing, so it doesn't depend
    // on the reference passed in.
    QWidget *list = scrollingCardColumn(QStringLiteral("benefitsList"), int(benefits.size()) + 1,
                                        [benefits, spacing](int i) -> QWidget * {
                                            if (i < int(benefits.size()))
                                                return new BenefitCard(benefits[std::size_t(i)]);
                                            auto *note = new platform::widgets::Text(
                                                QStringLiteral("شرایط دقیق هر حمایت را از سازمان مربوط استعلام کنید."),
                                                &platform::widgets::TextTheme::bodySmall);
                                            note->setObjectName(QStringLiteral("closingNote"));
                                            auto *box = new QWidget;
                                            auto *layout = new QVBoxLayout(box);
                                            layout->setContentsMargins(spacing, spacing, spacing, spacing);
                                            layout->addWidget(note);
                                            return box;
                                        });
    list->setAccessibleName(QStringLiteral("فهرست حمایت‌ها"));
    return list;
}

} // namespace nestara
