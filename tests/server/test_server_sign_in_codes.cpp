// Sign-in with a one-time code through the running service: the exchange as the client sees it,
// the gateway's failures, both common gateway shapes on the wire, two instances on one database,
// configurations refused at start, and no code or key in anything the service writes.

#include "tests/server/fake_sms_gateway.h"
#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <regex>
#include <set>
#include <thread>

namespace nestara::test {

namespace {

// Written to the key file, expected on the wire and searched for in all collected output, so it
// has to be a string that would not turn up in a log by chance.
constexpr const char *kKey = "gw-SECRET-7f3a";

// Compared whole with the service's sentence. This one ends in a space and kTriesLeft begins with
// one, so outcome() only has to put the digit between them.
const std::string kWrongCode = "کد وارد‌شده درست نیست. ";
const std::string kTriesLeft = " بار دیگر می‌توانید امتحان کنید.";
const std::string kDeadCode = "کد وارد‌شده درست نیست و دیگر پذیرفته نمی‌شود. کد تازه‌ای بخواهید.";
const std::string kNoValidCode = "کد معتبری برای این شماره نیست یا زمانش گذشته است. کد تازه‌ای بخواهید.";
const std::string kTooSoon = "برای دریافت کد تازه کمی صبر کنید.";
const std::string kNotSent = "ارسال پیامک ممکن نشد. چند دقیقه بعد دوباره تلاش کنید.";

// A number no other test of the run uses.
std::string nextPhone()
{
    // The increment comes first, so the first number is 09353000001; the counter keeps seven
    // digits, which makes an eleven-digit number. It is a plain static, so call this from the test
    // thread and not from threads that a test starts.
    static int counter = 3'000'000;
    return "0935" + std::to_string(++counter);
}

std::string otherThan(const std::string &code)
{
    // Adding one modulo a million gives a different code that is still six digits. The conversion
    // drops leading zeros, so they are put back: "000041" becomes 42 and then "000042", and
    // "999999" wraps to 0 and then "000000".
    std::string other = std::to_string((std::stoi(code) + 1) % 1'000'000);
    return std::string(6 - other.size(), '0') + other;
}

QStringList smsArguments(const QString &config)
{
    // Many numbers from one address in one run: the address limits are not what is tested here.
    return {"--sign-in-code", "sms",   "--sms-gateway",         config,  "--sign-ins-per-address",
            "100000",         "--codes-per-address", "100000"};
}

Json phoneBody(const std::string &phone)
{
    return Json{{"phone", phone}};
}

// The code travels as a JSON string, so leading zeros, short guesses and Persian digits reach the
// service exactly as the test wrote them.
Json verifyBody(const std::string &phone, const std::string &code)
{
    return Json{{"phone", phone}, {"code", code}};
}

// "200", "401:N" (attempts_left N) or "401:-" (none), with the sentence checked for each.
QString outcome(const HttpReply &reply)
{
    // A 200 counts only when it carries a token. Whatever does not fit is returned as descriptive
    // text instead of failing here, so the caller's comparison shows what the service really said.
    if (reply.status == 200)
        return reply.body.contains("access_token") ? QStringLiteral("200") : QStringLiteral("200 without a token");
    if (reply.status != 401)
        return QString::number(reply.status);
    const std::string detail = reply.body.value("detail", "");
    // No attempts_left means that there was no live code to try against, which has its own
    // sentence.
    if (!reply.body.contains("attempts_left"))
        return detail == kNoValidCode ? QStringLiteral("401:-") : QStringLiteral("401 saying ") + QString::fromStdString(detail);
    const auto left = reply.body["attempts_left"].get<int>();
    // The service writes the count in Persian digits, so 4 becomes U+06F4. Replacing 0 to 4 is
    // enough while a code allows five tries, because the first wrong one already leaves 4; raise
    // that limit and the list has to grow.
    const std::string persian = QString::number(left)
                                    .replace('0', QChar(0x06F0)).replace('1', QChar(0x06F1)).replace('2', QChar(0x06F2))
                                    .replace('3', QChar(0x06F3)).replace('4', QChar(0x06F4))
                                    .toStdString();
    // At zero the sentence has no number in it: the code is dead and a new one must be asked for.
    const std::string expected = left == 0 ? kDeadCode : kWrongCode + persian + kTriesLeft;
    return detail == expected ? QStringLiteral("401:%1").arg(left) : QStringLiteral("401 saying ") + QString::fromStdString(detail);
}

} // namespace

// One fake gateway and one main service serve the whole class, and tests stay apart by taking a
// fresh phone number each. Qt Test runs the slots in the order they are declared, and the last one
// searches everything gathered in _logs, so a test that starts its own service has to add that
// service's output there, and new tests belong before the last.
class SignInCodesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        // The newline after the key is deliberate: the wire checks expect the key without it, so
        // the service must strip it. Owner-only permissions are needed because a key file that
        // others can read is refused at start.
        _keyFile = writeFile(_dir.filePath("sms.key"), QByteArray(kKey) + "\n", QFile::ReadOwner | QFile::WriteOwner);
        _config = gatewayConfig(_dir, "form.json", formShape(_gateway.port()), _keyFile);
        QVERIFY2(_server.start(smsArguments(_config)), qPrintable(_server.lastError()));
    }

    void theExchange_data()
    {
        QTest::addColumn<QStringList>("guesses"); // "right", "wrong" or what is sent as it is
        QTest::addColumn<QStringList>("outcomes");
        QTest::newRow("the right code") << QStringList{"right"} << QStringList{"200"};
        QTest::newRow("used once") << QStringList{"right", "right"} << QStringList{"200", "401:-"};
        QTest::newRow("wrong, then right") << QStringList{"wrong", "right"} << QStringList{"401:4", "200"};
        // The fifth wrong try leaves 0 and kills the code, so the right one sent afterwards is
        // answered as if no code existed, without a count.
        QTest::newRow("five wrong tries kill it") << QStringList{"wrong", "wrong", "wrong", "wrong", "wrong", "right"}
                                                  << QStringList{"401:4", "401:3", "401:2", "401:1", "401:0", "401:-"};
        // A guess of the wrong length is not rejected as malformed; it costs a try like any other
        // wrong code.
        QTest::newRow("five digits") << QStringList{"12345"} << QStringList{"401:4"};
        QTest::newRow("Persian digits are not normalised here") << QStringList{"۱۲۳۴۵۶"} << QStringList{"401:4"};
    }

    void theExchange()
    {
        QFETCH(QStringList, guesses);
        QFETCH(QStringList, outcomes);
        const std::string phone = nextPhone();
        ApiSession session(_server.port());
        const HttpReply sent = session.post("/auth/login", phoneBody(phone));
        QCOMPARE(sent.status, 202);
        // The whole body is compared, so an added or renamed field fails here too. The 60 seconds
        // are the same wait that bounds Retry-After in aNewCodeTooSoonIsRefused.
        QCOMPARE(sent.body, Json::parse("{\"code_sent\":true,\"code_length\":6,\"expires_in\":600,\"resend_after\":60}"));
        // Safe to read at once: the service answers the login only after the gateway has replied,
        // which is also how gatewayFailures can get a 503 from it.
        const std::string code = _gateway.lastCode();
        QCOMPARE(code.size(), std::size_t(6));
        QStringList seen;
        for (const QString &guess : guesses) {
            const std::string sentCode = guess == "right" ? code : guess == "wrong" ? otherThan(code) : guess.toStdString();
            const HttpReply reply = session.post("/auth/verify", verifyBody(phone, sentCode));
            seen << outcome(reply);
            if (reply.status == 200) {
                // The reply is already in `seen`, so the first success makes the count 1 and must
                // report a new user; a later success for the same number would have to report
                // false.
                QCOMPARE(reply.body["is_new_user"], Json(seen.count("200") == 1));
                // The token is used in a session of its own, which shows that it works and not
                // merely that the field is there.
                QCOMPARE(ApiSession(_server.port(), reply.body["access_token"].get<std::string>()).get("/me").status, 200);
            }
        }
        QCOMPARE(seen, outcomes);
    }

    void withoutACodeNothingSignsIn()
    {
        ApiSession session(_server.port());
        QCOMPARE(outcome(session.post("/auth/verify", verifyBody(nextPhone(), "000000"))), QStringLiteral("401:-"));
        // A number that is too short fails validation with 422, whereas the well-formed number
        // above gets as far as the search for a code and gives 401.
        QCOMPARE(session.post("/auth/verify", verifyBody("0912", "000000")).status, 422);
    }

    // No account is looked up or made before the code: a number with one and a number without are
    // answered alike. Sessions begun before codes were turned on stay valid.
    void aNumberIsAnsweredAlikeWithOrWithoutAnAccount()
    {
        const std::string known = nextPhone();
        // Built from _server to work on the same database but started without the code arguments,
        // so login() makes the account and its token from the phone number alone.
        ServerProcess phoneOnly(_server);
        QVERIFY2(phoneOnly.start(), qPrintable(phoneOnly.lastError()));
        ApiSession earlier(phoneOnly.port());
        QVERIFY(!earlier.login(known).is_null());
        phoneOnly.stop();
        _logs += phoneOnly.output() + phoneOnly.errorOutput();

        // The raw request keeps the body as text, so the two answers are compared byte for byte,
        // not just as equal JSON.
        const ClientReply forKnown = httpRequest(_server.port(), "POST", "/api/v1/auth/login", {}, phoneBody(known).dump());
        const ClientReply forUnknown =
            httpRequest(_server.port(), "POST", "/api/v1/auth/login", {}, phoneBody(nextPhone()).dump());
        QCOMPARE(forKnown.status, 202);
        QCOMPARE(forUnknown.status, forKnown.status);
        QCOMPARE(forUnknown.body, forKnown.body);
        // The token came from the instance that has since stopped; the one that requires codes
        // must still accept it.
        QCOMPARE(ApiSession(_server.port(), earlier.token()).get("/me").status, 200);
        // The message for the unknown number went out later, so lastCode() would give that
        // number's code. The search by phone finds the right one.
        const HttpReply verified = ApiSession(_server.port()).post("/auth/verify", verifyBody(known, _gatewayCodeFor(known)));
        QCOMPARE(verified.status, 200);
        QCOMPARE(verified.body["is_new_user"], Json(false));
    }

    void aNewCodeTooSoonIsRefused()
    {
        const std::string phone = nextPhone();
        QCOMPARE(ApiSession(_server.port()).post("/auth/login", phoneBody(phone)).status, 202);
        // Sent raw because the Retry-After header is needed as well as the body.
        const ClientReply again = httpRequest(_server.port(), "POST", "/api/v1/auth/login", {}, phoneBody(phone).dump());
        QCOMPARE(again.status, 429);
        // The wait counts down from 60 seconds, so a slow run may see less than 60, but a refusal
        // must leave at least 1.
        const int wait = std::stoi(again.header("Retry-After"));
        QVERIFY2(wait >= 1 && wait <= 60, again.header("Retry-After").c_str());
        QCOMPARE(Json::parse(again.body), Json({{"detail", kTooSoon}}));
        // A single request at the gateway shows that the second login was refused before any
        // message was sent.
        QCOMPARE(_requestsFor(phone), 1);
    }

    void gatewayFailures_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("status");
        // Each row lists exactly as many answers as the service should ask for: a first try and
        // two retries before it gives up with 503, or fewer when an answer is taken.
        QTest::newRow("errors every time") << QStringList{"500", "500", "500"} << 503;
        QTest::newRow("stalls past the timeout") << QStringList{"stall", "stall", "stall"} << 503;
        QTest::newRow("a 200 that reports failure") << QStringList{"refuse", "refuse", "refuse"} << 503;
        QTest::newRow("an error, then taken") << QStringList{"500", "ok"} << 202;
        QTest::newRow("busy with Retry-After, then taken") << QStringList{"busy", "ok"} << 202;
        QTest::newRow("a stall, then taken") << QStringList{"stall", "ok"} << 202;
    }

    void gatewayFailures()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, status);
        std::vector<FakeAnswer> script;
        for (const QString &answer : answers) {
            // "ok" matches no branch below and keeps the default answer, which the configuration
            // accepts. "busy" is a 503 whose last value, "1", is the Retry-After.
            FakeAnswer fake;
            if (answer == "500")
                fake.status = 500;
            else if (answer == "stall")
                fake.delay = std::chrono::milliseconds(1500);
            else if (answer == "refuse")
                fake.body = "{\"return\":{\"status\":418,\"message\":\"credit\"}}";
            else if (answer == "busy")
                fake = FakeAnswer{503, "{}", {}, "1"};
            script.push_back(fake);
        }
        // Queue the answers before the login that uses them. The request count at the end also
        // shows that the script was used up, so nothing is left over for the next test.
        _gateway.answerNext(script);
        const std::string phone = nextPhone();
        const HttpReply reply = ApiSession(_server.port()).post("/auth/login", phoneBody(phone));
        QCOMPARE(reply.status, status);
        if (status == 503)
            QCOMPARE(reply.body, Json({{"detail", kNotSent}}));
        // Checks the retries themselves: {"500", "ok"} must give two requests and three failures
        // must give three. Without it, a service that gave up after one error would still pass the
        // 503 rows.
        QCOMPARE(_requestsFor(phone), int(answers.size()));
    }

    void bothShapesSendWhatTheirConfigurationSays_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("a form, the key in the path") << false;
        QTest::newRow("JSON, the key in a header") << true;
    }

    void bothShapesSendWhatTheirConfigurationSays()
    {
        QFETCH(bool, json);
        ServerProcess server;
        // Both shapes read the same key file; only the place where the key ends up in the request
        // differs.
        const QString config = json ? gatewayConfig(_dir, "json.json", jsonShape(_gateway.port()), _keyFile) : _config;
        QVERIFY2(server.start(smsArguments(config) + QStringList{"--sign-in-code-host", "nestara.ir"}),
                 qPrintable(server.lastError()));
        // The JSON shape expects another kind of reply, so the gateway is given one that its
        // configuration takes as success; otherwise the login would not be answered with 202.
        if (json)
            _gateway.answerNext({FakeAnswer{200, "{\"status\": 1, \"message\": \"موفق\"}"}});
        const std::string phone = nextPhone();
        QCOMPARE(ApiSession(server.port()).post("/auth/login", phoneBody(phone)).status, 202);
        // The 202 above guarantees at least one request, and the newest is this login's.
        const ReceivedRequest sent = _gateway.requests().back();
        const std::string code = _gateway.lastCode();
        // The last line carries the host from --sign-in-code-host and the code after a "#". Both
        // code searches further down rely on that "#" followed by six digits.
        const std::string text = "کد ورود شما به نستارا: " + code + "\nاین کد را به کسی ندهید.\n\n@nestara.ir #" + code;
        QCOMPARE(sent.method, std::string("POST"));
        if (json) {
            QCOMPARE(sent.target, std::string("/v1/send/bulk"));
            QCOMPARE(sent.headers.at("x-api-key"), std::string(kKey));
            QCOMPARE(sent.headers.at("content-type"), std::string("application/json"));
            // Comparing parsed JSON ignores field order and spacing but not types: lineNumber must
            // be a number and mobiles an array, even for one phone.
            QCOMPARE(Json::parse(sent.body),
                     Json({{"lineNumber", 30007732000000}, {"messageText", text}, {"mobiles", {phone}}}));
        } else {
            QCOMPARE(sent.target, "/v1/" + std::string(kKey) + "/sms/send.json");
            QCOMPARE(sent.headers.at("content-type"), std::string("application/x-www-form-urlencoded"));
            // Decoded to one string, so the order of the fields is checked too. The Persian text,
            // line breaks and "#" come back intact only if they were encoded properly.
            QCOMPARE(formDecoded(sent.body), "receptor=" + phone + "&message=" + text + "&sender=10008663");
        }
        server.stop();
        _logs += server.output() + server.errorOutput();
    }

    // Two instances on one database share every code and count every try: one code is accepted
    // once, and wrong tries through both are all counted.
    void twoInstancesShareCodes()
    {
        ServerProcess second(_server);
        QVERIFY2(second.start(smsArguments(_config)), qPrintable(second.lastError()));
        const int ports[] = {_server.port(), second.port()};

        const std::string phone = nextPhone();
        QCOMPARE(ApiSession(ports[0]).post("/auth/login", phoneBody(phone)).status, 202);
        const std::string code = _gateway.lastCode();
        QCOMPARE(ApiSession(ports[1]).post("/auth/verify", verifyBody(phone, code)).status, 200);
        // The code was spent through the other instance, so this one must find it gone.
        QCOMPARE(outcome(ApiSession(ports[0]).post("/auth/verify", verifyBody(phone, code))), QStringLiteral("401:-"));

        // Sends `count` guesses at once, alternating between the instances: of five, three go to
        // the first and two to the second. The vector has its full size before the threads start
        // and each writes only its own element, so no lock is needed; `i` is captured by value
        // because the loop goes on changing it.
        const auto together = [&](const std::string &number, const std::string &guess, int count) {
            std::vector<HttpReply> replies(static_cast<std::size_t>(count));
            std::vector<std::thread> threads;
            for (int i = 0; i < count; ++i)
                threads.emplace_back([&, i] {
                    replies[std::size_t(i)] = ApiSession(ports[i % 2]).post("/auth/verify", verifyBody(number, guess));
                });
            for (auto &thread : threads)
                thread.join();
            return replies;
        };

        const std::string guessed = nextPhone();
        QCOMPARE(ApiSession(ports[1]).post("/auth/login", phoneBody(guessed)).status, 202);
        const std::string right = _gateway.lastCode();
        std::multiset<QString> wrong;
        for (const HttpReply &reply : together(guessed, otherThan(right), 5))
            wrong.insert(outcome(reply));
        // The replies come in no fixed order, hence a multiset. Each count must appear exactly
        // once: two tries that both read 4 and both wrote 3 would give a duplicate and lose one of
        // the tries.
        QCOMPARE(wrong, (std::multiset<QString>{"401:0", "401:1", "401:2", "401:3", "401:4"}));
        QCOMPARE(outcome(ApiSession(ports[0]).post("/auth/verify", verifyBody(guessed, right))), QStringLiteral("401:-"));

        const std::string raced = nextPhone();
        QCOMPARE(ApiSession(ports[0]).post("/auth/login", phoneBody(raced)).status, 202);
        std::multiset<QString> rights;
        for (const HttpReply &reply : together(raced, _gateway.lastCode(), 4))
            rights.insert(outcome(reply));
        // Checking a code and spending it must be one step across both instances; otherwise two of
        // the four simultaneous right guesses could sign in.
        QCOMPARE(rights, (std::multiset<QString>{"200", "401:-", "401:-", "401:-"}));

        // A restart forgets no code.
        const std::string kept = nextPhone();
        QCOMPARE(ApiSession(ports[1]).post("/auth/login", phoneBody(kept)).status, 202);
        const std::string keptCode = _gateway.lastCode();
        QCOMPARE(second.stop(), 0);
        _logs += second.output() + second.errorOutput();
        QVERIFY2(second.start(smsArguments(_config)), qPrintable(second.lastError()));
        // Asks for the port again, because ports[1] holds the one from before the restart and the
        // new run may have another.
        QCOMPARE(ApiSession(second.port()).post("/auth/verify", verifyBody(kept, keptCode)).status, 200);
        second.stop();
        _logs += second.output() + second.errorOutput();
    }

    void theConsoleSender()
    {
        ServerProcess server;
        QVERIFY2(server.start({"--sign-in-code", "console"}), qPrintable(server.lastError()));
        const std::string phone = nextPhone();
        QCOMPARE(ApiSession(server.port()).post("/auth/login", phoneBody(phone)).status, 202);
        // The console masks the middle of the number: 09353000001 is expected as 0935*****01, its
        // first four digits, five asterisks and the last two.
        const QRegularExpression line(QStringLiteral("sign-in code for %1\\*{5}%2: (\\d{6})\\n")
                                          .arg(QString::fromStdString(phone.substr(0, 4)),
                                               QString::fromStdString(phone.substr(9))));
        QRegularExpressionMatch match;
        // The reply can arrive before the printed line has been read, so this looks up to 50
        // times, 20 ms apart, about a second in all. qWait keeps the event loop running meanwhile.
        for (int i = 0; i < 50 && !match.hasMatch(); ++i) {
            QTest::qWait(20);
            match = line.match(QString::fromUtf8(server.standardOutput()));
        }
        QVERIFY2(match.hasMatch(), server.standardOutput().constData());
        const QByteArray code = match.captured(1).toUtf8();
        QCOMPARE(ApiSession(server.port()).post("/auth/verify", verifyBody(phone, code.toStdString())).status, 200);
        server.stop();
        QVERIFY(!server.output().contains(phone.c_str()));
        // The code may appear on standard output only; the error output is what goes into the
        // collected logs.
        QVERIFY2(!server.errorOutput().contains(code), server.errorOutput().constData());
        _logs += server.errorOutput(); // its standard output shows the code by design
    }

    void refusedAtStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // Each reason is a piece of the expected message, so a row passes only when the service
        // refuses for that cause and not for another.
        QTest::newRow("a missing gateway file")
            << QStringList{"--sign-in-code", "sms", "--sms-gateway", _dir.filePath("absent.json")} << "cannot be opened";
        const QString shared = writeFile(_dir.filePath("shared.key"), kKey,
                                         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QTest::newRow("a key file others can read")
            << QStringList{"--sign-in-code", "sms", "--sms-gateway",
                           gatewayConfig(_dir, "shared.json", formShape(_gateway.port()), shared)}
            << "owner only";
        QTest::newRow("no choice on a public address") << QStringList{"--listen", "0.0.0.0:0"} << "--sign-in-code sms";
        QTest::newRow("the console on a public address")
            << QStringList{"--listen", "0.0.0.0:0", "--sign-in-code", "console"} << "--sign-in-code off";
    }

    void refusedAtStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        QProcess server;
        // The row's arguments come after the defaults, and the public-address rows depend on their
        // own --listen overriding the loopback one before it.
        server.start(QStringLiteral(NESTARA_SERVER_BINARY),
                     QStringList{"--listen", "127.0.0.1:0", "--db", _dir.filePath("refused.db")} + arguments);
        // A refused service exits by itself. One that started after all would keep running, and
        // the wait would fail after ten seconds.
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitCode(), 2);
        const QByteArray said = server.readAllStandardError();
        QVERIFY2(said.contains(reason.toUtf8()), said.constData());
        QVERIFY(!said.contains(kKey));
        QVERIFY(!server.readAllStandardOutput().contains("listening"));
    }

    // Last: everything the services wrote, checked for every code the gateway was given and the key.
    void noCodeOrKeyInAnyLog()
    {
        // Stopping first makes the output complete. The two searches that must succeed come before
        // those that must not, since an empty log would pass every check for absence.
        QCOMPARE(_server.stop(), 0);
        _logs += _server.output() + _server.errorOutput();
        QVERIFY(_logs.contains("\"sms-gateway\""));          // failures were logged...
        QVERIFY(_logs.contains("/v1/***/sms/send.json")); // ...with the key masked
        QVERIFY(!_logs.contains(kKey));
        static const QRegularExpression kCode(QStringLiteral("#(\\d{6})"));
        int codes = 0;
        // Covers both shapes and failed tries as well, since each request carried a real code. The
        // decoding is harmless to the JSON body's "#" and digits.
        for (const ReceivedRequest &request : _gateway.requests()) {
            const auto match = kCode.match(QString::fromStdString(formDecoded(request.body)));
            QVERIFY(match.hasMatch());
            QVERIFY2(!_logs.contains(match.captured(1).toUtf8()), qPrintable(match.captured(1)));
            ++codes;
        }
        // Guards against a loop that checked few codes or none and so proved nothing.
        QVERIFY(codes > 10);
    }

private:
    // The code of the last message sent to `phone`.
    std::string _gatewayCodeFor(const std::string &phone) const
    {
        static const std::regex kCode("#([0-9]{6})");
        // Taken once into a local because rbegin() and rend() must belong to the same container.
        // The walk goes from the newest request back, and an empty result means that no message to
        // that number was found.
        const auto all = _gateway.requests();
        for (auto request = all.rbegin(); request != all.rend(); ++request) {
            const std::string body = formDecoded(request->body);
            std::smatch match;
            if (body.find(phone) != std::string::npos && std::regex_search(body, match, kCode))
                return match[1].str();
        }
        return {};
    }
    // Counts every request that names the number, including those the gateway failed, so retries
    // show up here.
    int _requestsFor(const std::string &phone) const
    {
        const auto all = _gateway.requests();
        return int(std::count_if(all.begin(), all.end(), [&](const ReceivedRequest &request) {
            return formDecoded(request.body).find(phone) != std::string::npos;
        }));
    }

    // Members are destroyed in reverse order, so the service goes before the directory with its
    // files and the gateway it talks to. Keep _server declared after both.
    FakeSmsGateway _gateway;
    QTemporaryDir _dir;
    QString _keyFile;
    QString _config;
    ServerProcess _server;
    QByteArray _logs;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::SignInCodesTest)
#include "test_server_sign_in_codes.moc"
