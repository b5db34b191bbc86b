/*
 * Fills the journey, stage and article list regions from their providers. Each view hands an
 * AsyncView two callbacks, one that builds the content from a loaded value and one that
 * invalidates the provider to load it again, then binds it to the container. Builders make a fresh
 * column for each value, so state that must outlast a rebuild lives in the view, as the stage's
 * title and checklist do. The container is captured by reference and has to outlive the views.
 */
#include "app/features/content/presentation/content_views.h"

#include "app/core/page/page.h"
#include "app/core/utils/format.h"
#include "app/features/content/data/content_repository.h"
#include "app/features/content/presentation/content_cards.h"
#include "app/features/content/presentation/content_labels.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/benefit_card.h"
#include "app/shared/widgets/decor.h"
#include "app/shared/widgets/service_tile.h"

#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

// A column limited to the content width and centred. Inside a page's body the frame gives the
// inset; a list that scrolls on its own (a learn tab) brings its own.
QWidget *contentColumn(QWidget *&column, bool inset = false)
{
    // Two widgets come out of this: the caller fills `column`, but has to hand on the returned
    // ContentWidth wrapped around it. The column's layout is a QVBoxLayout, which the builders'
    // static_cast relies on.
    column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    const int margin = inset ? ThemeScope::of(column).spacing.l : 0;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(ThemeScope::of(column).spacing.s);
    return new ContentWidth(column, kContentWidth);
}

QVBoxLayout *fill(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The label is made without a parent; adding it to a column's layout gives it one.
Text *paragraph(const QString &text, TextRole role, const char *name)
{
    auto *label = new Text(text, role);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// ---- JourneyView ----

JourneyView::JourneyView(platform::state::Container &container, std::function<void(const QString &)> openStage,
                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("journey_view"));
    // openStage is captured by value because the builder can run long after the constructor's
    // arguments are gone.
    auto *view = new AsyncView<Journey>(
        [openStage](const Journey &journey) -> QWidget * {
            QWidget *column = nullptr;
            QWidget *content = contentColumn(column);
            auto *layout = static_cast<QVBoxLayout *>(column->layout());
            layout->addWidget(paragraph(QStringLiteral("در هر مرحله، آموزش‌ها، خدمات و حمایت‌های مرتبط را ببینید."),
                                        &TextTheme::bodyMedium, "intro"));
            layout->addSpacing(ThemeScope::of(column).spacing.xs);
            for (const JourneyStageSummary &stage : journey.stages()) {
                // Stages are matched by key, so if the journey's current key fits none of them, no
                // card is marked as current.
                const bool isCurrent = journey.current() == stage.key();
                layout->addWidget(new JourneyStageCard(toPersianDigits(stage.order()), stage.title(),
                                                       stage.description(), isCurrent,
                                                       [openStage, key = stage.key()] { openStage(key); }));
            }
            layout->addStretch(1);
            return content;
        },
        [&container] { container.invalidate(journeyProvider); }, this);
    fill(this)->addWidget(view);
    view->bind(container, journeyProvider);
}

// ---- JourneyStageView ----

JourneyStageView::JourneyStageView(platform::state::Container &container, const QString &key,
                                   std::function<void(const Article &)> openArticle, QWidget *parent)
    : QWidget(parent), _openArticle(std::move(openArticle))
{
    setObjectName(QStringLiteral("journey_stage_view"));
    auto *view = new AsyncView<JourneyStage>([this](const JourneyStage &stage) { return build(stage); },
                                        [&container, key] { container.invalidate(journeyStageProvider(key)); }, this);
    fill(this)->addWidget(view);
    // A cached stage may be built during this call, before anyone can connect to titleChanged.
    // title() lets the owner pick up what that signal announced.
    view->bind(container, journeyStageProvider(key));
}

// Null until a stage has been built, and again once the content holding the list is destroyed, so
// callers have to check it.
Checklist *JourneyStageView::checklist() const { return _checklist; }

QWidget *JourneyStageView::build(const JourneyStage &stage)
{
    // The signal is sent only when the title differs, so reloading an unchanged stage doesn't
    // announce it again.
    if (stage.title() != _title) {
        _title = stage.title();
        emit titleChanged(_title);
    }
    QWidget *column = nullptr;
    QWidget *content = contentColumn(column);
    auto *layout = static_cast<QVBoxLayout *>(column->layout());
    layout->addWidget(paragraph(stage.description(), &TextTheme::bodyLarge, "description"));

    layout->addWidget(new SectionTitle(QStringLiteral("فهرست کارهای این مرحله"), QStringLiteral("checklist")));
    const QStringList items(stage.checklist().begin(), stage.checklist().end());
    // The same list after a reload keeps its ticks: the view moves into the new content.
    if (!_checklist || items != _checklistItems) {
        // Ticks are stored as row positions, so a changed list starts afresh: with rows 0 and 2
        // ticked, an item inserted at the top would otherwise shift both ticks onto other tasks.
        _checklist = new Checklist(items);
        _checklistItems = items;
    }
    // Adding the kept checklist here moves it out of the previous content. This has to happen
    // before that content is deleted, or the list and its ticks would be deleted with it.
    layout->addWidget(_checklist);

    // Articles, services and benefits each get a heading only when there is something to put under
    // it.
    if (!stage.articles().empty()) {
        layout->addWidget(new SectionTitle(QStringLiteral("آموزش"), QStringLiteral("menu_book")));
        for (const Article &article : stage.articles()) {
            // The article and the callback are copied into the tap handler, since the stage is
            // only lent to this call while the tile stays on screen.
            ListTile *tile = addTileCard(column, article.title(), article.summary(), 2,
                                         [open = _openArticle, article] { open(article); });
            tile->setLeadingIcon(QStringLiteral("article"));
        }
    }
    if (!stage.services().empty()) {
        layout->addWidget(new SectionTitle(QStringLiteral("خدمات نزدیک شما"), QStringLiteral("location_on")));
        for (const ServiceCenter &center : stage.services())
            layout->addWidget(new ServiceTile(center));
    }
    if (!stage.benefits().empty()) {
        layout->addWidget(new SectionTitle(QStringLiteral("حمایت‌های این مرحله"), QStringLiteral("volunteer_activism")));
        for (const Benefit &benefit : stage.benefits())
            layout->addWidget(new BenefitCard(benefit));
    }
    layout->addStretch(1);
    return content;
}

// ---- ArticleListView ----

ArticleListView::ArticleListView(platform::state::Container &container, const QString &section,
                                 std::function<void(const Article &)> openArticle,
                                 std::function<void()> openCounselling, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("article_list_") + section);
    // An unknown key falls back to index 0, so `known` tells a real match from the fallback. For
    // "health" the row is "marriage", the keys differ, and the list shows its articles without
    // that section's description or counselling card.
    const LearnSection &table = learnSections[std::size_t(learnSectionIndex(section))];
    const bool known = section == QLatin1String(table.key);
    auto *view = new AsyncView<std::vector<Article>>(
        [table, known, openArticle, openCounselling](const std::vector<Article> &articles) -> QWidget * {
            QWidget *column = nullptr;
            QWidget *content = contentColumn(column, true);
            auto *layout = static_cast<QVBoxLayout *>(column->layout());
            if (known) {
                layout->addWidget(
                    paragraph(QString::fromUtf8(table.description), &TextTheme::bodyMedium, "section_description"));
                layout->addSpacing(ThemeScope::of(column).spacing.xs);
            }
            for (const Article &article : articles)
                addArticleCard(column, article, [openArticle, article] { openArticle(article); })
                    ->setObjectName(QStringLiteral("articleCard"));
            // Of the known sections, "marriage" and "fathers" end with this card, while "finance"
            // has offersCounselling false and stops after its articles.
            if (known && table.offersCounselling) {
                ListTile *tile = addTileCard(column, QStringLiteral("مراکز مشاوره معتبر"),
                                             QStringLiteral("مشاوران تأییدشده شهر شما روی نقشه"), 2, openCounselling);
                tile->setObjectName(QStringLiteral("counselling"));
                tile->setLeadingIcon(QStringLiteral("psychology"));
            }
            layout->addStretch(1);
            return content;
        },
        [&container, section] { container.invalidate(articlesProvider(section)); }, this);
    // The provider is asked for the section exactly as given, even when its key isn't in the
    // table.
    fill(this)->addWidget(view);
    view->bind(container, articlesProvider(section));
}

} // namespace nestara
