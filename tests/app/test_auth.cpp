/*
 * Exercises signing in, proving a code, signing out and the storage underneath, against a scripted
 * local HTTP service and preferences files. The earlier cases build a TestContext, drive the
 * notifier of authControllerProvider and compare the outcome in up to three places: the
 * controller's bool, the token storage and the requests the service recorded. The later ones work
 * on PreferencesStore directly, where each write is a task and it matters when it lands on disk. A
 * route has to be scripted before the call that reaches it. Every case builds its own service,
 * context or folder, so none depends on another having run.
 */
#include "app/core/theme/theme_controller.h"
#include "app/core/network/api_providers.h"
#include "app/core/network/error_message.h"
#include "app/core/storage/token_storage.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/features/auth/data/auth_repository.h"
#include "tests/support/await.h"
#include "tests/support/fake_service.h"
#include "tests/support/test_helpers.h"

#include <qcoro/qcorotimer.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace nestara;
using namespace nestara::test;

// QTest runs each private slot as a case. A slot whose name ends in _data fills the table for the
// slot it is named after, which then runs once per row.
class TestAuth : public QObject {
    Q_OBJECT

private slots:
    void preferencesMustBeOverridden()
    {
        // No overrides are given, so the read itself has to throw. Handing back a default storage
        // would let an application that forgot to set one up run on unnoticed.
        platform::state::Container bare;
        try {
            bare.read(tokenStorageProvider);
            QFAIL("expected a failure");
        } catch (const NotImplementedError &e) {
            QVERIFY(QString(e.what()).contains("must be overridden"));
        }
    }

    void initialStateComesFromTheStoreWithoutARequest_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("signedIn");
        // The first row holds no value and the other two hold a string. Signed in follows from the
        // optional having a value, not from what the string says.
        QTest::newRow("no token") << std::optional<QString>() << false;
        QTest::newRow("token") << std::optional<QString>("abc") << true;
        QTest::newRow("empty token") << std::optional<QString>("") << true;
    }

    void initialStateComesFromTheStoreWithoutARequest()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, signedIn);
        FakeService service;
        QVERIFY(service.start());
        TestContext ctx({.baseUrl = service.baseUrl(), .token = token});
        QCOMPARE(ctx.container().read(authControllerProvider), signedIn);
        // The controller gave its answer synchronously from storage. A single recorded request
        // would mean that starting the application depends on the network.
        QCOMPARE(service.requestCount(), 0);
    }

    void loginStoresTheTokenBeforeTheStateTurnsTrue()
    {
        FakeService service;
        QVERIFY(service.start());
        service.route("POST", "/auth/login", ScriptedReply::json(200, R"({"access_token": "tok-1", "is_new_user": true})"));
        TestContext ctx({.baseUrl = service.baseUrl()});
        auto &c = ctx.container();
        QObject owner;
        QList<std::optional<QString>> tokenWhenNotified;
        // The listener reads the storage at the very moment the state turns true. If the
        // controller changed its state first and wrote afterwards, the list would hold an empty
        // optional instead of tok-1.
        c.listen(authControllerProvider, &owner, [&](bool signedIn) {
            if (signedIn)
                tokenWhenNotified << c.read(tokenStorageProvider)->read();
        });
        const SignInStep step = await(c.notifier(authControllerProvider)->login("09121234567"));
        // std::get throws when the step holds another alternative, so this line also proves that a
        // 200 reply ends in SignedIn and not in a CodeChallenge.
        QVERIFY(std::get<SignedIn>(step).isNew);
        // Comparing the whole list also fixes the number of notifications: signing in turns the
        // state true exactly once.
        QCOMPARE(tokenWhenNotified, QList<std::optional<QString>>({QString("tok-1")}));
        // The body is compared byte for byte, so an added field or a space in the JSON fails here.
        QCOMPARE(service.lastRequest().body, QByteArray(R"({"phone":"09121234567"})"));
        QVERIFY(!service.lastRequest().hasHeader("authorization"));
    }

    void badLoginRepliesStoreNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The text "true" must not be coerced to a bool: a field of the wrong type spoils the
        // whole reply, although the token beside it is readable.
        QTest::newRow("is_new_user as text") << 200 << QByteArray(R"({"access_token": "t", "is_new_user": "true"})") << messages::kGeneric;
        QTest::newRow("token missing") << 200 << QByteArray(R"({"is_new_user": false})") << messages::kGeneric;
        QTest::newRow("token null") << 200 << QByteArray(R"({"access_token": null, "is_new_user": false})") << messages::kGeneric;
        QTest::newRow("array reply") << 200 << QByteArray(R"([])") << messages::kGeneric;
        // The one row where the service's own sentence reaches the family. The others expect the
        // generic message, as their bodies offer no detail to show.
        QTest::newRow("422 detail") << 422 << QByteArray(R"({"detail": "شماره معتبر نیست"})") << "شماره معتبر نیست";
        // The same body would sign in under status 200. Only 200 and 202 are read as answers to a
        // login, so another success code counts as a failure.
        QTest::newRow("201 with a token") << 201 << QByteArray(R"({"access_token": "t", "is_new_user": false})") << messages::kGeneric;
        // The 202 rows each spoil one field of an otherwise complete challenge: the code was not
        // sent, its length is missing, its length is 0, or the wait is -1 second.
        QTest::newRow("202 code not sent") << 202 << QByteArray(R"({"code_sent": false, "code_length": 6, "expires_in": 600, "resend_after": 60})") << messages::kGeneric;
        QTest::newRow("202 no length") << 202 << QByteArray(R"({"code_sent": true, "expires_in": 600, "resend_after": 60})") << messages::kGeneric;
        QTest::newRow("202 length 0") << 202 << QByteArray(R"({"code_sent": true, "code_length": 0, "expires_in": 600, "resend_after": 60})") << messages::kGeneric;
        QTest::newRow("202 negative wait") << 202 << QByteArray(R"({"code_sent": true, "code_length": 6, "expires_in": 600, "resend_after": -1})") << messages::kGeneric;
    }

    void badLoginRepliesStoreNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakeService service;
        QVERIFY(service.start());
        service.route("POST", "/auth/login", ScriptedReply::json(status, body));
        TestContext ctx({.baseUrl = service.baseUrl()});
        auto &c = ctx.container();
        try {
            await(c.notifier(authControllerProvider)->login("09121234567"));
            QFAIL("expected a failure");
        } catch (...) {
            // std::current_exception() is only set while the handler runs, so the message has to
            // be worked out inside the catch block.
            QCOMPARE(errorMessage(std::current_exception()), message);
        }
        // Storage and state are checked separately, since a rejected reply could leave a token
        // behind while the state still says signed out.
        QVERIFY(!c.read(tokenStorageProvider)->read());
        QVERIFY(!c.read(authControllerProvider));
    }

    // A service that asks for a code gives no session yet: nothing is stored until the code is proved.
    void aCodeIsProvedBeforeAnythingIsStored()
    {
        FakeService service;
        QVERIFY(service.start());
        service.route("POST", "/auth/login",
                      ScriptedReply::json(202, R"({"code_sent": true, "code_length": 5, "expires_in": 600, "resend_after": 45})"));
        service.route("POST", "/auth/verify",
                      ScriptedReply::json(401, R"({"detail": "کد واردشده درست نیست.", "attempts_left": 4})"));
        TestContext ctx({.baseUrl = service.baseUrl()});
        auto &c = ctx.container();
        const SignInStep step = await(c.notifier(authControllerProvider)->login("09121234567"));
        // A reference into step, which therefore has to stay alive for as long as the challenge is
        // read.
        const auto &challenge = std::get<CodeChallenge>(step);
        // The three numbers differ (5, 45 and 600), so a mix-up between the length, the wait and
        // the expiry would show.
        QCOMPARE(challenge.codeLength, 5);
        QCOMPARE(challenge.resendAfter, std::chrono::seconds(45));
        QCOMPARE(challenge.expiresIn, std::chrono::seconds(600));
        QVERIFY(!c.read(authControllerProvider));
        try {
            await(c.notifier(authControllerProvider)->verify("09121234567", "12345"));
            QFAIL("expected a failure");
        } catch (...) {
            QCOMPARE(errorMessage(std::current_exception()), QString("کد واردشده درست نیست."));
        }
        // A wrong code leaves things as they were after the login reply, and the same controller
        // can be asked to verify again.
        QVERIFY(!c.read(tokenStorageProvider)->read());
        QVERIFY(!c.read(authControllerProvider));

        // Scripting the same method and path again takes the place of the 401, so the next attempt
        // succeeds.
        service.route("POST", "/auth/verify", ScriptedReply::json(200, R"({"access_token": "tok-2", "is_new_user": false})"));
        // verify returns whether the user is new. The reply says false, hence the negation; a
        // failure would throw instead.
        QVERIFY(!await(c.notifier(authControllerProvider)->verify("09121234567", "54321")));
        QCOMPARE(service.lastRequest().body, QByteArray(R"({"phone":"09121234567","code":"54321"})"));
        QVERIFY(!service.lastRequest().hasHeader("authorization"));
        QCOMPARE(c.read(tokenStorageProvider)->read(), std::optional<QString>("tok-2"));
        QVERIFY(c.read(authControllerProvider));
    }

    void updateNameSendsGenderOnlyWhenGiven()
    {
        FakeService service;
        QVERIFY(service.start());
        service.route("PATCH", "/me", ScriptedReply::json(200, "{}"));
        TestContext ctx({.baseUrl = service.baseUrl(), .token = "t"});
        auto repository = ctx.container().read(authRepositoryProvider);
        await(repository->updateName("سارا", std::nullopt));
        await(repository->updateName("سارا", QString("female")));
        // Without a gender the key is left out altogether instead of being sent as null.
        QCOMPARE(service.requests().at(0).body, QString(R"({"name":"سارا"})").toUtf8());
        QCOMPARE(service.requests().at(1).body, QString(R"({"name":"سارا","gender":"female"})").toUtf8());
        QCOMPARE(service.requests().at(1).header("authorization"), QByteArray("Bearer t"));
    }

    void logoutClearsTheTokenAndIsSafeWhenSignedOut()
    {
        // No service is started here, so logging out has to finish without an answer from one.
        TestContext ctx({.baseUrl = "http://127.0.0.1:9/api/v1", .token = "t"});
        auto &c = ctx.container();
        await(c.notifier(authControllerProvider)->logout());
        QVERIFY(!c.read(authControllerProvider));
        QVERIFY(!c.read(tokenStorageProvider)->read());
        // With no token left, a second logout must still complete. An exception out of await would
        // fail the case.
        await(c.notifier(authControllerProvider)->logout());
        QVERIFY(!c.read(authControllerProvider));
    }

    void logoutForgetsAtOnceAndReportsAFileThatCannotBeWritten()
    {
        TestContext ctx({.baseUrl = "http://127.0.0.1:9/api/v1", .token = "t"});
        auto &c = ctx.container();
        // The file is broken only after the context has taken up the token, so there is something
        // in memory to forget and a write that is bound to fail.
        QVERIFY(ctx.breakPreferencesFile());
        // A QCoro task starts running when it is called, up to its first suspension. What the next
        // checks see was done in that first stretch, before the event loop had a turn.
        auto loggingOut = c.notifier(authControllerProvider)->logout();
        // Nothing awaited yet: nothing of the family is left in memory.
        QVERIFY(!c.read(authControllerProvider));
        QVERIFY(!c.read(tokenStorageProvider)->read());
        try {
            // The failed write surfaces only when the task is awaited. The task is moved because
            // it cannot be copied.
            await(std::move(loggingOut));
            QFAIL("expected a failure");
        } catch (const StorageError &) {
        }
    }

    void preferenceChangesLandInOrderAndNoneIsLostAtExit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        auto open = [&] {
            PreferencesStore::Options options;
            options.filePath = path;
            return await(PreferencesStore::open(std::move(options)));
        };
        // Declared outside the block so that the tasks outlive the local store handle, which is
        // released while none of them has been awaited.
        std::vector<QCoro::Task<>> writes;
        {
            const auto store = open();
            for (const char *id : {"shab", "sahar", "baran", "gol"})
                writes.push_back(store->setString(kThemeIdKey, id));
            // Removing a key that was never set is queued like any other change and must end
            // without an error.
            writes.push_back(store->remove("never-set"));
        }
        // A second store on the same path sees what reached the disk. Four writes went to one key,
        // so "gol" shows both that the last one landed and that none overtook it.
        QCOMPARE(open()->getString(kThemeIdKey), std::optional<QString>("gol"));
        // Awaiting the tasks at the end rethrows any error a write ended with, which would
        // otherwise pass unseen.
        for (auto &write : writes)
            await(std::move(write));
    }

    // A task that never resumes (the window closed while it waited) keeps the store alive past the
    // application. Its writes still finish as the application ends, which waits for its shared
    // pool; a thread of the store's own would be cut off by the process exit wherever it stood
    // (and now and then held the exit on Windows).
    void writesOfAStoreKeptPastTheApplicationFinishWithIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        PreferencesStore::Options options;
        options.filePath = path;
        const auto kept = await(PreferencesStore::open(std::move(options)));
        std::vector<QCoro::Task<>> writes;
        // Thirty writes are queued with no await between them, so the wait below has a backlog to
        // finish.
        for (int i = 0; i < 30; ++i)
            writes.push_back(kept->setString(QStringLiteral("key%1").arg(i), QStringLiteral("value%1").arg(i)));
        QThreadPool::globalInstance()->waitForDone(); // what QCoreApplication's destructor waits for
        // The file is read with QSettings instead of the store, whose memory would show the values
        // even if nothing had been written. waitForDone runs no event loop, so the writes have to
        // reach the disk without one.
        const QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.allKeys().size(), 30);
        QCOMPARE(file.value("key29").toString(), QStringLiteral("value29"));
        for (auto &write : writes)
            await(std::move(write));
    }

    void theTokenSurvivesARestartInAnOwnerOnlyFile()
    {
        QString path;
        {
            TestContext ctx({.baseUrl = "http://127.0.0.1:9/api/v1", .token = "persisted-token"});
            path = ctx.preferencesPath();
            const QFileInfo file(path);
            // Masking out the owner's read and write bits must leave nothing, so a group, other or
            // execute bit fails. Qt reports the file's owner and the current user separately,
            // which is why both pairs are listed.
            QCOMPARE(file.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                     QFile::Permissions());
            const QFileInfo folder(file.absolutePath());
            QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                     QFile::Permissions());

            // Reopening the same file (a restart) gives the token back.
            PreferencesStore::Options options;
            options.filePath = path;
            options.secretKeys = {kAccessTokenKey};
            const auto reopened = await(PreferencesStore::open(std::move(options)));
            QCOMPARE(reopened->getString(kAccessTokenKey), std::optional<QString>("persisted-token"));
        }
    }

    void secretsGoToTheCredentialStoreWhenThereIsOne_data()
    {
        QTest::addColumn<bool>("answersLater");
        QTest::newRow("answers at once") << false;
        // As the system's stores do (a job finished from the event loop): the caller is resumed
        // from there, after its own frame has been suspended.
        QTest::newRow("answers from the event loop") << true;
    }

    void secretsGoToTheCredentialStoreWhenThereIsOne()
    {
        QFETCH(bool, answersLater);

        // An in-memory credential store standing in for the system's.
        class MemorySecrets final : public SecretStore {
        public:
            // Takes the map by reference, so that each store opened over it finds what an earlier
            // one wrote. The map has to outlive them all.
            MemorySecrets(std::map<QString, QString> &values, bool answersLater)
                : _values(values), _answersLater(answersLater)
            {
            }
            // The key is taken by value: it then lives in the coroutine frame, whereas a reference
            // could dangle once answer() suspends.
            QCoro::Task<ReadResult> read(QString key) override
            {
                co_await answer();
                const auto it = _values.find(key);
                // A missing key is an ordinary answer with its own status, not an exception.
                co_return it == _values.end() ? ReadResult{Status::NotFound, {}} : ReadResult{Status::Ok, it->second};
            }
            QCoro::Task<Status> write(QString key, QString value) override
            {
                co_await answer();
                _values[key] = value;
                co_return Status::Ok;
            }
            QCoro::Task<Status> remove(QString key) override
            {
                co_await answer();
                _values.erase(key);
                co_return Status::Ok;
            }

        private:
            // Without the delay this completes with no suspension, so the caller goes straight on.
            // With it, the caller resumes from a timer in the event loop.
            QCoro::Task<> answer() const
            {
                if (_answersLater)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            }
            std::map<QString, QString> &_values;
            bool _answersLater;
        };

        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        std::map<QString, QString> keychain;
        auto open = [&] {
            PreferencesStore::Options options;
            options.filePath = path;
            options.secretKeys = {kAccessTokenKey};
            // Each open gets a new MemorySecrets over the same map, as a restarted application
            // would find the system's store unchanged.
            options.secretStore = std::make_unique<MemorySecrets>(keychain, answersLater);
            return await(PreferencesStore::open(std::move(options)));
        };
        auto store = open();
        QVERIFY(store->usesCredentialStore());
        await(store->setString(kAccessTokenKey, "in-keychain"));
        await(store->setString(kThemeIdKey, "shab"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes are searched: the theme id has to be there, which proves that the file was
        // written at all, and the token must not be.
        const QByteArray contents = file.readAll();
        QVERIFY(!contents.contains("in-keychain"));
        QVERIFY(contents.contains("shab"));
        QCOMPARE(keychain[kAccessTokenKey], QString("in-keychain"));
        QCOMPARE(open()->getString(kAccessTokenKey), std::optional<QString>("in-keychain"));
        // Signing out removes it from the store again.
        await(store->remove(kAccessTokenKey));
        QVERIFY(!keychain.contains(kAccessTokenKey));
        QCOMPARE(open()->getString(kAccessTokenKey), std::nullopt);
    }
};

// Registers the type of the token column, which QTest passes through its data table by metatype.
// The macro has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<QString>)

QTEST_GUILESS_MAIN(TestAuth)
#include "test_auth.moc"
