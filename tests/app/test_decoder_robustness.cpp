// Every decoder fed thousands of mutated replies (seeded, bounded): each either decodes a whole
// value or fails with DecodeError. Any other exception, a crash or a partial list is a fault.

#include "tests/support/model_samples.h"

#include "app/shared/models/barrier_option.h"
#include "app/shared/models/city.h"
#include "app/shared/models/family_plan.h"
#include "app/shared/models/family_profile.h"
#include "app/shared/models/calculation_result.h"
#include "app/shared/models/club_card.h"
#include "app/shared/models/journey.h"
#include "app/shared/models/market_item.h"
#include "app/shared/models/user_record.h"

#include <QTest>

#include <functional>
#include <random>
#include <vector>

namespace nestara::test {

using platform::json::DecodeError;
using platform::json::Json;
namespace pj = platform::json;

namespace {

constexpr int kMutationsPerDecoder = 1000;

// Decodes a reply; returns false when a decoded list lost elements.
using Decoder = std::function<bool(const Json &reply)>;

// Builds a decoder for a reply that is a bare list of T. The size comparison catches a list that
// skipped a bad element: three elements in and two out returns false, where a refusal would have
// thrown instead.
template <typename T>
Decoder listDecoder()
{
    return [](const Json &reply) {
        const auto list = pj::listOf<T>(reply, &T::fromJson);
        return list.size() == reply.size();
    };
}

struct Target {
    const char *name;
    Json reply;
    Decoder decode;
};

std::vector<Target> targets()
{
    const auto listOf3 = [](const Json &sample) { return Json::array({sample, sample, sample}); };
    return {
        {"profile", samples::profile(), [](const Json &r) { FamilyProfile::fromJson(r); return true; }},
        {"plan", samples::plan(), [](const Json &r) {
             // The counts are read from the reply with at(), which throws on a missing key, so a
             // decoder that put an empty list in place of an absent one would not pass as decoded.
             const FamilyPlan plan = FamilyPlan::fromJson(r);
             return plan.barriers().size() == r.at("barriers").size() && plan.benefits().size() == r.at("benefits").size() &&
                    plan.services().size() == r.at("services").size() && plan.offers().size() == r.at("offers").size() &&
                    plan.stories().size() == r.at("stories").size() && plan.articles().size() == r.at("articles").size() &&
                    plan.actions().size() == r.at("actions").size();
         }},
        {"cities", Json::array({samples::city(1), samples::city(2), samples::city(3)}), listDecoder<City>()},
        {"services", listOf3(samples::serviceCenter()), listDecoder<ServiceCenter>()},
        {"benefits", listOf3(samples::benefit()), listDecoder<Benefit>()},
        {"market", listOf3(samples::marketItem()), listDecoder<MarketItem>()},
        {"stories", listOf3(samples::story()), listDecoder<Story>()},
        {"articles", listOf3(samples::article()), listDecoder<Article>()},
        {"offers", listOf3(samples::clubOffer()), listDecoder<ClubOffer>()},
        {"barriers", listOf3(samples::barrierOption()), listDecoder<BarrierOption>()},
        {"user", samples::userRecord(), [](const Json &r) { UserRecord::fromJson(r); return true; }},
        {"calculation", samples::calculationResult(), [](const Json &r) {
             const CalculationResult result = CalculationResult::fromJson(r);
             return result.lines().size() == r.at("lines").size() && result.tips().size() == r.at("tips").size() &&
                    result.benefits().size() == r.at("benefits").size();
         }},
        {"journey", samples::journey(), [](const Json &r) {
             return Journey::fromJson(r).stages().size() == r.at("stages").size();
         }},
        {"stage", samples::journeyStage(), [](const Json &r) {
             const JourneyStage stage = JourneyStage::fromJson(r);
             return stage.checklist().size() == r.at("checklist").size() && stage.articles().size() == r.at("articles").size() &&
                    stage.services().size() == r.at("services").size() && stage.benefits().size() == r.at("benefits").size();
         }},
        {"club card", samples::clubCard(), [](const Json &r) { ClubCard::fromJson(r); return true; }},
    };
}

// Damages JSON trees with choices drawn from one seeded generator. The same seed and order of
// calls repeat the same replies under one standard library, but uniform_int_distribution is
// implementation-defined, so another library may give a different series.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : _random(seed) {}

    // Takes the tree by value, so the caller's sample stays intact. Later rounds pick from the
    // already changed tree, so one reply can carry up to three changes, even one inside another.
    Json mutate(Json value)
    {
        const int rounds = pick(1, 3);
        for (int i = 0; i < rounds; ++i)
            mutateOne(value);
        return value;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }

    // Appends the pointer of the value and then, depth first, those of its descendants. For
    // {"a":[5]} the result is the root, /a and /a/0, so containers can be picked as well as
    // leaves.
    static void collect(const Json &value, const pj::Json::json_pointer &at, std::vector<pj::Json::json_pointer> &out)
    {
        out.push_back(at);
        if (value.is_object()) {
            for (const auto &[key, member] : value.items())
                collect(member, at / key, out);
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i)
                collect(value[i], at / i, out);
        }
    }

    // Draws one of twelve cases with equal chance. The result can still be acceptable or even
    // equal to the original, as when true replaces true, which is why a decoded reply is not a
    // failure in itself.
    Json replacement(const Json &original)
    {
        switch (pick(0, 11)) {
        case 0: return nullptr;
        case 1: return 2;
        case 2: return 2.0;
        case 3: return 12.5;
        case 4: return "x";
        case 5: return true;
        case 6: return Json::array();
        case 7: return Json::object();
        case 8: return std::numeric_limits<std::uint64_t>::max();
        case 9: return -1;
        // Json::array makes the wrapping explicit, so a single element gives [original] and not a
        // plain copy of it.
        case 10: return Json::array({original});
        default: return Json::object({{"value", original}});
        }
    }

    // Actions 2 and 3, half of the draws, replace the picked node. Removing the root or inserting
    // into a scalar is impossible, so those draws end in a replacement too.
    void mutateOne(Json &root)
    {
        std::vector<pj::Json::json_pointer> nodes;
        collect(root, pj::Json::json_pointer(), nodes);
        // The root is collected as well, so there is at least one pointer and the range 0 to size
        // minus 1 is valid.
        const auto at = nodes[std::size_t(pick(0, int(nodes.size()) - 1))];
        Json &node = root[at];
        const int action = pick(0, 3);
        if (action == 0 && !at.empty()) { // remove the member or element
            // Erasing through the parent leaves node referring to a removed or shifted value, so
            // node must not be used in this branch.
            Json &parent = root[at.parent_pointer()];
            if (parent.is_object())
                parent.erase(at.back());
            else
                parent.erase(std::size_t(std::stoul(at.back())));
        } else if (action == 1 && node.is_object()) { // an extra member
            node["unexpected_" + std::to_string(pick(0, 9))] = replacement(node);
        } else if (action == 1 && node.is_array()) { // an extra element
            // An even draw chooses between a duplicate of the first element and a replacement. An
            // empty array has no front(), so it gets the replacement.
            node.push_back(pick(0, 1) && !node.empty() ? node.front() : replacement(node));
        } else {
            node = replacement(node);
        }
    }

    std::mt19937 _random;
};

} // namespace

class DecoderRobustnessTest : public QObject {
    Q_OBJECT

private slots:
    void samplesDecode()
    {
        for (const Target &t : targets())
            QVERIFY2(t.decode(t.reply), t.name);
    }

    void mutatedRepliesFailCleanly()
    {
        // One generator serves the targets in turn, so inserting a target before others changes
        // the replies that the later ones receive.
        Mutator mutator(20261216);
        for (const Target &t : targets()) {
            int decoded = 0, refused = 0;
            for (int i = 0; i < kMutationsPerDecoder; ++i) {
                const Json reply = mutator.mutate(t.reply);
                try {
                    // The two-argument arg() fills both places in one pass, so a "%1" inside the
                    // dumped reply is not taken for a place marker.
                    QVERIFY2(t.decode(reply), qPrintable(QStringLiteral("%1: partial list from %2")
                                                             .arg(QLatin1String(t.name), QString::fromStdString(reply.dump()))));
                    ++decoded;
                } catch (const DecodeError &) {
                    ++refused;
                } catch (const std::exception &e) {
                    QFAIL(qPrintable(QStringLiteral("%1: %2 from %3")
                                         .arg(QLatin1String(t.name), QString::fromUtf8(e.what()), QString::fromStdString(reply.dump()))));
                }
            }
            // Both outcomes occur, so the mutations really reach the decoders' checks.
            QVERIFY2(refused > 0, t.name);
            QVERIFY2(decoded > 0, t.name);
        }
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::DecoderRobustnessTest)
#include "test_decoder_robustness.moc"
