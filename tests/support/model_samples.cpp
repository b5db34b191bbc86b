/*
 * Builds each sample afresh and returns it by value, so a test can change its copy without
 * disturbing another. Small samples are parsed from literals, and the larger ones, such as plan()
 * and journeyStage(), are put together by calling the small ones. A field changed in benefit() or
 * article() therefore changes in every sample that embeds it. There is no shared state and no
 * order of calls to keep.
 */
#include "tests/support/model_samples.h"

namespace nestara::test::samples {


Json profile()
{
    // The parents' employments differ, so a decoder that swaps the two fields gives itself away.
    return Json::parse(R"({"city_id": 2, "marital_status": "married", "stage": "pregnancy", "children_count": 1,
        "monthly_income": 25000000, "housing_status": "rent", "monthly_housing_cost": 8000000,
        "father_employment": "employed", "mother_employment": "student", "has_insurance": false})");
}

Json city(int id, const char *name)
{
    // Province and coordinates are the same for every call: two cities made here differ in id and
    // name alone.
    Json c = Json::parse(R"({"id": 0, "name": "", "province": "تهران", "lat": 35.6892, "lng": 51.389})");
    c["id"] = id;
    c["name"] = name;
    return c;
}

Json serviceCenter()
{
    return Json::parse(R"({"id": 7, "category": "health", "name": "درمانگاه مهر", "address": "خیابان آزادی",
        "phone": "021-1234", "lat": 35.7, "lng": 51.4, "description": "شبانه‌روزی", "price_level": 2,
        "rating": 4.5, "verified": true, "distance_km": 1.25})");
}

Json benefit()
{
    // Pays nothing monthly and 300000000 once, so the two values cannot be mistaken for each
    // other.
    return Json::parse(R"({"id": 3, "title": "وام ازدواج", "kind": "loan", "organization": "بانک مرکزی",
        "description": "وام قرض‌الحسنه", "how_to_apply": "", "link": "https://example.org/loan",
        "monthly_value": 0, "one_time_value": 300000000})");
}

Json marketItem()
{
    return Json::parse(R"({"id": 11, "city_id": 1, "title": "کالسکه", "description": "تمیز", "category": "stroller",
        "condition": "good", "mode": "sell", "price": 4500000, "contact": "0912"})");
}

Json story()
{
    return Json::parse(R"({"id": 42, "author_alias": "مادر آرین", "topic": "housing", "title": "خانه کوچک",
        "body": "متن", "children_count": 2, "likes": 9})");
}

Json ownStory()
{
    // Starts from story(), so both views share the id 42 and the text and differ only in the
    // author's two fields.
    Json s = story();
    s["state"] = "rejected";
    s["reason"] = "نام یک همسایه در متن آمده است.";
    return s;
}

Json ownListing()
{
    Json l = marketItem();
    l["state"] = "published";
    // An explicit null: the key is there without a value, whereas marketItem() has no such key.
    l["reason"] = nullptr;
    return l;
}

Json article()
{
    return Json::parse(R"({"id": 5, "section": "finance", "stage": "birth", "title": "بودجه", "summary": "خلاصه",
        "body": "متن کامل", "read_minutes": 6})");
}

Json clubOffer()
{
    return Json::parse(R"({"id": 8, "partner": "فروشگاه", "category": "clothing", "title": "تخفیف",
        "description": "جزئیات", "discount_percent": 20, "min_children": 2})");
}

Json barrierOption()
{
    return Json::parse(R"({"key": "housing", "title": "مسکن"})");
}

Json actionStep()
{
    return Json::parse(R"({"title": "ثبت نام", "detail": "در سامانه", "target": "/benefits?eligible=1"})");
}

Json plan()
{
    Json p = Json::object();
    p["request_id"] = 42;
    // The same fields and values as barrierOption(), written out here.
    p["barriers"] = Json::array({Json{{"key", "housing"}, {"title", "مسکن"}}});
    p["benefits"] = Json::array({benefit()});
    p["services"] = Json::array({serviceCenter()});
    p["offers"] = Json::array({clubOffer()});
    p["stories"] = Json::array({story()});
    p["articles"] = Json::array({article()});
    // The first action has a target and the second lacks the key, so a decoder meets both forms.
    p["actions"] = Json::array({actionStep(), Json{{"title", "بعدی"}, {"detail", "جزئیات"}}});
    p["disclaimer"] = "این برنامه جایگزین مشاوره نیست.";
    return p;
}

Json userRecord()
{
    // The phone is a string because a number could not keep its leading 0.
    return Json::parse(R"({"id": 3, "phone": "09120000001", "name": "مریم", "gender": "female"})");
}

Json calculationResult()
{
    // The .5 endings put fractions among whole amounts, so decoding meets both kinds of number.
    // The lines are not a breakdown of the gross cost: they add up to 5250000.5, not 9500000.
    Json r = Json::parse(R"({"gross_monthly_cost": 9500000, "support_monthly_value": 1500000, "net_monthly_cost": 8000000.5,
        "share_of_income_percent": 26.7, "lines": [{"title": "خوراک", "monthly": 4000000}, {"title": "درمان", "monthly": 1250000.5}],
        "one_time_costs": 30000000, "one_time_support": 12000000.5, "tips": ["پس‌انداز", "بیمه"]})");
    r["benefits"] = Json::array({benefit()});
    return r;
}

Json calculationResultWith(std::int64_t gross, std::int64_t support)
{
    Json r = Json::object();
    r["gross_monthly_cost"] = gross;
    r["support_monthly_value"] = support;
    // Gross 9000000 with support 1500000 gives 7500000; support above gross gives a negative net,
    // as nothing clamps it. The other figures below stay fixed whatever the arguments.
    r["net_monthly_cost"] = gross - support;
    r["share_of_income_percent"] = 12.5;
    r["lines"] = Json::array({Json{{"title", "پوشک و شیر"}, {"monthly", 2500000}}});
    r["one_time_costs"] = 15000000;
    r["one_time_support"] = 0;
    r["tips"] = Json::array({"از وام ودیعه استفاده کنید."});
    r["benefits"] = Json::array({benefit()});
    return r;
}

Json journey()
{
    // The first order is the number 1 and the second a string with the Persian digit for 2, so
    // both forms reach the decoder. "current" repeats the key of the second stage.
    return Json::parse(R"({"stages": [
        {"key": "decision", "order": 1, "title": "تصمیم", "description": "آمادگی برای فرزند"},
        {"key": "birth", "order": "۲", "title": "تولد", "description": "روزهای نخست"}], "current": "birth"})");
}

Json journeyStage()
{
    // Title and description match the "birth" stage of journey(), but there is no key or order
    // here.
    Json s = Json::parse(R"({"title": "تولد", "description": "روزهای نخست", "checklist": ["شناسنامه", "واکسن"]})");
    s["articles"] = Json::array({article()});
    s["services"] = Json::array({serviceCenter()});
    s["benefits"] = Json::array({benefit()});
    return s;
}

Json clubCard()
{
    // member_id is a number while verify_code is a string of digits, so the two need different
    // decoding.
    return Json::parse(R"({"name": "خانواده احمدی", "children_count": 2, "level": "silver", "member_id": 100042,
        "verify_code": "7315"})");
}

} // namespace nestara::test::samples
