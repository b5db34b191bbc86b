// The SMS gateway's configuration file: what cannot work is refused with a reason, the key comes
// only from where the file says and never shows in the log's URL, and each of the two common
// gateway shapes makes the request its configuration describes.

#include "server/sign_in/gateway_config.h"
#include "server/sign_in/gateway_request.h"
#include "tests/server/fake_sms_gateway.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace nestara::test {

using namespace nestara::server;

namespace {

// The "/", "+" and "=" are there on purpose: they change when encoded, so a key put into a URL
// unescaped shows up at once in theFormShape.
constexpr const char *kKey = "k3y/with+odd=chars";

// The code starts with a zero, which would be lost if it were ever handled as a number, and the
// text has line breaks and Persian letters to exercise both encodings.
const OutgoingMessage kMessage{"09121234567", "کد ورود شما به نستارا: 012345\n\n@localhost #012345", "012345"};

// A file in `dir` with `text`, readable as `mode` says.
QString written(const QTemporaryDir &dir, const QString &name, const QByteArray &text,
                QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
{
    return writeFile(dir.filePath(name), text, mode);
}

} // namespace

// Works without a service or a connection: a test loads a configuration, builds the request from
// it and inspects the result. Several tests write to the same gateway.json, so each has to write
// its own content before loading it.
class SmsGatewayConfigTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        written(_dir, QStringLiteral("sms-gateway-key"), kKey);
        // systemd sets this variable for a service that is given credentials. Here it points at
        // the test's directory, so a credential called "sms-gateway-key" is the file written
        // above. It has to be set before any configuration is loaded.
        qputenv("CREDENTIALS_DIRECTORY", _dir.path().toUtf8());
        qputenv("NESTARA_TEST_SMS_KEY", kKey);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("reason");
        // The rows are joined from a good URL and a good key source, so each has just the one
        // fault it is named for. The reason is a piece of the message, which keeps a row from
        // passing on some other refusal.
        const QByteArray url = "\"url\": \"https://gw.example/v1/{key}/send\"";
        const QByteArray env = "\"key_env\": \"NESTARA_TEST_SMS_KEY\"";
        QTest::newRow("not JSON") << QByteArray("{url:") << "not a JSON object";
        QTest::newRow("no url") << QByteArray("{" + env + "}") << "\"url\" is missing";
        QTest::newRow("not http") << QByteArray("{\"url\": \"ftp://gw.example/send\", " + env + "}") << "https://";
        QTest::newRow("a placeholder in the host")
            << QByteArray("{\"url\": \"https://{key}.gw.example/send\", " + env + "}") << "host";
        QTest::newRow("a misspelt field") << QByteArray("{" + url + ", \"retry\": 2, " + env + "}") << "unknown field";
        QTest::newRow("form and JSON") << QByteArray("{" + url + ", \"form\": {}, \"json\": {}, " + env + "}")
                                       << "not both";
        // The URL contains {key}, so a configuration that names no source for it cannot be filled
        // in and is refused on loading, not at the first message.
        QTest::newRow("the key used but from nowhere") << QByteArray("{" + url + "}") << "no \"key_env\"";
        QTest::newRow("an unset variable") << QByteArray("{" + url + ", \"key_env\": \"NESTARA_NO_SUCH_KEY\"}")
                                           << "NESTARA_NO_SUCH_KEY";
        QTest::newRow("two key sources")
            << QByteArray("{" + url + ", " + env + ", \"key_credential\": \"sms-gateway-key\"}") << "one of";
        // Message text can hold line breaks, as kMessage does, and a line break would end a header
        // early; the text is therefore refused there.
        QTest::newRow("the text in a header")
            << QByteArray("{" + url + ", \"headers\": {\"X-Text\": \"{text}\"}, " + env + "}") << "header";
        QTest::newRow("too many retries") << QByteArray("{" + url + ", \"retries\": 11, " + env + "}") << "retries";
        QTest::newRow("no time to answer") << QByteArray("{" + url + ", \"timeout_seconds\": 0, " + env + "}")
                                           << "timeout_seconds";
        QTest::newRow("a success rule without a value")
            << QByteArray("{" + url + ", \"success\": {\"field\": \"status\"}, " + env + "}") << "success";
    }

    void refusals()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, reason);
        const QString path = written(_dir, QStringLiteral("gateway.json"), config);
        try {
            loadGatewayConfig(path.toStdString());
            QFAIL("accepted");
        } catch (const GatewayConfigError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(reason), error.what());
        }
    }

    void aKeyFileOthersCanReadIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("owner only") << int(QFile::ReadOwner | QFile::WriteOwner) << true;
        QTest::newRow("read by the group") << int(QFile::ReadOwner | QFile::ReadGroup) << false;
        QTest::newRow("read by everyone") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther) << false;
    }

    void aKeyFileOthersCanReadIsRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        // Named after the row, so each row creates a new file with its own permissions. The added
        // newline must be gone from the loaded key, which is compared with kKey below.
        const QString key = written(_dir, QStringLiteral("%1.key").arg(QTest::currentDataTag()), QByteArray(kKey) + "\n", QFile::Permissions(mode));
        const QString path = written(
            _dir, QStringLiteral("gateway.json"),
            "{\"url\": \"https://gw.example/{key}\", \"key_file\": \"" + key.toUtf8() + "\"}");
        // Both ways out check `accepted`: loading a file that should be refused fails after the
        // comparison, and refusing a good one fails in the handler, which also wants the right
        // reason.
        try {
            QCOMPARE(loadGatewayConfig(path.toStdString()).key, std::string(kKey));
            QVERIFY(accepted);
        } catch (const GatewayConfigError &error) {
            QVERIFY2(!accepted && QString::fromUtf8(error.what()).contains("owner only"), error.what());
        }
        // A key file or configuration that does not exist must give the same exception type as a
        // bad one, so a caller has one thing to catch.
        const QString missing = written(_dir, QStringLiteral("gateway.json"),
                                        "{\"url\": \"https://gw.example/{key}\", \"key_file\": \"/no/such/key\"}");
        QVERIFY_THROWS_EXCEPTION(GatewayConfigError, loadGatewayConfig(missing.toStdString()));
        QVERIFY_THROWS_EXCEPTION(GatewayConfigError, loadGatewayConfig(_dir.filePath("absent.json").toStdString()));
    }

    // The form shape: the key in the URL's path, the number and the text form-encoded.
    void theFormShape()
    {
        // Loads the example kept in the deploy directory, so an edit to that file that changes the
        // host, path or fields fails here.
        const SmsGatewayConfig config = loadGatewayConfig(QStringLiteral(NESTARA_DEPLOY_DIR "/sms-gateway.form.example.json").toStdString());
        QCOMPARE(config.key, std::string(kKey));
        const GatewayRequest request = gatewayRequest(config, kMessage);
        QCOMPARE(request.method, std::string("POST"));
        QCOMPARE(request.address.host, std::string("api.kavenegar.com"));
        // Filled in from the https scheme, as the logged URL below shows no port.
        QCOMPARE(request.address.port, std::string("443"));
        QVERIFY(request.address.https);
        // "/" becomes %2F, "+" becomes %2B and "=" becomes %3D, so the key stays a single path
        // segment. Left as it is, its slash would split the path in two.
        QCOMPARE(request.address.target, std::string("/v1/k3y%2Fwith%2Bodd%3Dchars/sms/send.json"));
        QCOMPARE(formDecoded(request.body), "receptor=09121234567&message=" + kMessage.text + "&sender=10008663");
        QVERIFY(std::find(request.headers.begin(), request.headers.end(),
                          std::pair<std::string, std::string>("Content-Type", "application/x-www-form-urlencoded")) !=
                request.headers.end());
        QCOMPARE(gatewayUrlForLog(config), std::string("https://api.kavenegar.com/v1/***/sms/send.json"));
    }

    // The JSON shape: the key in a header, the number in an array, the text as a JSON string.
    void theJsonShape()
    {
        const SmsGatewayConfig config = loadGatewayConfig(QStringLiteral(NESTARA_DEPLOY_DIR "/sms-gateway.json.example.json").toStdString());
        const GatewayRequest request = gatewayRequest(config, kMessage);
        QCOMPARE(request.address.target, std::string("/v1/send/bulk"));
        // Gives an empty string for a header that is not there, so the comparisons below fail
        // instead of reading past the end. Names must match in case.
        const auto header = [&](const std::string &name) {
            for (const auto &[n, value] : request.headers)
                if (n == name)
                    return value;
            return std::string();
        };
        QCOMPARE(header("X-API-KEY"), std::string(kKey));
        QCOMPARE(header("Content-Type"), std::string("application/json"));
        const auto body = nlohmann::json::parse(request.body);
        QCOMPARE(body["mobiles"], nlohmann::json::array({"09121234567"}));
        QCOMPARE(body["messageText"].get<std::string>(), kMessage.text);
        // Read as 64 bits because the line number does not fit in 32; it must also be a JSON
        // number and not text.
        QCOMPARE(body["lineNumber"].get<std::int64_t>(), std::int64_t(30007732000000));
        QVERIFY(gatewayUrlForLog(config).find(kKey) == std::string::npos);
    }

    void whatMeansSuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        // Success needs both a good HTTP status and the configured field with the right value and
        // type. A 200 with 418 inside fails, and so does "200" as text, a field at the wrong level
        // or a body that is not JSON; a 500 fails whatever its body says.
        QTest::newRow("taken") << 200 << QByteArray("{\"return\":{\"status\":200}}") << true;
        QTest::newRow("a failure in a 200") << 200 << QByteArray("{\"return\":{\"status\":418}}") << false;
        QTest::newRow("the field as text") << 200 << QByteArray("{\"return\":{\"status\":\"200\"}}") << false;
        QTest::newRow("no such field") << 200 << QByteArray("{\"status\":200}") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("OK") << false;
        QTest::newRow("an error status with a good body") << 500 << QByteArray("{\"return\":{\"status\":200}}") << false;
    }

    void whatMeansSuccess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        const SmsGatewayConfig config = loadGatewayConfig(QStringLiteral(NESTARA_DEPLOY_DIR "/sms-gateway.form.example.json").toStdString());
        QCOMPARE(gatewayTookMessage(config, status, body.toStdString()), success);
    }

    // A placeholder in a value is not filled in again: the text cannot bring the key in.
    void valuesAreFilledInOnce()
    {
        const QString path = written(_dir, QStringLiteral("gateway.json"),
                                     "{\"url\": \"http://127.0.0.1:9/send\", \"json\": {\"t\": \"{text}\"}, \"key_env\": \"NESTARA_TEST_SMS_KEY\"}");
        const SmsGatewayConfig config = loadGatewayConfig(path.toStdString());
        // A port written in the URL is kept, and plain http is accepted for this loopback address.
        // Nothing is sent to it, since the request is only built.
        QCOMPARE(config.address.port, std::string("9"));
        QVERIFY(!config.address.https);
        // The text itself contains {key}, and a key source is configured, so a second pass over
        // the filled-in body would put the key into the message.
        const GatewayRequest request = gatewayRequest(config, OutgoingMessage{"09121234567", "say {key}", "000000"});
        QCOMPARE(nlohmann::json::parse(request.body)["t"].get<std::string>(), std::string("say {key}"));
    }

private:
    QTemporaryDir _dir;
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::SmsGatewayConfigTest)
#include "test_server_sms_gateway.moc"
