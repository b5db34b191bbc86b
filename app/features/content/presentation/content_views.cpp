#include "app/features/content/presentation/content_views.h"

#include "app/core/utils/format.h"
#include "app/features/content/data/content_repository.h"
#include "app/features/content/presentation/content_cards.h"
#include "app/features/content/presentation/content_labels.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

constexpr qreal kContentWidth = 760;

// A column limited to the content width and centred, inset by the theme's `inset` on every side.
QWidget *contentColumn(QWidget *&column, int Spacing::*insetStep = &Spacing::l)
{
    column = new QWidget;
    const int inset = ThemeScope::of(column).spacing.*insetStep;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(ThemeScope::of(column).spacing.s);
    return new ContentWidth(column, kContentWidth);
}

QVBoxLayout *fill(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The text form of a JSON value the screens print as it came ("order", numbers kept as typed).
QString printed(const JsonMap &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return value.is_null() ? QString() : QString::fromStdString(value.dump());
}

QString textAt(const JsonMap &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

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
    auto *view = new AsyncView<JsonMap>(
        [openStage](const JsonMap &journey) -> QWidget * {
            QWidget *column = nullptr;
            QWidget *content = contentColumn(column);
            auto *layout = static_cast<QVBoxLayout *>(column->layout());
            layout->addWidget(paragraph(QStringLiteral("در هر مرحله، آموزش‌ها، خدمات و حمایت‌های مرتبط را ببینید."),
                                        &TextTheme::bodyMedium, "intro"));
            layout->addSpacing(ThemeScope::of(column).spacing.xs);
            const auto current = journey.find("current");
            const QString currentKey = current != journey.end() ? textAt(journey, "current") : QString();
            const auto stages = journey.find("stages");
            if (stages != journey.end() && stages->is_array()) {
                for (const JsonMap &stage : *stages) {
                    if (!stage.is_object())
                        continue;
                    const QString key = textAt(stage, "key");
                    const bool isCurrent = !currentKey.isNull() && !currentKey.isEmpty() && key == currentKey;
                    layout->addWidget(new JourneyStageCard(
                        toPersianDigits(printed(stage.value("order", JsonMap()))), textAt(stage, "title"),
                        textAt(stage, "description"), isCurrent, [openStage, key] { openStage(key); }));
                }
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
    auto *view = new AsyncView<JsonMap>([this](const JsonMap &stage) { return build(stage); },
                                        [&container, key] { container.invalidate(journeyStageProvider(key)); }, this);
    fill(this)->addWidget(view);
    view->bind(container, journeyStageProvider(key));
}

Checklist *JourneyStageView::checklist() const { return _checklist; }

QWidget *JourneyStageView::build(const JsonMap &stage)
{
    const QString title = textAt(stage, "title");
    if (title != _title) {
        _title = title;
        emit titleChanged(title);
    }
    QWidget *column = nullptr;
    QWidget *content = contentColumn(column);
    auto *layout = static_cast<QVBoxLayout *>(column->layout());
    layout->addWidget(paragraph(textAt(stage, "description"), &TextTheme::bodyLarge, "description"));

    layout->addWidget(new SectionTitle(QStringLiteral("فهرست کارهای این مرحله"), QStringLiteral("checklist")));
    QStringList items;
    if (const auto checklist = stage.find("checklist"); checklist != stage.end() && checklist->is_array())
        for (const JsonMap &item : *checklist)
            if (item.is_string())
                items << QString::fromStdString(item.get<std::string>());
    // The same list after a reload keeps its ticks: the view moves into the new content.
    if (!_checklist || items != _checklistItems) {
        _checklist = new Checklist(items);
        _checklistItems = items;
    }
    layout->addWidget(_checklist);

    std::vector<Article> articles;
    if (const auto list = stage.find("articles"); list != stage.end() && list->is_array()) {
        try {
            for (const JsonMap &article : *list)
                articles.push_back(Article::fromJson(article));
        } catch (const std::exception &) {
            articles.clear(); // a malformed article list shows no articles rather than half of them
        }
    }
    if (!articles.empty()) {
        layout->addWidget(new SectionTitle(QStringLiteral("آموزش"), QStringLiteral("menu_book")));
        for (const Article &article : articles) {
            ListTile *tile = addTileCard(column, article.title(), article.summary(), 2,
                                         [open = _openArticle, article] { open(article); });
            tile->setLeadingIcon(QStringLiteral("article"));
        }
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
    const LearnSection &table = learnSections[std::size_t(learnSectionIndex(section))];
    const bool known = section == QLatin1String(table.key);
    auto *view = new AsyncView<std::vector<Article>>(
        [table, known, openArticle, openCounselling](const std::vector<Article> &articles) -> QWidget * {
            QWidget *column = nullptr;
            QWidget *content = contentColumn(column);
            auto *layout = static_cast<QVBoxLayout *>(column->layout());
            if (known) {
                layout->addWidget(
                    paragraph(QString::fromUtf8(table.description), &TextTheme::bodyMedium, "section_description"));
                layout->addSpacing(ThemeScope::of(column).spacing.xs);
            }
            for (const Article &article : articles)
                addArticleCard(column, article, [openArticle, article] { openArticle(article); });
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
    fill(this)->addWidget(view);
    view->bind(container, articlesProvider(section));
}

} // namespace nestara
