#include "app/features/home/presentation/home_page.h"

#include "app/features/family/data/family_repository.h"
#include "app/features/home/presentation/home_sections.h"
#include "app/features/home/presentation/journey_progress.h"
#include "app/features/home/presentation/tile_grid.h"

#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QUrl>
#include <QVBoxLayout>

namespace nestara {

using platform::widgets::Text;
using platform::widgets::TextTheme;

namespace {
constexpr int kTopicTileHeight = 124;
constexpr int kToolTileHeight = 136;
} // namespace

HomePage::HomePage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.contentWidth = kWideContentWidth}, parent)
{
    const auto switchTo = [this](const QString &location) { router().go(location); };
    const auto pushTo = [this](const QString &location) { router().push(location); };
    const int gap = platform::widgets::ThemeScope::of(this).spacing.m;

    _header = new HomeHeader(container(), switchTo);
    addSection(_header);
    addSection(new HeroPanel(switchTo));
    addSection(new Text(QStringLiteral("موضوع‌های پرتکرار"), &TextTheme::titleMedium));

    auto *topics = new TileGrid(topicColumns, kTopicTileHeight, gap);
    topics->setObjectName(QStringLiteral("topicGrid"));
    for (const auto &topic : homeTopics())
        topics->addTile(makeHomeTile(topic, true, 44, [switchTo, target = topic.target] { switchTo(target); }));
    addSection(topics);

    // Shown only while a profile is held; the card itself is made on the first stage.
    _journeySection = new QWidget;
    _journeySection->setObjectName(QStringLiteral("journeySection"));
    auto *journeyLayout = new QVBoxLayout(_journeySection);
    journeyLayout->setContentsMargins(0, 0, 0, 0);
    addSection(_journeySection);

    addSection(new Text(QStringLiteral("ابزارهای خانواده"), &TextTheme::titleMedium));
    auto *tools = new TileGrid(toolColumns, kToolTileHeight, gap);
    tools->setObjectName(QStringLiteral("toolGrid"));
    for (const auto &tool : homeTools())
        tools->addTile(makeHomeTile(tool, false, 42, [pushTo, target = tool.target] { pushTo(target); }));
    addSection(tools);
    addSection(new ClubPanel([switchTo] { switchTo(QStringLiteral("/club")); }));

    // What the providers hold right now; loading and failures only leave things out.
    watch(meProvider, [this](const platform::state::AsyncValue<UserRecord> &me) {
        _header->setName(me.hasValue() ? me.value().name() : std::nullopt);
    });
    watch(familyProfileProvider, [this](const platform::state::AsyncValue<std::optional<FamilyProfile>> &profile) {
        const bool held = profile.hasValue() && profile.value().has_value();
        showJourney(held ? std::optional<QString>(profile.value()->stage()) : std::nullopt);
    });
}

void HomePage::showJourney(const std::optional<QString> &stage)
{
    // The section's entrance wrapper stays; hiding it closes the gap in the column.
    QWidget *section = _journeySection->parentWidget();
    if (!stage) {
        if (section)
            section->hide();
        _journeySection->hide();
        return;
    }
    if (!_journey) {
        _journey = new JourneyProgress(*stage, [this](const QString &key) {
            router().push(QStringLiteral("/journey/") + QString::fromLatin1(QUrl::toPercentEncoding(key)));
        });
        _journeySection->layout()->addWidget(_journey);
    } else {
        _journey->setStage(*stage);
    }
    _journeySection->show();
    if (section)
        section->show();
}

} // namespace nestara
