/*
 * Builds each console page as a complete HTML string from templates and the records it is given. A
 * page function turns its records into template data, renders the inner part to Html and hands
 * that to document, which sets it into the shared layout of title, navigation and notice. Items
 * awaiting a decision also carry forms made by DecisionForms, each repeating the frame's csrf
 * value, the item's kind and id, and what the reviewer was looking at. Templates and the code
 * filling them are tied only by names written as strings, so a placeholder and its set call must
 * be renamed together.
 */
#include "server/console/console_pages.h"

#include "server/console/console_labels.h"
#include "server/domain/persian_text.h"

namespace nestara::server::console {

namespace {

using List = TemplateData::List;

const Template &documentTemplate()
{
    // Built on the first call and reused for every later page. The header, with the navigation and
    // the sign-out form, lies wholly inside the signed_in section, so pages without a frame show
    // none of it. The style sheet highlights the current link by its aria-current attribute, not
    // by a class.
    static const Template page(R"(<!DOCTYPE html>
<html lang="fa" dir="rtl">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{title}} · بررسی نستارا</title>
<link rel="stylesheet" href="/console.css">
<link rel="icon" href="/favicon.svg" type="image/svg+xml">
</head>
<body>
{{#signed_in}}<header class="bar">
<span class="brand">بررسی نستارا</span>
<nav>{{#sections}}<a href="{{href}}"{{#current}} aria-current="page"{{/current}}>{{label}}</a>{{/sections}}</nav>
<form method="post" action="/sign-out" class="who"><input type="hidden" name="csrf" value="{{csrf}}"><bdi>{{reviewer}}</bdi> <button type="submit" class="quiet">خروج</button></form>
</header>{{/signed_in}}
<main>
<h1>{{title}}</h1>
{{#has_notice}}<p class="notice{{#notice_is_error}} error{{/notice_is_error}}" role="status">{{notice}}</p>{{/has_notice}}
{{content}}
</main>
</body>
</html>
)");
    return page;
}

// A decision on one item: the fields the service needs to take it, and, for a rejection or a
// hiding, the reason chosen from the list or written.
const Template &decisionTemplate()
{
    // The reason list has no blank entry, so a browser submits a reason_choice even when the
    // reviewer writes a reason_text: the two can arrive together. A form without the with_reason
    // section sends neither field.
    static const Template form(R"(<form method="post" action="/decide" class="decision">
<input type="hidden" name="csrf" value="{{csrf}}"><input type="hidden" name="kind" value="{{kind}}"><input type="hidden" name="id" value="{{id}}"><input type="hidden" name="action" value="{{action}}"><input type="hidden" name="seen" value="{{seen}}"><input type="hidden" name="back" value="{{back}}">
{{#with_reason}}<label>دلیل <select name="reason_choice">{{#reasons}}<option value="{{index}}">{{text}}</option>{{/reasons}}</select></label>
<label>یا دلیل دیگر <input type="text" name="reason_text" maxlength="300"></label>{{/with_reason}}
<button type="submit" class="{{style}}">{{label}}</button>
</form>
)");
    return form;
}

const Template &storyTemplate()
{
    // Text written by families sits in bdi elements, so a Latin title or alias does not reorder
    // the Persian around it. The body's tags touch the placeholder on purpose: the text class
    // preserves white space, and a line break added there would be displayed.
    static const Template story(R"(<article class="item">
<h2><bdi>{{title}}</bdi></h2>
<p class="meta">شماره {{number}} · نوشته <bdi>{{alias}}</bdi> · {{topic}}</p>
<p class="text"><bdi>{{body}}</bdi></p>
<div class="actions">{{forms}}</div>
</article>
)");
    return story;
}

const Template &storiesTemplate()
{
    // Each story arrives already rendered under the name html; the caret section holds the
    // sentence for an empty pending list.
    static const Template page(R"({{^pending}}<p class="empty">تجربه‌ای در انتظار بررسی نیست.</p>{{/pending}}
{{#pending}}{{html}}{{/pending}}
{{#hidden}}<h2 class="section">تجربه‌های پنهان‌شده</h2>{{/hidden}}
{{#hidden}}{{html}}{{/hidden}}
)");
    return page;
}

const Template &reportsTemplate()
{
    // Every report shows the title and text kept with it, folded under a summary, so the reviewer
    // can read what the family saw when reporting. The time is marked left to right to keep date
    // and hour in order within the Persian line.
    static const Template page(R"({{^items}}<p class="empty">گزارشی در انتظار بررسی نیست.</p>{{/items}}
{{#items}}<article class="item">
<h2>{{kind}} شماره {{number}} · <bdi>{{title}}</bdi></h2>
<p class="meta">وضعیت کنونی: {{state}} · {{count}} گزارش</p>
<ul class="reports">{{#reports}}<li><strong>{{category}}</strong> · <span dir="ltr">{{at}}</span>{{#has_comment}}<p class="comment"><bdi>{{comment}}</bdi></p>{{/has_comment}}
<details><summary>متن هنگام گزارش</summary><p class="text"><bdi>{{kept_title}}</bdi></p><p class="text"><bdi>{{kept_text}}</bdi></p></details></li>{{/reports}}</ul>
<div class="actions">{{forms}}</div>
</article>
{{/items}}
)");
    return page;
}

const Template &listingsTemplate()
{
    // The search is a GET form, so the filter travels in the page's address and can be reloaded.
    // The first option has an empty value and stands for all cities.
    static const Template page(R"(<form method="get" action="/listings" class="search">
<label>شهر <select name="city"><option value="">همه شهرها</option>{{#cities}}<option value="{{id}}"{{#selected}} selected{{/selected}}>{{name}}</option>{{/cities}}</select></label>
<label>متن <input type="search" name="q" value="{{text}}" maxlength="100"></label>
<button type="submit">جستجو</button>
</form>
{{^listings}}<p class="empty">آگهی‌ای پیدا نشد.</p>{{/listings}}
{{#listings}}<article class="item">
<h2><bdi>{{title}}</bdi></h2>
<p class="meta">شماره {{number}} · {{city}} · {{state}}{{#has_reason}} · دلیل: <bdi>{{reason}}</bdi>{{/has_reason}}</p>
<p class="text"><bdi>{{description}}</bdi></p>
<p class="meta">راه ارتباطی: <bdi>{{contact}}</bdi></p>
<div class="actions">{{forms}}</div>
</article>
{{/listings}}
)");
    return page;
}

const Template &logTemplate()
{
    // Here entries is a flag and rows is the list: a list in the outer section would repeat the
    // whole table, with its heading, for each decision.
    static const Template page(R"({{^entries}}<p class="empty">هنوز تصمیمی ثبت نشده است.</p>{{/entries}}
{{#entries}}<table class="log">
<thead><tr><th>زمان</th><th>چه کسی</th><th>چه کرد</th><th>چرا</th></tr></thead>
<tbody>{{#rows}}<tr><td><span dir="ltr">{{at}}</span></td><td><bdi>{{who}}</bdi></td><td>{{action}} {{kind}} شماره {{number}} · <bdi>{{title}}</bdi></td><td><bdi>{{reason}}</bdi></td></tr>
{{/rows}}</tbody>
</table>{{/entries}}
)");
    return page;
}

const Template &signInTemplate()
{
    static const Template form(R"(<form method="post" action="/sign-in" class="sign-in">
<input type="hidden" name="csrf" value="{{csrf}}">
{{#has_error}}<p class="notice error" role="alert">{{error}}</p>{{/has_error}}
<label>نام <input type="text" name="name" autocomplete="username" required maxlength="40" dir="ltr"></label>
<label>رمز عبور <input type="password" name="password" autocomplete="current-password" required dir="ltr"></label>
<button type="submit">ورود</button>
</form>
)");
    return form;
}

const Template &messageTemplate()
{
    // The link is the way back into the console, because this page is rendered without the
    // navigation.
    static const Template message(R"(<p class="notice error">{{sentence}}</p>
<p><a href="/stories">بازگشت به بررسی</a></p>
)");
    return message;
}

// For display only. The hidden id field of a form is set from the plain number, so it does not get
// Persian digits.
std::string numberLabel(Id id)
{
    return toPersianDigits(std::to_string(id));
}

// Gives both the heading of a section's page and its label in the navigation, which keeps the two
// the same.
std::string titleOf(Section section)
{
    switch (section) {
    case Section::Stories: return "تجربه‌های در انتظار بررسی";
    case Section::Reports: return "گزارش‌ها";
    case Section::Listings: return "آگهی‌ها";
    case Section::Log: return "دفتر تصمیم‌ها";
    }
    return {};
}

// The array fixes the order of the navigation. A new section needs an entry here as well as a case
// in titleOf and in backOf, or it has no link.
List sectionLinks(Section current)
{
    const std::pair<Section, const char *> sections[] = {
        {Section::Stories, "/stories"}, {Section::Reports, "/reports"}, {Section::Listings, "/listings"}, {Section::Log, "/log"}};
    List links;
    for (const auto &[section, href] : sections)
        links.push_back(TemplateData().set("href", href).set("label", titleOf(section)).set("current", section == current));
    return links;
}

// A null frame means a page outside the signed-in console, such as the sign-in form. The content
// must already be rendered Html, as it is placed in the page as a finished piece.
std::string document(const std::string &title, const Frame *frame, Html content)
{
    TemplateData data;
    data.set("title", title).set("content", std::move(content)).set("signed_in", frame != nullptr);
    // Every name is set even without a frame, to false, blank or an empty list, so the frame is
    // never read through a null pointer and the template has a value for each placeholder.
    data.set("has_notice", frame && frame->notice.has_value()).set("notice", frame ? frame->notice.value_or("") : "");
    data.set("notice_is_error", frame && frame->noticeIsError);
    data.set("reviewer", frame ? frame->reviewer : "").set("csrf", frame ? frame->csrf : "");
    data.set("sections", frame ? sectionLinks(frame->section) : List());
    return documentTemplate().render(data).text();
}

std::string document(const Frame &frame, Html content)
{
    return document(titleOf(frame.section), &frame, std::move(content));
}

// A short name for the section a form was shown in, not a path: the form sends "reports", not
// "/reports". The results are literals, so the pointer stays valid.
const char *backOf(Section section)
{
    switch (section) {
    case Section::Stories: return "stories";
    case Section::Reports: return "reports";
    case Section::Listings: return "listings";
    case Section::Log: return "log";
    }
    return "stories";
}

// The forms of one item's actions, side by side.
class DecisionForms {
public:
    // Keeps a reference to the frame, so the object must not outlive it; the page functions use it
    // as a local while building one item. The seen value is copied into every form added.
    DecisionForms(const Frame &frame, ItemKind kind, Id id, std::string seen)
        : _frame(frame), _kind(kind), _id(id), _seen(std::move(seen))
    {
    }

    // Appends one complete form and returns the object, so calls can be chained; the buttons
    // appear in the order of the calls. An empty style leaves the button with the accent colour of
    // the style sheet.
    DecisionForms &add(DecisionAction action, bool withReason, const char *style = "")
    {
        List reasons;
        // The list is filled for every action, but the template shows it only when with_reason is
        // set. The index is the entry's position in standardReasons, starting at 0.
        for (std::size_t i = 0; i < standardReasons().size(); ++i)
            reasons.push_back(TemplateData()
                                  .set("index", static_cast<std::int64_t>(i))
                                  .set("text", standardReasons()[i]));
        TemplateData data;
        // These hidden fields are all that identifies the decision in the request, and each form
        // has its own copy since a browser submits only the form whose button was pressed.
        data.set("csrf", _frame.csrf).set("kind", std::string(kindName(_kind))).set("id", _id);
        data.set("action", std::string(actionName(action))).set("seen", _seen).set("back", backOf(_frame.section));
        data.set("with_reason", withReason).set("reasons", std::move(reasons));
        data.set("label", actionLabel(action)).set("style", style);
        _html.append(decisionTemplate().render(data));
        return *this;
    }

    const Html &html() const { return _html; }

private:
    const Frame &_frame;
    ItemKind _kind;
    Id _id;
    std::string _seen;
    Html _html;
};

// The pending flag decides both the forms and the state they report as seen; the story is not
// asked for its state. Callers must therefore pass lists already separated into pending and
// hidden.
Html storyItem(const Frame &frame, const Story &story, bool pending)
{
    DecisionForms forms(frame, ItemKind::Story, story.id, std::string(pending ? states::kPending : states::kHidden));
    // Approving and showing again need no explanation, so their forms omit the reason fields; a
    // rejection has them.
    if (pending)
        forms.add(DecisionAction::Approve, false).add(DecisionAction::Reject, true, "danger");
    else
        forms.add(DecisionAction::Show, false);
    TemplateData data;
    data.set("title", story.title).set("number", numberLabel(story.id)).set("alias", story.authorAlias);
    data.set("topic", topicLabel(story.topic)).set("body", story.body).set("forms", forms.html());
    return storyTemplate().render(data);
}

// Keeps the order of the stories and gives an empty list for none, which the page's template
// relies on to show its empty sentence.
List storyItems(const Frame &frame, const std::vector<Story> &stories, bool pending)
{
    List items;
    for (const Story &story : stories)
        items.push_back(TemplateData().set("html", storyItem(frame, story, pending)));
    return items;
}

} // namespace

// There is no frame before signing in, so the csrf value comes as a parameter and goes into the
// form itself. Without an error the flag is false and the alert paragraph is left out.
std::string signInPage(const std::string &csrf, const std::optional<std::string> &error)
{
    TemplateData data;
    data.set("csrf", csrf).set("has_error", error.has_value()).set("error", error.value_or(""));
    return document("ورود", nullptr, signInTemplate().render(data));
}

// Both lists go through the same rendering; the last argument picks which forms a story gets.
std::string storiesPage(const Frame &frame, const std::vector<Story> &pending, const std::vector<Story> &hidden)
{
    TemplateData data;
    data.set("pending", storyItems(frame, pending, true)).set("hidden", storyItems(frame, hidden, false));
    return document(frame, storiesTemplate().render(data));
}

std::string reportsPage(const Frame &frame, const std::vector<ReportedItem> &items)
{
    List list;
    for (const ReportedItem &item : items) {
        List reports;
        for (const ItemReport &report : item.reports)
            reports.push_back(TemplateData()
                                  .set("category", categoryLabel(report.category))
                                  .set("at", timeLabel(report.at))
                                  .set("has_comment", !report.comment.empty())
                                  .set("comment", report.comment)
                                  .set("kept_title", report.keptTitle)
                                  .set("kept_text", report.keptText));
        // Reports are decided on together: the form says so rather than naming a state.
        DecisionForms forms(frame, item.kind, item.id, "reports");
        // Both forms settle the item, not a single report: one hides it with a reason, the other
        // dismisses the reports.
        forms.add(DecisionAction::Hide, true, "danger").add(DecisionAction::Dismiss, false);
        // The heading uses the title kept with the last report in the list. The check for an empty
        // list comes first because back() on an empty vector is undefined.
        list.push_back(TemplateData()
                           .set("kind", kindLabel(item.kind))
                           .set("number", numberLabel(item.id))
                           .set("title", item.reports.empty() ? std::string() : item.reports.back().keptTitle)
                           .set("state", stateLabel(item.state))
                           .set("count", toPersianDigits(std::to_string(item.reports.size())))
                           .set("reports", std::move(reports))
                           .set("forms", forms.html()));
    }
    return document(frame, reportsTemplate().render(TemplateData().set("items", std::move(list))));
}

std::string listingsPage(const Frame &frame, const std::vector<City> &cities, const ListingFilter &filter,
                         const std::vector<ListingRecord> &listings)
{
    List cityOptions;
    // Searches the list for each listing and returns a copy of the name. A city that is not in the
    // list is shown as its number, so the line is never blank.
    const auto cityName = [&cities](Id id) {
        for (const City &city : cities) {
            if (city.id == id)
                return city.name;
        }
        return std::to_string(id);
    };
    // Marks the filtered city so the form shows the search that produced the list. If none
    // matches, the browser falls back to the first option, all cities.
    for (const City &city : cities)
        cityOptions.push_back(
            TemplateData().set("id", city.id).set("name", city.name).set("selected", filter.cityId == city.id));
    List list;
    for (const ListingRecord &listing : listings) {
        // Sends the listing's own state as seen, unlike stories, where the state follows from the
        // list they are in.
        DecisionForms forms(frame, ItemKind::Listing, listing.item.id, listing.state);
        // Hiding a published listing asks for a reason; showing one again does not.
        if (listing.state == states::kPublished)
            forms.add(DecisionAction::Hide, true, "danger");
        else
            forms.add(DecisionAction::Show, false);
        list.push_back(TemplateData()
                           .set("title", listing.item.title)
                           .set("number", numberLabel(listing.item.id))
                           .set("city", cityName(listing.item.cityId))
                           .set("state", stateLabel(listing.state))
                           .set("has_reason", listing.reason.has_value())
                           .set("reason", listing.reason.value_or(""))
                           .set("description", listing.item.description)
                           .set("contact", listing.item.contact)
                           .set("forms", forms.html()));
    }
    TemplateData data;
    data.set("cities", std::move(cityOptions)).set("text", filter.text).set("listings", std::move(list));
    return document(frame, listingsTemplate().render(data));
}

// One row per entry, in the order given. The log page has no decision forms, so the frame serves
// only the layout.
std::string logPage(const Frame &frame, const std::vector<LogEntry> &entries)
{
    List rows;
    for (const LogEntry &entry : entries)
        rows.push_back(TemplateData()
                           .set("at", timeLabel(entry.at))
                           .set("who", actorLabel(entry.actor))
                           .set("action", actionLabel(entry.action))
                           .set("kind", kindLabel(entry.kind))
                           .set("number", numberLabel(entry.itemId))
                           .set("title", entry.itemTitle)
                           .set("reason", entry.reason));
    TemplateData data;
    // The order of the two calls matters: the flag must be read before the rows are moved away, as
    // a moved-from list no longer tells whether there were entries.
    data.set("entries", !rows.empty()).set("rows", std::move(rows));
    return document(frame, logTemplate().render(data));
}

// Passes no frame, so the page can be shown whether or not anyone is signed in; the title serves
// as both browser title and heading.
std::string messagePage(const std::string &title, const std::string &sentence)
{
    return document(title, nullptr, messageTemplate().render(TemplateData().set("sentence", sentence)));
}

} // namespace nestara::server::console
