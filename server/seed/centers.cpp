/*
 * Makes up service centres for six cities from two fixed tables, one of neighbourhoods and one of
 * kinds of centre. centers() gives each listed city that it finds in its argument one centre of
 * each kind, and draws house number, phone, position and rating from a Scatter. The generator
 * starts from the same state in each call and is drawn from in a set order, so the same cities
 * give the same list.
 */
#include "server/seed/seed_catalogue.h"

#include "server/domain/persian_text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace nestara::server::seed {

namespace {

// Neighbourhoods of a city with a street in each, and its telephone area code.
struct CityDistricts {
    Id cityId;
    const char *areaCode;
    std::array<const char *, 8> areas;
    // streets[i] belongs to areas[i], since one index picks both for an address. Each entry must
    // be filled: a missing one would be a null pointer, which std::string cannot append.
    std::array<const char *, 8> streets;
};

// One kind of centre: a name before the neighbourhood, what it offers, its cost level and its
// usual standing.
struct CenterKind {
    const char *category;
    const char *namePrefix;
    const char *description;
    int priceLevel;
    double baseRating;
    bool verified;
};

const std::array<CityDistricts, 6> kDistricts = {{
    {1, "021",
     {"ونک", "سعادت‌آباد", "تجریش", "نارمک", "یوسف‌آباد", "پونک", "شهرک غرب", "تهرانپارس"},
     {"خیابان ملاصدرا", "بلوار پاکنژاد", "خیابان شهید باهنر", "خیابان گلبرگ", "خیابان ابن‌سینا", "بلوار میرزا بابایی",
      "بلوار فرحزادی", "خیابان جشنواره"}},
    {2, "051",
     {"احمدآباد", "سجاد", "وکیل‌آباد", "هاشمیه", "کوهسنگی", "قاسم‌آباد", "الهیه", "طبرسی"},
     {"خیابان قائم", "بلوار جمهوری اسلامی", "بلوار وکیل‌آباد", "بلوار هاشمیه", "خیابان کوهسنگی", "بلوار شریعتی",
      "بلوار الهیه", "خیابان طبرسی"}},
    {3, "031",
     {"چهارباغ", "نظر", "هشت‌بهشت", "شیخ صدوق", "آپادانا", "جلفا", "مرداویج", "بزرگمهر"},
     {"خیابان چهارباغ عباسی", "خیابان نظر شرقی", "خیابان هشت‌بهشت غربی", "خیابان شیخ صدوق شمالی", "خیابان آپادانا دوم",
      "خیابان حکیم نظامی", "خیابان مرداویج", "خیابان بزرگمهر"}},
    {4, "071",
     {"زند", "چمران", "ملاصدرا", "معالی‌آباد", "قصرالدشت", "ارم", "عفیف‌آباد", "پاسداران"},
     {"خیابان زند", "بلوار چمران", "خیابان ملاصدرا", "بلوار معالی‌آباد", "خیابان قصرالدشت", "خیابان ارم",
      "خیابان عفیف‌آباد", "بلوار پاسداران"}},
    {5, "041",
     {"ولیعصر", "آبرسان", "رشدیه", "باغمیشه", "ائل‌گلی", "منصور", "شهناز", "کوی فرهنگیان"},
     {"خیابان فروغی", "خیابان آزادی", "بلوار رشدیه", "بلوار باغمیشه", "بلوار ائل‌گلی", "خیابان منصور",
      "خیابان شهناز", "بلوار فرهنگیان"}},
    {6, "026",
     {"عظیمیه", "گوهردشت", "مهرشهر", "جهانشهر", "باغستان", "طالقانی", "رجایی‌شهر", "حصارک"},
     {"میدان مهران", "بلوار موذن", "بلوار ارم", "بلوار جمهوری", "بلوار امام رضا", "خیابان طالقانی شمالی",
      "بلوار ماهان", "بلوار دانشگاه"}},
}};

// The position k in this table decides a centre's neighbourhood, id and draws, so a row put in the
// middle changes the centres after it.
const std::array<CenterKind, 16> kKinds = {{
    {"kindergarten", "مهدکودک شکوفه‌های",
     "مهدکودک دارای مجوز بهزیستی برای کودکان ۶ ماه تا ۶ سال، با مربیان آموزش‌دیده، وعده گرم و برنامه بازی و قصه‌گویی.", 2,
     4.3, true},
    {"kindergarten", "پیش‌دبستانی و مهد رنگین‌کمان",
     "مهد و پیش‌دبستانی با کلاس‌های هنر، زبان و بازی‌های گروهی؛ ساعت کار تا ۱۷ برای والدین شاغل.", 3, 4.5, false},
    {"health", "درمانگاه شبانه‌روزی",
     "ویزیت پزشک عمومی، تزریقات، پانسمان و نوار قلب در تمام ساعات شبانه‌روز؛ طرف قرارداد بیمه‌های پایه.", 1, 4.0, true},
    {"health", "کلینیک تخصصی کودکان",
     "متخصص اطفال، تغذیه کودک و پایش رشد؛ نوبت‌دهی تلفنی و اینترنتی، طرف قرارداد تأمین اجتماعی و بیمه سلامت.", 2, 4.4,
     true},
    {"fertility", "مرکز بهداشت باروری و مادران",
     "مراقبت‌های پیش از بارداری و دوران بارداری، مشاوره تغذیه و کلاس‌های آمادگی زایمان؛ خدمات پایه رایگان است.", 1, 4.2,
     true},
    {"fertility", "کلینیک تخصصی زنان و زایمان",
     "متخصص زنان و زایمان، سونوگرافی و آزمایش‌های دوران بارداری و مشاوره درمان ناباروری.", 3, 4.6, false},
    {"counseling", "مرکز مشاوره خانواده آرامش",
     "مشاوره پیش از ازدواج، زوج‌درمانی و مشاوره فرزندپروری با روان‌شناسان دارای پروانه نظام روان‌شناسی.", 2, 4.5, true},
    {"counseling", "مرکز مشاوره بهزیستی",
     "مشاوره فردی و خانوادگی با تعرفه مصوب بهزیستی؛ مشاوره تلفنی رایگان نیز با شماره ۱۴۸۰ در دسترس است.", 1, 4.1, true},
    {"municipal", "سرای محله",
     "کلاس‌های آموزشی خانواده، کتابخانه کودک، مشاوره حقوقی رایگان و برنامه‌های فرهنگی محله.", 1, 4.2, true},
    {"municipal", "دفتر خدمات الکترونیک شهر",
     "پیگیری پرونده‌های شهرداری، عوارض و پروانه، ثبت درخواست‌های شهری و راهنمایی درباره خدمات محله.", 1, 3.8, true},
    {"bank", "بانک رفاه کارگران، شعبه",
     "پرداخت وام ازدواج و فرزندآوری به معرفی سامانه بانک مرکزی و افتتاح حساب کودک.", 1, 3.9, true},
    {"bank", "بانک مسکن، شعبه",
     "تسهیلات خرید و ساخت مسکن، حساب پس‌انداز مسکن یکم و وام ودیعه مستأجران.", 1, 3.7, true},
    {"recreation", "خانه بازی کودک",
     "فضای بازی سرپوشیده و امن برای کودکان ۱ تا ۸ سال با مربی؛ جشن تولد و کارگاه نقاشی.", 2, 4.4, false},
    {"recreation", "بوستان و شهربازی خانواده",
     "بوستان محله با وسایل بازی کودکان، زمین بازی و مسیر دوچرخه؛ ورود رایگان.", 1, 4.3, true},
    {"education", "کانون پرورش فکری کودکان و نوجوانان",
     "کتابخانه کودک، کارگاه قصه‌گویی، نقاشی و نمایش خلاق برای کودکان و نوجوانان با عضویت ارزان.", 1, 4.6, true},
    {"education", "آموزشگاه فرزندپروری",
     "کارگاه‌های فرزندپروری، آمادگی مدرسه و آموزش مهارت‌های زندگی برای والدین و کودکان.", 2, 4.2, false},
}};

// A fixed sequence, so every fresh database gets the same places.
class Scatter {
public:
    // Returns a number from 0 up to but not including 1. The state wraps modulo 2^64, as unsigned
    // arithmetic does. The shift keeps the top 53 bits, as many as a double holds exactly, and
    // dividing by 2^53 brings them into range.
    double next()
    {
        _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(_state >> 11) / static_cast<double>(1ULL << 53);
    }

private:
    std::uint64_t _state = 20260101;
};

} // namespace

// Each centre takes five draws, in the order number, phone, latitude, longitude, rating; adding,
// dropping or reordering one changes whatever is drawn after it.
std::vector<ServiceCenter> centers(const std::vector<City> &cities)
{
    std::vector<ServiceCenter> result;
    Scatter scatter;
    // Ids run on without gaps: with all six cities present, the third kind of the second city gets
    // 16 + 3 = 19.
    Id nextId = 1;
    for (const CityDistricts &districts : kDistricts) {
        const City *city = nullptr;
        for (const City &candidate : cities) {
            if (candidate.id == districts.cityId)
                city = &candidate;
        }
        // A city absent from the argument uses up neither ids nor draws, so the next one takes the
        // values it would have had.
        if (!city)
            continue;
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            const CenterKind &kind = kKinds[k];
            // Steps of 3 through 8 neighbourhoods visit each one before repeating, so 16 kinds use
            // each twice. For city 1, k = 0, 1, 2, 3 gives 1, 4, 7, 2.
            const std::size_t area = (k * 3 + static_cast<std::size_t>(districts.cityId)) % districts.areas.size();
            ServiceCenter center;
            center.id = nextId++;
            center.cityId = city->id;
            center.category = kind.category;
            center.name = std::string(kind.namePrefix) + " " + districts.areas[area];
            // House numbers run from 10 to 189.
            center.address = std::string(city->name) + "، " + districts.areas[area] + "، " + districts.streets[area]
                + "، پلاک " + toPersianDigits(std::to_string(10 + static_cast<int>(scatter.next() * 180)));
            // The local part has eight digits whatever the draw, from 30000000 to 89999998.
            center.phone = std::string(districts.areaCode) + "-"
                + std::to_string(30000000 + static_cast<int>(scatter.next() * 59999999));
            // Within about 4 km of the city centre.
            center.lat = std::round((city->lat + (scatter.next() - 0.5) * 0.07) * 1e5) / 1e5;
            // The factor is larger than for latitude because a degree of longitude is shorter
            // here: 0.04 degrees is about 3.6 km at 35 degrees north.
            center.lng = std::round((city->lng + (scatter.next() - 0.5) * 0.08) * 1e5) / 1e5;
            center.description = kind.description;
            center.priceLevel = kind.priceLevel;
            // Moves the base by up to 0.3 either way, then rounds to one decimal: 4.3 with a draw
            // of 0.9 gives 4.54, stored as 4.5.
            center.rating = std::round((kind.baseRating + (scatter.next() - 0.5) * 0.6) * 10) / 10;
            center.verified = kind.verified;
            result.push_back(center);
        }
    }
    return result;
}

} // namespace nestara::server::seed
