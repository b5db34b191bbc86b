/*
 * Builds five gallery sections from fixed sample data and returns them as titles paired with
 * widget bodies. The helpers create widgets without a parent and nest them through layouts, so a
 * finished body is a tree that has no owner until the caller adopts it. The retry and tap
 * callbacks do nothing, so the samples show looks and not behaviour. The parent passed in serves
 * just to look up the AppStyle, from which the second and third gradient panels take their
 * gradient and radius.
 */
#include "tools/snap/blocks_gallery.h"

#include "app/core/network/request_failure.h"
#include "app/core/theme/app_theme.h"
#include "app/core/utils/format.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/flow_layout.h"
#include "platform/widgets/text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nestara::snap {

using namespace platform::widgets;
using platform::state::AsyncValue;

namespace {

// The zero margins let columns nest without adding indents, so `spacing` alone sets the gaps.
// Callers add rows through layout(), which hands the rows to the column.
QWidget *column(int spacing = 10)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return w;
}

// The colour is given as a function of the theme and not as a fixed value, because no theme is at
// hand while these parentless texts are built.
Text *muted(const QString &text)
{
    auto *t = new Text(text, &TextTheme::bodyMedium);
    t->setColor([](const ThemeData &theme) { return theme.scheme.onSurfaceVariant; });
    return t;
}

// An AsyncView showing `value` inside an outlined card so its centred layout has a frame.
template <typename T>
QWidget *asyncSample(const AsyncValue<T> &value, bool retry, int minHeight)
{
    auto *card = new Card;
    card->setMinimumHeight(minHeight);
    auto *l = new QVBoxLayout(card);
    // The builder turns loaded items into widgets. A loading or failed value carries no items, so
    // those samples rest on what AsyncView draws by itself.
    auto *view = new AsyncView<T>(
        [](const T &items) {
            auto *list = column(6);
            for (const QString &item : items)
                list->layout()->addWidget(new Text(item, &TextTheme::bodyLarge));
            return list;
        },
        retry ? std::function<void()>([] {}) : std::function<void()>(), card);
    // The view was given either a do-nothing callback or an empty std::function, which tests
    // false; that difference is what separates the two error samples in asyncStates.
    view->setValue(value);
    l->addWidget(view);
    return card;
}

QWidget *asyncStates()
{
    using Items = QStringList;
    // Wraps the failure in an exception pointer without throwing it. Both error samples share this
    // one object.
    const auto offline = std::make_exception_ptr(RequestFailure(RequestFailure::Kind::ConnectionError));
    auto *body = column(8);
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // Loading and data sit side by side with equal stretch and the same minimum height of 150, so
    // the two cards can be compared. The error cards below take the full width.
    h->addWidget(asyncSample(AsyncValue<Items>::loading(), false, 150), 1);
    h->addWidget(asyncSample(AsyncValue<Items>::data({QStringLiteral("مرکز بهداشت محله"), QStringLiteral("خانه‌ی سلامت"),
                                                     QStringLiteral("مهد کودک نزدیک")}),
                             false, 150),
                 1);
    body->layout()->addWidget(row);
    body->layout()->addWidget(asyncSample(AsyncValue<Items>::error(offline), false, 180));
    body->layout()->addWidget(asyncSample(AsyncValue<Items>::error(offline), true, 230));
    return body;
}

QWidget *empty()
{
    auto *card = new Card;
    auto *l = new QVBoxLayout(card);
    l->addWidget(new EmptyState(QStringLiteral("هنوز تجربه‌ای ثبت نشده است."), QStringLiteral("forum")));
    return card;
}

QWidget *badges()
{
    auto *body = column(8);
    const char *icons[] = {"home", "payments", "favorite", "work", "child_care", "school", "eco"};
    for (bool filled : {true, false}) {
        auto *row = new QWidget;
        auto *flow = new FlowLayout(row, 10, 10);
        // The loop counts the colours and uses the same index for `icons`, so `icons` must hold at
        // least as many names as there are colours. It has seven now; add a name there when a
        // colour is added. The first pass draws 44-pixel filled badges, the second 40-pixel ones
        // that are not filled.
        for (size_t i = 0; i < kStandardCategoryColors.size(); ++i)
            flow->addWidget(new IconBadge(QString::fromLatin1(icons[i]), kStandardCategoryColors[i], filled ? 44 : 40, filled));
        body->layout()->addWidget(row);
    }
    return body;
}

// The title gets the stretch in the head row, so it takes the width the 28-pixel icon leaves and
// the subtitle starts on its own line below.
QWidget *panelContent(const QString &title, const QString &subtitle, const QString &icon)
{
    auto *content = column(6);
    auto *head = new QWidget;
    auto *h = new QHBoxLayout(head);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(new Icon(icon, 28));
    auto *t = new Text(title, &TextTheme::titleLarge);
    t->setWeight(800);
    h->addWidget(t, 1);
    content->layout()->addWidget(head);
    content->layout()->addWidget(new Text(subtitle, &TextTheme::bodyMedium));
    return content;
}

QWidget *panels(const AppStyle &style)
{
    auto *body = column(4);
    const QMargins padding(22, 22, 22, 22);
    // This panel passes no gradient and a fixed radius of 28, while the next two take both from
    // the style, so switching the palette's style can change those two through these arguments.
    body->layout()->addWidget(new GradientPanel(
        panelContent(QStringLiteral("سلام، خانواده‌ی احمدی"),
                     QStringLiteral("برنامه‌ی این هفته‌ی شما ") + toPersianDigits(3) + QStringLiteral(" گام دارد."),
                     QStringLiteral("wb_sunny")),
        std::nullopt, padding, 28));
    auto *second = new GradientPanel(panelContent(QStringLiteral("ماشین‌حساب"), QStringLiteral("حمایت‌ها را بسنجید"),
                                                  QStringLiteral("calculate")),
                                     style.secondGradient, padding, style.radius);
    auto *third = new GradientPanel(panelContent(QStringLiteral("باشگاه"), QStringLiteral("تخفیف‌های خانواده"),
                                                 QStringLiteral("loyalty")),
                                    style.thirdGradient, padding, style.radius);
    body->layout()->addWidget(second);
    body->layout()->addWidget(third);
    return body;
}

QWidget *tapCards()
{
    auto *body = column(0);
    body->layout()->addWidget(new SectionTitle(QStringLiteral("پیشنهادهای امروز"), QStringLiteral("auto_awesome")));
    // The texts are UTF-8 literals and need fromUtf8 below; the icon names are plain ASCII, for
    // which fromLatin1 is enough.
    const struct {
        const char *icon, *title, *subtitle;
        Color color;
    } items[] = {
        {"local_hospital", "خدمات سلامت", "مراکز نزدیک و ساعت کار", categoryColors::coral},
        {"savings", "مزایا و حمایت‌ها", "یارانه‌ها و بیمه‌ها", categoryColors::green},
    };
    int index = 0;
    for (const auto &item : items) {
        auto *content = new QWidget;
        auto *h = new QHBoxLayout(content);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(14);
        h->addWidget(new IconBadge(QString::fromLatin1(item.icon), item.color, 42, false));
        auto *texts = column(2);
        auto *title = new Text(QString::fromUtf8(item.title), &TextTheme::titleSmall);
        title->setWeight(700);
        texts->layout()->addWidget(title);
        texts->layout()->addWidget(muted(QString::fromUtf8(item.subtitle)));
        h->addWidget(texts, 1);
        auto *chevron = new Icon(QStringLiteral("chevron_right"), 22);
        // Marked as mirrored because the gallery page runs right to left, where forward points to
        // the left.
        chevron->setMirrored(true);
        h->addWidget(chevron);
        auto *card = new TapCard(content, [] {}, QMargins(16, 16, 16, 16));
        // The first card gets index 0 and the second 1. These FadeSlideIn wrappers are what
        // gallery mode looks for when it waits for entrances to end before it takes the picture.
        body->layout()->addWidget(new FadeSlideIn(card, index++));
    }
    return body;
}

} // namespace

// The caller must give the returned bodies a parent, as buildGalleryPage does; until then nothing
// deletes them.
std::vector<GallerySection> blockGallerySections(QWidget *parent)
{
    const AppStyle &style = AppStyle::of(parent);
    return {
        {QStringLiteral("نمایش داده‌ی ناهمگام"), asyncStates()},
        {QStringLiteral("فهرست خالی"), empty()},
        {QStringLiteral("نشان‌های دسته"), badges()},
        {QStringLiteral("پنل‌های گرادیانی"), panels(style)},
        {QStringLiteral("کارت‌های لمسی و ورود"), tapCards()},
    };
}

} // namespace nestara::snap
