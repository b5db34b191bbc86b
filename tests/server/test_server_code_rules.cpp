// The rules of one-time sign-in codes, against a SQLite store with a clock of the test's own:
// a code is good once, for ten minutes, for five tries; a number's wrong tries are counted across
// its codes for a day; new codes are sent at most once a minute and five times an hour per number,
// and a bounded number of times per client address.

#include "server/seed/seed_catalogue.h"
#include "server/sign_in/code_sender.h"
#include "server/sign_in/one_time_code.h"
#include "server/sign_in/sign_in_codes.h"
#include "server/storage/sqlite_store.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <set>

namespace nestara::test {

using namespace nestara::server;

namespace {

constexpr std::int64_t kStart = 1'800'000'000;

// Keeps the codes it is given instead of sending them.
class KeptCodes final : public CodeSender {
public:
    void send(const std::string &phone, const std::string &code) override { last[phone] = code; }
    std::map<std::string, std::string> last;
};

std::string otherThan(const std::string &code)
{
    std::string other = std::to_string((std::stoi(code) + 1) % 1'000'000);
    return std::string(6 - other.size(), '0') + other;
}

// A store, a sender and the rules, with the time moved by the test.
struct Bench {
    explicit Bench(SignInCodeRules rules = {})
        : store(dir.filePath(QStringLiteral("nestara.db")).toStdString(), seed::catalogue(), StoreSettings{2}),
          codes(store, sender, CodeHasher("secret"), rules, [this] { return now; })
    {
    }
    std::optional<std::chrono::seconds> send(const std::string &phone, const std::string &address = "10.0.0.1")
    {
        return codes.send(phone, address);
    }
    CodeCheck check(const std::string &phone, const std::string &code) { return codes.check(phone, code); }
    CodeCheck right(const std::string &phone) { return check(phone, sender.last.at(phone)); }
    CodeCheck wrong(const std::string &phone) { return check(phone, otherThan(sender.last.at(phone))); }

    QTemporaryDir dir;
    std::int64_t now = kStart;
    SqliteStore store;
    KeptCodes sender;
    SignInCodes codes;
};

constexpr const char *kPhone = "09120000001";

} // namespace

class CodeRulesTest : public QObject {
    Q_OBJECT

private slots:
    void drawsWithoutBias_data()
    {
        QTest::addColumn<quint32>("draw");
        QTest::addColumn<QString>("code");
        QTest::newRow("zero keeps its leading zeros") << quint32(0) << "000000";
        QTest::newRow("the last of the first million") << quint32(999'999) << "999999";
        QTest::newRow("wraps at a million") << quint32(1'000'000) << "000000";
        QTest::newRow("the last fair draw") << quint32(4'293'999'999) << "999999";
        QTest::newRow("the first of the uneven tail") << quint32(4'294'000'000) << "";
        QTest::newRow("the largest draw") << std::numeric_limits<quint32>::max() << "";
    }

    void drawsWithoutBias()
    {
        QFETCH(quint32, draw);
        QFETCH(QString, code);
        const auto drawn = codeFromDraw(draw);
        QCOMPARE(drawn ? QString::fromStdString(*drawn) : QString(), code);
    }

    void newCodesAreSixDigitsWithLeadingZerosToo()
    {
        std::set<std::string> seen;
        bool leadingZero = false;
        for (int i = 0; i < 300; ++i) {
            const std::string code = newSignInCode();
            QVERIFY2(code.size() == 6 && code.find_first_not_of("0123456789") == std::string::npos, code.c_str());
            leadingZero = leadingZero || code.front() == '0';
            seen.insert(code);
        }
        QVERIFY(leadingZero); // one in ten starts with 0: missing in 300 only if zeros were dropped
        QVERIFY(seen.size() > 290);
    }

    void theHashIsKeyedAndBoundToTheNumber()
    {
        const CodeHasher hasher("secret");
        const std::string hash = hasher.hash(kPhone, "123456");
        QCOMPARE(hash.size(), std::size_t(64));
        QCOMPARE(hasher.hash(kPhone, "123456"), hash);
        QVERIFY(hash.find("123456") == std::string::npos);
        QVERIFY(hasher.hash("09120000002", "123456") != hash);
        QVERIFY(CodeHasher("another secret").hash(kPhone, "123456") != hash);
    }

    void theMessageAndTheMaskedNumber()
    {
        QCOMPARE(QString::fromStdString(signInMessage("localhost", "012345")),
                 QStringLiteral("کد ورود شما به نستارا: 012345\nاین کد را به کسی ندهید.\n\n@localhost #012345"));
        QCOMPARE(maskedPhone("09121234567"), std::string("0912*****67"));
    }

    void theRightCodeSignsInOnce()
    {
        Bench bench;
        QVERIFY(!bench.send(kPhone));
        QCOMPARE(bench.right(kPhone).verdict, CodeVerdict::Accepted);
        QCOMPARE(bench.right(kPhone).verdict, CodeVerdict::NoValidCode);
        QCOMPARE(bench.check("09120000002", "000000").verdict, CodeVerdict::NoValidCode);
    }

    void codesExpire_data()
    {
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("verdict");
        QTest::newRow("at once") << 0 << int(CodeVerdict::Accepted);
        QTest::newRow("a second before ten minutes") << 599 << int(CodeVerdict::Accepted);
        QTest::newRow("at ten minutes") << 600 << int(CodeVerdict::NoValidCode);
        QTest::newRow("an hour later") << 3600 << int(CodeVerdict::NoValidCode);
    }

    void codesExpire()
    {
        QFETCH(int, after);
        QFETCH(int, verdict);
        Bench bench;
        QVERIFY(!bench.send(kPhone));
        bench.now += after;
        QCOMPARE(int(bench.right(kPhone).verdict), verdict);
    }

    void fiveWrongTriesKillTheCode()
    {
        Bench bench;
        QVERIFY(!bench.send(kPhone));
        for (std::int64_t left = 4; left >= 0; --left) {
            const CodeCheck check = bench.wrong(kPhone);
            QCOMPARE(check.verdict, CodeVerdict::Wrong);
            QCOMPARE(check.attemptsLeft, left);
        }
        QCOMPARE(bench.right(kPhone).verdict, CodeVerdict::NoValidCode);
    }

    void aNewCodeReplacesTheOldOne()
    {
        Bench bench;
        QVERIFY(!bench.send(kPhone));
        const std::string first = bench.sender.last.at(kPhone);
        QCOMPARE(bench.wrong(kPhone).attemptsLeft, std::int64_t(4));
        bench.now += 60;
        QVERIFY(!bench.send(kPhone));
        if (bench.sender.last.at(kPhone) == first)
            QSKIP("the same code was drawn twice (one in a million)");
        // The old code is now a wrong guess, counted against the new code's own five tries.
        const CodeCheck old = bench.check(kPhone, first);
        QCOMPARE(old.verdict, CodeVerdict::Wrong);
        QCOMPARE(old.attemptsLeft, std::int64_t(4));
        QCOMPARE(bench.right(kPhone).verdict, CodeVerdict::Accepted);
    }

    // Failures of a number are counted across its codes for a day: a new code never resets them.
    void twentyFailuresADayAcrossCodes()
    {
        Bench bench;
        int failures = 0;
        for (int code = 0; code < 4; ++code) {
            QVERIFY(!bench.send(kPhone));
            for (int i = 0; i < (code < 3 ? 5 : 4); ++i, ++failures) {
                bench.now += 1;
                QCOMPARE(bench.wrong(kPhone).verdict, CodeVerdict::Wrong);
            }
            bench.now += 60;
        }
        QCOMPARE(failures, 19);
        QVERIFY(!bench.send(kPhone));
        // The twentieth is the last of the day, whatever the code's own tries say.
        const CodeCheck last = bench.wrong(kPhone);
        QCOMPARE(last.verdict, CodeVerdict::Wrong);
        QCOMPARE(last.attemptsLeft, std::int64_t(0));
        QVERIFY(!bench.send("09120000002")); // another number is not held back
        const CodeCheck refused = bench.right(kPhone);
        QCOMPARE(refused.verdict, CodeVerdict::TooManyFailures);
        // Until the first failure (at kStart + 1) leaves the day.
        QCOMPARE(refused.retryAfter.count(), kStart + 1 + 86400 - bench.now);
        QCOMPARE(bench.right("09120000002").verdict, CodeVerdict::Accepted);

        bench.now = kStart + 1 + 86400;
        QVERIFY(!bench.send(kPhone));
        QCOMPARE(bench.right(kPhone).verdict, CodeVerdict::Accepted);
    }

    void sendsPerNumber_data()
    {
        QTest::addColumn<QList<int>>("sends"); // seconds after the start
        QTest::addColumn<int>("wait");         // of the last send; 0 when it went
        QTest::newRow("again at once") << QList<int>{0, 0} << 60;
        QTest::newRow("again after 59 s") << QList<int>{0, 59} << 1;
        QTest::newRow("again after a minute") << QList<int>{0, 60} << 0;
        QTest::newRow("a sixth within the hour") << QList<int>{0, 60, 120, 180, 240, 300} << 3300;
        QTest::newRow("a sixth once the first left the hour") << QList<int>{0, 60, 120, 180, 240, 3600} << 0;
    }

    void sendsPerNumber()
    {
        QFETCH(QList<int>, sends);
        QFETCH(int, wait);
        Bench bench;
        std::optional<std::chrono::seconds> last;
        for (const int at : sends) {
            bench.now = kStart + at;
            last = bench.send(kPhone);
        }
        QCOMPARE(last ? int(last->count()) : 0, wait);
    }

    void aRefusedSendKeepsTheLiveCode()
    {
        Bench bench;
        QVERIFY(!bench.send(kPhone));
        QVERIFY(bench.send(kPhone));
        QCOMPARE(bench.right(kPhone).verdict, CodeVerdict::Accepted);
    }

    void sendsPerAddress()
    {
        SignInCodeRules rules;
        rules.sendsPerAddress = 3;
        Bench bench(rules);
        QVERIFY(!bench.send("09120000001", "10.0.0.1"));
        QVERIFY(!bench.send("09120000002", "10.0.0.1"));
        QVERIFY(!bench.send("09120000003", "10.0.0.1"));
        const auto wait = bench.send("09120000004", "10.0.0.1");
        QVERIFY(wait);
        QCOMPARE(wait->count(), 3600);
        QVERIFY(!bench.sender.last.contains("09120000004"));
        // Another address is counted apart, and the refused number was not counted against itself.
        QVERIFY(!bench.send("09120000004", "10.0.0.2"));
    }

    // What one store wrote, another on the same database (another instance, or this one
    // restarted) reads: the code, its tries and the shared secret.
    void theStateIsTheDatabases()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("nestara.db")).toStdString();
        KeptCodes sender;
        const auto now = [] { return kStart; };
        std::string secret;
        {
            SqliteStore store(path, seed::catalogue(), StoreSettings{2});
            secret = store.sharedSecret("sign-in codes", "first");
            QCOMPARE(secret, std::string("first"));
            const SignInCodes codes(store, sender, CodeHasher(secret), SignInCodeRules{}, now);
            QVERIFY(!codes.send(kPhone, "10.0.0.1"));
            QCOMPARE(codes.check(kPhone, otherThan(sender.last.at(kPhone))).attemptsLeft, std::int64_t(4));
        }
        SqliteStore store(path, seed::catalogue(), StoreSettings{2});
        QCOMPARE(store.sharedSecret("sign-in codes", "second"), secret);
        const SignInCodes codes(store, sender, CodeHasher(secret), SignInCodeRules{}, now);
        QCOMPARE(codes.check(kPhone, otherThan(sender.last.at(kPhone))).attemptsLeft, std::int64_t(3));
        QCOMPARE(codes.check(kPhone, sender.last.at(kPhone)).verdict, CodeVerdict::Accepted);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::CodeRulesTest)
#include "test_server_code_rules.moc"
