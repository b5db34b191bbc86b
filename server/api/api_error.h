/*
 * Pairs an HTTP status with the sentence shown to the user, so that code deep inside a request can
 * refuse it by throwing. The sentences are kept together under `messages` as plain UTF-8
 * constants, and the code that throws chooses the status to go with one. Some are fragments or
 * state a rule in words, so they must change together with the code that uses them.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace nestara::server {

// A refusal with an HTTP status and a Persian sentence for the user (sent as "detail").
class ApiError : public std::runtime_error {
public:
    // The base class is initialised first and copies `detail`; only then is the string moved into
    // `_detail`. what() and detail() therefore hold the same text.
    ApiError(int status, std::string detail) : std::runtime_error(detail), _status(status), _detail(std::move(detail)) {}

    int status() const { return _status; }
    // The reference is valid only as long as the exception object, so copy the text to keep it
    // past the catch block.
    const std::string &detail() const { return _detail; }

private:
    int _status;
    std::string _detail;
};

namespace messages {
inline constexpr const char *kSignInAgain = "لطفاً دوباره وارد شوید.";
inline constexpr const char *kNotFound = "مسیر درخواست‌شده پیدا نشد.";
// For a path that exists but does not take this method; kNotFound is for a path that does not
// exist.
inline constexpr const char *kMethodNotAllowed = "این نوع درخواست برای این مسیر پشتیبانی نمی‌شود.";
inline constexpr const char *kTooLarge = "حجم درخواست بیش از حد مجاز است.";
inline constexpr const char *kBodyOfUnknownSize = "حجم بدنه درخواست باید از پیش معلوم باشد (بدون chunked).";
inline constexpr const char *kEncodedBody = "بدنه فشرده‌شده پذیرفته نمی‌شود.";
// Names the expected content type, application/json. A body that fails to parse has its own
// sentence, kMalformedJson.
inline constexpr const char *kNotJson = "بدنه درخواست باید JSON باشد (application/json).";
inline constexpr const char *kDuplicateKey = "بدنه درخواست کلید تکراری دارد.";
inline constexpr const char *kBadHost = "درخواست باید دقیقاً یک سرآیند Host داشته باشد.";
inline constexpr const char *kInvalidText = "درخواست نویسه‌های نامعتبر دارد.";
inline constexpr const char *kTooManySignIns = "تلاش‌های ورود بیش از حد بوده است. کمی بعد دوباره تلاش کنید.";
inline constexpr const char *kCodeTooSoon = "برای دریافت کد تازه کمی صبر کنید.";
inline constexpr const char *kCodeNotSent = "ارسال پیامک ممکن نشد. چند دقیقه بعد دوباره تلاش کنید.";
// Followed by the tries left in Persian digits and kWrongCodeTriesLeft.
inline constexpr const char *kWrongCode = "کد وارد‌شده درست نیست. ";
// Starts with a space, as kWrongCode ends with one, so the digits go in bare: kWrongCode + "۲" +
// this reads as one sentence with two tries left.
inline constexpr const char *kWrongCodeTriesLeft = " بار دیگر می‌توانید امتحان کنید.";
inline constexpr const char *kDeadCode = "کد وارد‌شده درست نیست و دیگر پذیرفته نمی‌شود. کد تازه‌ای بخواهید.";
// One sentence for both cases, no code for this number or an expired one, so the reply does not
// tell which it was.
inline constexpr const char *kNoValidCode = "کد معتبری برای این شماره نیست یا زمانش گذشته است. کد تازه‌ای بخواهید.";
// Speaks of the phone number's failures, not those of one code, and so does not suggest asking for
// a new code as kDeadCode does.
inline constexpr const char *kTooManyCodeFailures = "تلاش‌های ناموفق این شماره بیش از حد بوده است. بعداً دوباره تلاش کنید.";
inline constexpr const char *kBadRequest = "درخواست نامعتبر است.";
inline constexpr const char *kMalformedJson = "بدنه درخواست JSON معتبری نیست.";
// For valid JSON of another kind, such as an array or a bare number.
inline constexpr const char *kNotAnObject = "بدنه درخواست باید یک شیء JSON باشد.";
inline constexpr const char *kInternal = "خطایی در سرور رخ داد. دوباره تلاش کنید.";
// Spells out the rule: 11 digits starting with 09. Keep it in step with the check that reports it.
inline constexpr const char *kInvalidPhone = "شماره موبایل باید با ۰۹ شروع شود و ۱۱ رقم باشد.";
// readProfile() sends this with 422 when the id is a valid number but the store has no such city.
inline constexpr const char *kUnknownCity = "شهر انتخاب‌شده وجود ندارد.";
inline constexpr const char *kUrlTooLong = "نشانی درخواست بیش از حد طولانی است.";
inline constexpr const char *kHeadTooLarge = "سرآیندهای درخواست بیش از حد بزرگ است.";
inline constexpr const char *kBusy = "سرور اکنون بیش از حد شلوغ است. کمی بعد دوباره تلاش کنید.";
inline constexpr const char *kNoSpace = "فضای ذخیره‌سازی سرور پر است. کمی بعد دوباره تلاش کنید.";
inline constexpr const char *kUnavailable = "سرویس موقتاً در دسترس نیست. کمی بعد دوباره تلاش کنید.";
// A family's quotas, one sentence each.
inline constexpr const char *kTooManyActiveListings = "آگهی‌های فعال شما به سقف مجاز رسیده است. بعداً دوباره تلاش کنید.";
inline constexpr const char *kTooManyListingsToday = "امروز بیش از حد مجاز آگهی ثبت کرده‌اید. بعداً دوباره تلاش کنید.";
// This limit ends when the waiting stories are reviewed, whereas kTooManyStoriesToday counts what
// was sent in a day.
inline constexpr const char *kTooManyPendingStories = "چند تجربه شما هنوز در انتظار بررسی است. پس از بررسی آن‌ها دوباره تلاش کنید.";
inline constexpr const char *kTooManyStoriesToday = "امروز بیش از حد مجاز تجربه فرستاده‌اید. بعداً دوباره تلاش کنید.";
inline constexpr const char *kTooManyPlans = "درخواست‌های برنامه شما بیش از حد مجاز بوده است. کمی بعد دوباره تلاش کنید.";
inline constexpr const char *kTooManyLikes = "پسندهای شما بیش از حد مجاز بوده است. کمی بعد دوباره تلاش کنید.";
inline constexpr const char *kTooMuchFeedback = "بازخوردهای این برنامه بیش از حد مجاز بوده است. بعداً دوباره تلاش کنید.";
} // namespace messages

} // namespace nestara::server
