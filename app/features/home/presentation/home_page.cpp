#include "app/features/home/presentation/home_page.h"

#include "app/core/router/app_router.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/home/presentation/entrance_column.h"
#include "app/features/home/presentation/home_sections.h"
#include "app/features/home/presentation/journey_progress.h"
#include "app/features/home/presentation/tile_grid.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/after_frame.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using platform::widgets::Text;
using platform::widgets::TextTheme;

namespace {
// Entrance indexes: the topic tiles follow their title, the tool tiles theirs; the club comes last.
constexpr int kFirstTopicEntrance = 3;
constexpr int kJourneyEntrance = 6;
constexpr int kFirstToolEntrance = 8;
constexpr int kClubEntrance = 14;

// A grid of home tiles entering one after another from `firstEntrance`; a tile opens its target.
template <std::size_t N>
TileGrid *tileGrid(const QString &name, TileGrid::ColumnRule columns, int tileHeight, int gap, const std::array<HomeTile, N> &tiles,
                   bool filledBadges, qreal badgeSize, int firstEntrance, const std::function<void(const QString &)> &open)
{
    auto *grid = new TileGrid(columns, tileHeight, gap);
    grid->setObjectName(name);
    int entrance = firstEntrance;
    for (const HomeTile &tile : tiles)
        grid->addTile(new FadeSlideIn(makeHomeTile(tile, filledBadges, badgeSize, [open, target = tile.target] { open(target); }),
                                      entrance++));
    return grid;
}
} // namespace

HomePage::HomePage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.contentWidth = kWideContentWidth}, parent)
{
    const auto switchTo = [this](const QString &location) { router().go(location); };
    const int gap = platform::widgets::ThemeScope::of(this).spacing.m;
    const HomeMetrics metrics = AppStyle::of(this).home;

    auto *column = new EntranceColumn;
    _header = new HomeHeader(container(), switchTo);
    column->add(_header, 0);
    column->addSpace(metrics.afterHeader);
    column->add(new HeroPanel(switchTo), 1);
    column->addSpace(metrics.betweenSections);
    column->add(new Text(QStringLiteral("موضوع‌های پرتکرار"), &TextTheme::titleMedium), 2);
    column->addSpace(metrics.underTitle);
    column->layout()->addWidget(tileGrid(QStringLiteral("topicGrid"), topicColumns, metrics.topicTileHeight, gap, homeTopics(),
                                         true, metrics.topicBadge, kFirstTopicEntrance, switchTo));
    addStagedSection(column);
    addBodyStretch();
    // The first screenful shows in the frame of the reply that opened the page; what lies below
    // it follows a turn later, so that frame stays within its time.
    platform::widgets::runAfterTheFrame(this, [this, column, gap, metrics] { addBelowTheFold(column, gap, metrics); });

    // What the providers hold right now; loading and failures only leave things out.
    watch(meProvider, [this](const platform::state::AsyncValue<UserRecord> &me) {
        _header->setName(me.hasValue() ? me.value().name() : std::nullopt);
    });
    watch(familyProfileProvider, [this](const platform::state::AsyncValue<std::optional<FamilyProfile>> &profile) {
        const bool held = profile.hasValue() && profile.value().has_value();
        _stage = held ? std::optional<QString>(profile.value()->stage()) : std::nullopt;
        showJourney();
    });
}

void HomePage::addBelowTheFold(EntranceColumn *column, int gap, const HomeMetrics &metrics)
{
    const auto pushTo = [this](const QString &location) { router().push(location); };

    // Shown only while a profile is held, with the space above it; the card is made on the first stage.
    _journeySection = new QWidget;
    _journeySection->setObjectName(QStringLiteral("journeySection"));
    auto *journeyLayout = new QVBoxLayout(_journeySection);
    journeyLayout->setContentsMargins(0, metrics.betweenSections, 0, 0);
    _journeyEntrance = column->add(_journeySection, kJourneyEntrance);
    showJourney();

    column->addSpace(metrics.betweenSections);
    column->add(new Text(QStringLiteral("ابزارهای خانواده"), &TextTheme::titleMedium), 7);
    column->addSpace(metrics.underTitle);
    column->layout()->addWidget(tileGrid(QStringLiteral("toolGrid"), toolColumns, metrics.toolTileHeight, gap, homeTools(),
                                         false, metrics.toolBadge, kFirstToolEntrance, pushTo));
    column->addSpace(metrics.afterHeader);
    column->add(new ClubPanel([this] { router().go(routes::kClub); }), kClubEntrance);
}

void HomePage::showJourney()
{
    if (!_journeyEntrance)
        return; // not built yet: shown as it is built
    if (!_stage) {
        _journeyEntrance->hide();
        return;
    }
    if (!_journey) {
        _journey = new JourneyProgress(*_stage, [this](const QString &key) {
            router().push(journeyStageLocation(key));
        });
        _journeySection->layout()->addWidget(_journey);
    } else {
        _journey->setStage(*_stage);
    }
    _journeyEntrance->show();
}

} // namespace nestara
