/*
 * Turns stored keys, enum values and times into the Persian text the console shows. String keys go
 * through one lookup that falls back to the key itself, so an unlisted state, category or topic
 * still appears on the page. Actions and actors are chosen by switches on their enums. A standard
 * reason exists for just those actions whose forms ask the reviewer for none.
 */
#include "server/console/console_labels.h"

#include "server/domain/persian_text.h"

#include <array>
#include <ctime>
#include <utility>

namespace nestara::server::console {

namespace {

using Labels = std::initializer_list<std::pair<std::string_view, const char *>>;

// Returns a string of its own on both paths, since the table is a temporary that ends with the
// caller's expression.
std::string labelOf(std::string_view key, Labels labels)
{
    for (const auto &[known, label] : labels) {
        if (known == key)
            return label;
    }
    return std::string(key);
}

} // namespace

std::string stateLabel(std::string_view state)
{
    return labelOf(state, {{states::kPending, "در انتظار بررسی"},
                           {states::kApproved, "منتشر شده"},
                           {states::kRejected, "رد شده"},
                           {states::kHidden, "پنهان شده"},
                           {states::kPublished, "منتشر شده"},
                           {states::kRemoved, "حذف‌شده به دست خانواده"}});
}

std::string categoryLabel(std::string_view category)
{
    return labelOf(category, {{"spam", "هرزنامه یا تبلیغ"},
                              {"scam", "کلاهبرداری"},
                              {"offensive", "توهین‌آمیز"},
                              {"private_information", "اطلاعات خصوصی"},
                              {"other", "دیگر"}});
}

std::string topicLabel(std::string_view topic)
{
    return labelOf(topic, {{"economy", "مدیریت اقتصادی"},
                           {"work_balance", "تعادل کار و خانواده"},
                           {"worries", "کنار آمدن با نگرانی‌ها"},
                           {"housing", "مسکن"},
                           {"education", "درس و خانواده"}});
}

std::string actionLabel(DecisionAction action)
{
    switch (action) {
    case DecisionAction::Approve: return "انتشار";
    case DecisionAction::Reject: return "رد";
    case DecisionAction::Hide: return "پنهان کردن";
    case DecisionAction::Show: return "نمایش دوباره";
    case DecisionAction::Dismiss: return "رد گزارش‌ها";
    }
    return {};
}

std::string kindLabel(ItemKind kind)
{
    return kind == ItemKind::Story ? "تجربه" : "آگهی";
}

std::string actorLabel(const Actor &actor)
{
    // For decisions caused by reports the name is left out, and the number of families is fixed
    // wording, not a computed count.
    switch (actor.kind) {
    case Actor::Kind::Reviewer: return actor.name;
    case Actor::Kind::Terminal: return "خط فرمان (" + actor.name + ")";
    case Actor::Kind::Reports: return "خودکار: گزارش سه خانواده";
    }
    return actor.name;
}

// The decision form sends an entry's position, not its sentence: index 2 is the third one.
// Inserting or reordering entries changes what a position in an already rendered form means.
const std::vector<std::string> &standardReasons()
{
    static const std::vector<std::string> reasons = {
        "تبلیغ یا هرزنامه است.",
        "نشانه‌های کلاهبرداری دارد.",
        "توهین‌آمیز است.",
        "اطلاعات خصوصی دیگران را آشکار می‌کند.",
        "با موضوع نستارا ارتباطی ندارد.",
    };
    return reasons;
}

std::string standardReasonFor(DecisionAction action)
{
    switch (action) {
    case DecisionAction::Approve: return "با قواعد انتشار تجربه‌ها سازگار است.";
    case DecisionAction::Show: return "بررسی شد و دوباره نمایش داده می‌شود.";
    case DecisionAction::Dismiss: return "گزارش‌ها بررسی شد و وارد نبود.";
    case DecisionAction::Reject:
    case DecisionAction::Hide: break;
    }
    // Rejecting and hiding end here with an empty text, as their forms carry a reason from the
    // reviewer.
    return {};
}

std::string timeLabel(std::int64_t unixSeconds)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    std::array<char, 32> text{};
    // With a four-digit year the format yields 16 characters, well within the 32; 0 seconds gives
    // 1970-01-01 00:00 before the digits are converted.
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", &parts);
    return toPersianDigits(std::string(text.data(), length)) + " UTC";
}

} // namespace nestara::server::console
