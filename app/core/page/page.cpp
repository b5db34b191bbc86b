/*
 * Gives every screen its frame, its sections and its way of reporting failures. The constructor
 * turns PageOptions into the frame's own options, keeps the container and the match, and ties the
 * frame's back signal to goBack(). The section adders share one counter that staggers the
 * entrances. The two action() overloads wrap a body so that its exception ends as a snack-bar, an
 * inline text or nothing.
 */
#include "app/core/page/page.h"

#include "app/core/network/error_message.h"
#include "app/core/router/app_router.h"

#include "platform/widgets/fade_slide_in.h"
#include "platform/widgets/snack_bar.h"

namespace nestara {

namespace {

platform::page::PageFrameOptions frameOptions(const PageOptions &options)
{
    return {options.title, options.back != Back::None, QStringLiteral("بازگشت"), options.contentWidth, options.scrolls};
}

} // namespace

Page::Page(const PageContext &context, const PageOptions &options, QWidget *parent)
    : PageFrame(frameOptions(options), parent), _container(context.container), _match(context.match),
      _backFallback(options.backFallback)
{
    connect(this, &PageFrame::backRequested, this, &Page::goBack);
}

platform::router::Router &Page::router() const { return *_container.read(routerProvider); }

void Page::routeUpdated(const platform::router::RouteMatch &match)
{
    // Stored before queryChanged() runs, so an override that calls route() sees the new match.
    _match = match;
    queryChanged();
}

QWidget *Page::addSection(QWidget *section, Qt::Alignment alignment)
{
    // The counter is the section's place in the entrance order: the first gets 0, the next 1.
    addBodyWidget(new platform::widgets::FadeSlideIn(section, _sections++), 0, alignment);
    return section;
}

QWidget *Page::addStagedSection(QWidget *section)
{
    // Counted though not wrapped: after one plain section and this one, the next addSection() gets
    // 2.
    ++_sections;
    addBodyWidget(section);
    return section;
}

QWidget *Page::addFillingSection(QWidget *region)
{
    // A scrolling body has no fixed height to fill, so the page must be built with scrolls =
    // false.
    Q_ASSERT(!scrollArea());
    addBodyWidget(region, 1);
    return region;
}

Action *Page::action(Action::Body body, Failure failure)
{
    auto onFailure = [this, failure](std::exception_ptr error) {
        if (failure == Failure::SnackBar)
            showSnack(errorMessage(error));
    };
    return new Action(this, std::move(body), onFailure);
}

Action *Page::action(Action::Body body, std::function<void(const QString &)> showInline)
{
    return new Action(this, std::move(body),
                      [showInline = std::move(showInline)](std::exception_ptr error) { showInline(errorMessage(error)); });
}

void Page::showSnack(const QString &message, int durationMs)
{
    platform::widgets::SnackBarHost::of(this)->show(message, durationMs);
}

void Page::goBack()
{
    auto &r = router();
    // pop() returning false means nothing was popped; with an empty fallback the page then stays
    // where it is.
    if (!r.pop() && !_backFallback.isEmpty())
        r.go(_backFallback);
}

} // namespace nestara
