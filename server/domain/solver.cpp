/*
 * Builds a family's plan by fixed rules from the store's catalogue. The concern is first reduced
 * to barriers, and these yield the service categories, story topics and learning sections that
 * drive the later choices. Benefits, centres, offers, stories and articles are then picked, each
 * under its own cap. The action steps come last because they quote the centres and stories already
 * chosen. When no barrier is recognised, general categories and sections take over.
 */
#include "server/domain/solver.h"

#include "server/domain/center_search.h"
#include "server/domain/eligibility.h"
#include "server/domain/persian_text.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace nestara::server {

namespace {

constexpr std::size_t kMaxBarrierSteps = 3;
constexpr std::size_t kMinSteps = 3;
constexpr std::size_t kMaxSteps = 6;
constexpr std::size_t kMaxBenefits = 6;
constexpr std::size_t kCentersPerCategory = 2;
constexpr std::size_t kMaxCenters = 6;
constexpr std::size_t kMaxOffers = 4;
constexpr std::size_t kMaxStories = 3;
constexpr std::size_t kMaxArticles = 4;

// What the plan falls back on when the concern names no known barrier.
const std::vector<std::string> kGeneralCategories = {"counseling", "health"};
// The first entry matters most: the reading step links to the first section only.
const std::vector<std::string> kGeneralSections = {"marriage", "finance"};

const char *const kDisclaimer =
    "این برنامه بر پایه اطلاعاتی است که وارد کرده‌اید و جای مشاوره تخصصی پزشکی، حقوقی یا مالی را نمی‌گیرد. "
    "شرایط و مبالغ حمایت‌ها را پیش از اقدام از سازمان مربوط بپرسید.";

// Appends the items whose key is not yet in `into`, also dropping duplicates within `from`. The
// limit is the total size of `into`, not the number added, so earlier calls use up room for later
// ones. Each item is compared with all those kept, which is cheap at the small limits used here.
template <typename T, typename Key>
void appendUnique(std::vector<T> &into, const std::vector<T> &from, std::size_t limit, Key key)
{
    for (const T &item : from) {
        if (into.size() >= limit)
            return;
        const bool seen = std::any_of(into.begin(), into.end(), [&](const T &existing) { return key(existing) == key(item); });
        if (!seen)
            into.push_back(item);
    }
}

std::string stageTitle(const std::vector<JourneyStage> &stages, const std::string &key)
{
    for (const JourneyStage &stage : stages) {
        if (stage.key == key)
            return stage.title;
    }
    // An unknown stage shows its key, so the sentence built around the title still has something
    // to name.
    return key;
}

std::string formatKm(double km)
{
    char buffer[32];
    // One decimal is kept: 2.349 becomes "2.3" and then "۲.۳", since toPersianDigits leaves the
    // decimal point alone.
    std::snprintf(buffer, sizeof buffer, "%.1f", km);
    return toPersianDigits(buffer);
}

} // namespace

std::vector<BarrierOption> recogniseBarriers(const std::vector<BarrierOption> &options, const std::string &message,
                                             const std::vector<std::string> &chosenKeys)
{
    std::vector<BarrierOption> result;
    // Looping over the catalogue rather than the chosen keys keeps its order, and adds an option
    // once even when it is both chosen and mentioned.
    for (const BarrierOption &option : options) {
        const bool chosen = std::find(chosenKeys.begin(), chosenKeys.end(), option.key) != chosenKeys.end();
        const bool mentioned = std::any_of(option.keywords.begin(), option.keywords.end(),
                                           [&](const std::string &word) { return containsWordPrefix(message, word); });
        if (chosen || mentioned)
            result.push_back(option);
    }
    return result;
}

Plan Solver::solve(const std::string &message, const std::vector<std::string> &chosenKeys,
                   const std::optional<FamilyProfile> &profile) const
{
    Plan plan;
    plan.barriers = recogniseBarriers(_store.barriers(), message, chosenKeys);
    plan.disclaimer = kDisclaimer;

    // Categories and sections are vectors because the order of first mention matters later; topics
    // are only tested for membership, so a set will do.
    std::vector<std::string> categories;
    std::set<std::string> topics;
    std::vector<std::string> sections;
    for (const BarrierOption &barrier : plan.barriers) {
        for (const std::string &category : barrier.serviceCategories) {
            if (std::find(categories.begin(), categories.end(), category) == categories.end())
                categories.push_back(category);
        }
        topics.insert(barrier.storyTopic);
        if (std::find(sections.begin(), sections.end(), barrier.learnSection) == sections.end())
            sections.push_back(barrier.learnSection);
    }
    // Topics stay empty here on purpose of the story filter below, which then accepts every topic.
    if (plan.barriers.empty()) {
        categories = kGeneralCategories;
        sections = kGeneralSections;
    }

    // Benefits: those the family can claim; without a profile, every benefit on the subject.
    const std::vector<Benefit> allBenefits = _store.benefits();
    const bool judgeEligibility = profile.has_value();
    const auto benefitId = [](const Benefit &b) { return b.id; };
    // The cap is shared by all barriers, so those earlier in the catalogue get their benefits in
    // first. A benefit that serves two barriers appears once.
    for (const BarrierOption &barrier : plan.barriers)
        appendUnique(plan.benefits, selectBenefits(allBenefits, barrier.key, judgeEligibility, profile), kMaxBenefits,
                     benefitId);
    // A plan with no recognised barrier gets at most 3 benefits, chosen without a barrier key,
    // instead of the usual kMaxBenefits.
    if (plan.barriers.empty())
        appendUnique(plan.benefits, selectBenefits(allBenefits, std::nullopt, judgeEligibility, profile), 3, benefitId);

    // Centres: the nearest few of each helpful category in the family's city.
    const std::optional<City> city = familyCity(_store, profile);
    // Without a city there is no point to measure from, so the services stay empty and the step
    // about calling a centre is left out.
    if (city) {
        plan.services = nearestByCategory(_store, *city, categories, kCentersPerCategory);
        // At two centres per category, it takes more than three categories to go over the cap; the
        // surplus is cut from the end.
        if (plan.services.size() > kMaxCenters)
            plan.services.resize(kMaxCenters);
    }

    // Offers the family can use today.
    const std::int64_t children = profile ? profile->childrenCount : 0;
    for (const ClubOffer &offer : _store.clubOffers(city ? std::optional<Id>(city->id) : std::nullopt)) {
        if (plan.offers.size() < kMaxOffers && offer.minChildren <= children)
            plan.offers.push_back(offer);
    }

    // Stories on the same subjects, most helpful first.
    std::vector<Story> stories = _store.approvedStories(std::nullopt);
    // A stable sort keeps the store's order among stories with equal likes, so the same data gives
    // the same plan.
    std::stable_sort(stories.begin(), stories.end(), [](const Story &a, const Story &b) { return a.likes > b.likes; });
    for (const Story &story : stories) {
        if (plan.stories.size() < kMaxStories && (topics.empty() || topics.count(story.topic)))
            plan.stories.push_back(story);
    }

    // Articles: the family's own stage first, then the subjects' sections.
    const std::vector<Article> articles = _store.articles(std::nullopt);
    const auto articleId = [](const Article &a) { return a.id; };
    if (profile) {
        std::vector<Article> ofStage;
        std::copy_if(articles.begin(), articles.end(), std::back_inserter(ofStage),
                     [&](const Article &a) { return a.stage == profile->stage; });
        // Stopping at 2 leaves at least two of the kMaxArticles places for the sections below. An
        // article that fits both the stage and a section is listed once.
        appendUnique(plan.articles, ofStage, 2, articleId);
    }
    for (const std::string &section : sections) {
        std::vector<Article> ofSection;
        std::copy_if(articles.begin(), articles.end(), std::back_inserter(ofSection),
                     [&](const Article &a) { return a.section == section; });
        appendUnique(plan.articles, ofSection, kMaxArticles, articleId);
    }

    // Steps, most specific first.
    std::vector<ActionStep> steps;
    if (!profile)
        steps.push_back({"پروفایل خانواده را کامل کنید",
                         "با ثبت شهر، وضعیت مسکن، درآمد و تعداد فرزندان، حمایت‌ها و مراکز دقیق‌تری پیشنهاد می‌شود.",
                         "/family/edit"});
    for (std::size_t i = 0; i < plan.barriers.size() && i < kMaxBarrierSteps; ++i) {
        const BarrierOption &barrier = plan.barriers[i];
        steps.push_back({barrier.stepTitle, barrier.stepDetail, barrier.stepTarget});
    }
    if (!plan.services.empty()) {
        const ServiceCenter &nearest = plan.services.front();
        // Dereferencing distanceKm relies on nearestByCategory having filled it in for each centre
        // it returns.
        steps.push_back({"با نزدیک‌ترین مرکز تماس بگیرید",
                         "«" + nearest.name + "» در حدود " + formatKm(*nearest.distanceKm)
                             + " کیلومتری مرکز شهر است. پیش از مراجعه تماس بگیرید و وقت بگیرید.",
                         "/services?category=" + nearest.category});
    }
    if (profile) {
        const std::vector<JourneyStage> stages = _store.journeyStages();
        steps.push_back({"کارهای مرحله «" + stageTitle(stages, profile->stage) + "» را مرور کنید",
                         "فهرست کارها، آموزش‌ها و حمایت‌های همین مرحله از مسیر خانواده را ببینید.",
                         "/journey/" + profile->stage});
    } else {
        steps.push_back({"مسیر خانواده را ببینید", "مرحله‌ای را که در آن هستید پیدا کنید و فهرست کارهایش را دنبال کنید.",
                         "/journey"});
    }
    steps.push_back({"هزینه ماهانه را برآورد کنید",
                     "با ماشین‌حساب هزینه، سهم حمایت‌ها و هزینه واقعی خانواده را ببینید.", "/calculator"});
    // The link takes the topic of the first story, which is the most liked one chosen.
    if (!plan.stories.empty())
        steps.push_back({"تجربه خانواده‌های مشابه را بخوانید", "ببینید خانواده‌های دیگر با همین دغدغه چه کردند.",
                         "/stories?topic=" + plan.stories.front().topic});
    if (!sections.empty())
        steps.push_back({"آموزش‌های مرتبط را بخوانید", "مقاله‌های کوتاه و کاربردی درباره همین موضوع.",
                         "/learn?section=" + sections.front()});

    // Keep the first of each target, in order, within the bounds of a readable plan.
    std::set<std::string> targets;
    for (const ActionStep &step : steps) {
        if (plan.actions.size() >= kMaxSteps)
            break;
        // A step without a target is never treated as a duplicate. If a barrier's own step already
        // leads to "/calculator", that one stays and the general calculator step is skipped.
        if (step.target && !targets.insert(*step.target).second)
            continue;
        plan.actions.push_back(step);
    }
    if (plan.actions.size() < kMinSteps)
        plan.actions.push_back({"به یک مشاور خانواده مراجعه کنید",
                                "گفت‌وگو با مشاور کمک می‌کند اولویت‌های خانواده روشن شود.",
                                "/services?category=counseling"});
    return plan;
}

} // namespace nestara::server
