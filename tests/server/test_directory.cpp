// An operator loads centres from an HSDS 3.0 package and writes them out again with
// `nestara-server directory ...`, beside a running server, on SQLite or PostgreSQL.

#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace nestara::test {

namespace {

// The build gives the folder as a string literal, which joins with the file name at compile time.
// Imports of the example use this mapping, while an exported folder is imported without one.
const QString kExampleMapping = QStringLiteral(NESTARA_DIRECTORY_MAPPINGS "/hsds-example.map");

// A package folder of the test's own, made from a folder of CSVs and the standard's definition.
class Package {
public:
    // Copies the files of the folder but not its subfolders, so a test can edit or remove them and
    // leave the source as it was.
    explicit Package(const QString &from)
    {
        const QDir source(from);
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), path(name));
        // A definition that came with the copied files is kept; the standard's is added only when
        // there is none.
        if (!QFile::exists(path(QStringLiteral("datapackage.json"))))
            QFile::copy(QStringLiteral(NESTARA_HSDS_DEFINITION), path(QStringLiteral("datapackage.json")));
    }

    QString folder() const { return _dir.path(); }
    QString path(const QString &name) const { return _dir.filePath(name); }
    // A file that cannot be opened reads as empty, so replace() then fails because its text is not
    // found.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes the bytes as given, with no text mode, so CRLF line ends stay as the caller wrote
    // them. A failed QVERIFY marks the test as failed but returns only from this function, not
    // from the test that called it.
    void write(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Changes every occurrence of `from`. A text that is not there fails the test, since the
    // package would otherwise stay whole and the row would test nothing.
    void replace(const QString &name, const QByteArray &from, const QByteArray &to) const
    {
        const QByteArray content = read(name);
        QVERIFY2(content.contains(from), qPrintable(name + ": " + QString::fromUtf8(from)));
        write(name, QByteArray(content).replace(from, to));
    }

private:
    // Removes the folder and everything in it when the package is destroyed.
    QTemporaryDir _dir;
};

// Runs the command as a process of its own on the database the running server has open. For
// example {"export", folder} becomes `directory export <folder> --db <location>`.
ToolRun directory(const ServerProcess &server, QStringList arguments)
{
    return runServerCommand(QStringList{QStringLiteral("directory")} + arguments +
                            QStringList{QStringLiteral("--db"), server.databasePath()});
}

// What is in `more` comes after the mapping, so a test can add --check or --prune.
ToolRun importExample(const ServerProcess &server, const Package &package, QStringList more = {})
{
    return directory(server, QStringList{QStringLiteral("import"), package.folder(), QStringLiteral("--mapping"),
                                         kExampleMapping} + more);
}

// Sends no token, so the tests that use it also show that these addresses need no sign-in. A body
// that is not JSON gives a discarded value instead of an exception.
Json hsds(const ServerProcess &server, const std::string &target)
{
    return Json::parse(httpRequest(server.port(), "GET", target).body, nullptr, false);
}

// Every centre list the app can ask for: each city alone and with each category.
std::vector<std::string> everyServicesQuery()
{
    // Makes 91 queries: one with no filter, then for each of 10 cities one alone and 8 with a
    // category, 1 + 10 * 9.
    std::vector<std::string> queries = {"/services"};
    for (int city = 1; city <= 10; ++city) {
        const std::string ofCity = "/services?city_id=" + std::to_string(city);
        queries.push_back(ofCity);
        for (const char *category : {"kindergarten", "health", "fertility", "counseling", "municipal", "bank",
                                     "recreation", "education"})
            queries.push_back(ofCity + "&category=" + category);
    }
    return queries;
}

// Returns a pointer into `centres`, or null when no centre has the name. The array must outlive
// the pointer, so callers that read the centre keep the reply in a local variable first.
const Json *centreNamed(const Json &centres, const std::string &name)
{
    for (const Json &centre : centres) {
        if (centre.value("name", "") == name)
            return &centre;
    }
    return nullptr;
}

// How a row of brokenPackagesWriteNothing spoils the package. ReplaceText uses both `from` and
// `to`, WriteFile and PrependBytes use only `to`, and RemoveFile uses neither. Rows store the
// value as an int to match the type of their column.
enum Edit { ReplaceText, WriteFile, RemoveFile, PrependBytes };

} // namespace

// QtTest calls init() and cleanup() around each test and each data row, so each one gets a new
// server, a new database and an unedited copy of the example. That is why the tests can state
// exact numbers: a new database holds 96 centres, and the first one imported gets the number 97.
class DirectoryTest : public QObject {
    Q_OBJECT

private slots:
    // The server has to be listening before the session is made, because the session takes its
    // port once and keeps it. When a check here fails, QtTest does not run the test itself.
    void init()
    {
        _server = std::make_unique<ServerProcess>();
        QVERIFY2(_server->start(), qPrintable(_server->lastError()));
        _family = std::make_unique<ApiSession>(_server->port());
        QVERIFY(_family->login("09121112233").contains("access_token"));
        _example = std::make_unique<Package>(QStringLiteral(NESTARA_HSDS_EXAMPLE_DIR));
    }

    // Lets go of things in the reverse order of init(), so the server and the database it owns go
    // last.
    void cleanup()
    {
        _example.reset();
        _family.reset();
        _server.reset();
    }

    void exampleImportsWithTheDocumentedMapping()
    {
        const std::string counselling = "/services?city_id=1&category=counseling";
        // The centre must be absent at first; otherwise finding it later would not prove that the
        // import added it.
        QVERIFY(!centreNamed(_family->get(counselling).body, "Community Counselling"));

        const ToolRun run = importExample(*_server, *_example);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("added 1, changed 0, unchanged 0, removed 0\n"), qPrintable(run.out + run.err));
        QVERIFY(run.out.contains("contacts.csv: not used for centres, ignored\n"));
        // The example's location names an organisation the package does not have; the import does not need it.
        QVERIFY(run.out.contains("locations.csv:2: organization_id: \"985e4a42-bd9f-4edc-911d-0243a4640aca\" is no "
                                 "organization of organizations.csv; not used, so not needed\n"));

        // The running server answers from the new directory at its next request.
        const Json centres = _family->get(counselling).body;
        // Points into `centres`, which therefore has to stay alive for the checks below.
        const Json *centre = centreNamed(centres, "Community Counselling");
        QVERIFY2(centre, centres.dump().c_str());
        // The next number after the 96 centres the database starts with.
        QCOMPARE((*centre)["id"].get<int>(), 97);
        // The parts of the address are joined with the Persian comma. The city of the package,
        // MyCity, is not among them: it has become city_id 1 of the query.
        QCOMPARE((*centre)["address"].get<std::string>(), std::string("1-30 Main Street، MyVillage"));
        // The quotes are part of the value, not CSV quoting left behind by the reader.
        QCOMPARE((*centre)["phone"].get<std::string>(), std::string("\"+44 1234 234567\""));
        QCOMPARE((*centre)["price_level"].get<int>(), 2); // a cost option of 35
        QCOMPARE((*centre)["verified"].get<bool>(), false);
    }

    void brokenPackagesWriteNothing_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("problem");
        const QByteArray none;
        // The name of the next column is in the pattern so that the edit hits the header and not a
        // value further down.
        QTest::newRow("a column of another table")
            << int(ReplaceText) << "services.csv" << QByteArray("status,interpretation") << QByteArray("state,interpretation")
            << "services.csv:1: state: not a column of service in HSDS 3.0";
        // Unlike "state" above, "alert" is a service column in HSDS 3.0, so what is wrong here is
        // the absence of "status".
        QTest::newRow("a required column missing")
            << int(ReplaceText) << "services.csv" << QByteArray("status,interpretation") << QByteArray("alert,interpretation")
            << "services.csv:1: status: a required column is missing";
        // The byte E9 opens a three-byte sequence in UTF-8, and the comma after it cannot continue
        // one.
        QTest::newRow("not UTF-8") << int(ReplaceText) << "services.csv" << QByteArray("Community Counselling,")
                                   << QByteArray("Community Counsel\xE9,") << "services.csv:2: the text is not UTF-8";
        QTest::newRow("byte-order mark")
            << int(PrependBytes) << "organizations.csv" << none << QByteArray("\xEF\xBB\xBF")
            << "organizations.csv:1: the file begins with a byte-order mark; save it as UTF-8 without one";
        QTest::newRow("quoted line breaks before a bad id")
            << int(WriteFile) << "organizations.csv" << none
            << QByteArray("id,name,description\r\n"
                          "d9d5e0f5-d3ce-4f73-9a2f-4dd0ecc6c610,\"Example, Inc.\",\"First line\r\nsecond, \"\"quoted\"\"\r\nthird\"\r\n"
                          "not-a-uuid,Other,Other\r\n")
            << "organizations.csv:5: id: \"not-a-uuid\" is not a UUID";
        // The replacement begins with the opening quote it takes away, so the field stays quoted
        // and only its size is wrong: 70 * 1024 is 71680 bytes, and 64 KiB is 65536.
        QTest::newRow("a huge field") << int(ReplaceText) << "services.csv" << QByteArray("\"Counselling Services provided")
                                      << QByteArray("\"") + QByteArray(70 * 1024, 'x')
                                      << "services.csv:2: a field is larger than 64 KiB";
        QTest::newRow("a file missing") << int(RemoveFile) << "locations.csv" << none << none
                                        << "locations.csv: the file is missing";
        QTest::newRow("another version") << int(ReplaceText) << "datapackage.json" << QByteArray("\"version\": \"3.0.0\"")
                                         << QByteArray("\"version\": \"2.0.1\"")
                                         << "datapackage.json: version: \"2.0.1\" is not HSDS 3.0.x, the version this program reads";
        QTest::newRow("not in the enumeration")
            << int(ReplaceText) << "services.csv" << QByteArray(",active,") << QByteArray(",closed,")
            << "services.csv:2: status: \"closed\" is not one of active, inactive, defunct, temporarily closed";
        QTest::newRow("not a number") << int(ReplaceText) << "locations.csv" << QByteArray(",100,101,")
                                      << QByteArray(",north,101,") << "locations.csv:2: latitude: \"north\" is not a number";
        // Only the second group of the id changes, so it is still a well-formed UUID and fails as
        // a link, not by its form.
        QTest::newRow("a link to nothing")
            << int(ReplaceText) << "service_at_location.csv" << QByteArray(",ac148810-d857-441c-9679-408f346de14b,")
            << QByteArray(",ac148810-0000-441c-9679-408f346de14b,")
            << "service_at_location.csv:2: service_id: \"ac148810-0000-441c-9679-408f346de14b\" is no service of services.csv";
        QTest::newRow("a required value empty")
            << int(ReplaceText) << "services.csv" << QByteArray(",Community Counselling,") << QByteArray(",,")
            << "services.csv:2: name: a value is required";
        QTest::newRow("a record short of fields")
            << int(ReplaceText) << "cost_options.csv" << QByteArray("per 1 hour session\r\n")
            << QByteArray("per 1 hour session\r\nx,y\r\n") << "cost_options.csv:3: 2 fields where the header has 8";
        QTest::newRow("an id twice")
            << int(ReplaceText) << "service_at_location.csv" << QByteArray("MyCity area.\r\n")
            << QByteArray("MyCity area.\r\ne94c9f38-1e8f-4564-91d4-d53501ab1765,ac148810-d857-441c-9679-408f346de14b,"
                          "3a19ff88-4620-4d17-9830-ac1d859eb5d5,again\r\n")
            << "service_at_location.csv:3: id: \"e94c9f38-1e8f-4564-91d4-d53501ab1765\" is already used on line 2";
        // The edit is in addresses.csv, but the problem is reported on the service_at_location
        // record, the one that would become the centre. The location's coordinates, 100 and 101,
        // do not help either, as no city is within 30 km of them.
        QTest::newRow("a city the service does not have")
            << int(ReplaceText) << "addresses.csv" << QByteArray(",MyCity,") << QByteArray(",Atlantis,")
            << "service_at_location.csv:2: location_id: \"Community Counselling\" is in no Nestara city: its address "
               "names none (add a \"city\" rule to the mapping) and no city is within 30 km";
    }

    void brokenPackagesWriteNothing()
    {
        QFETCH(int, edit);
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, problem);
        switch (edit) {
        case ReplaceText:
            _example->replace(file, from, to);
            break;
        case WriteFile:
            _example->write(file, to);
            break;
        case RemoveFile:
            QVERIFY(QFile::remove(_example->path(file)));
            break;
        case PrependBytes:
            // The old content is read before write() opens the file, which empties it.
            _example->write(file, to + _example->read(file));
            break;
        }
        const ToolRun run = importExample(*_server, *_example);
        QCOMPARE(run.exitCode, 1);
        // The expected text must be a whole line of the output, not just a part of one. Other
        // problems may be reported beside it.
        QVERIFY2(run.err.split('\n').contains(problem), qPrintable(run.err));
        QVERIFY(run.err.contains("; nothing was written\n"));
        // Asks the running server too, so the claim that nothing was written does not rest on the
        // tool's own words.
        QCOMPARE(hsds(*_server, "/hsds/services")["total_items"].get<int>(), 96);
    }

    void checkStopsBeforeWriting()
    {
        const ToolRun run = importExample(*_server, *_example, {QStringLiteral("--check")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("the package is fine: 1 centres; nothing was written (--check)\n"));
        // The one valid centre was counted but not stored, or this would be 97.
        QCOMPARE(hsds(*_server, "/hsds/services")["total_items"].get<int>(), 96);
    }

    void againChangesNothingAndPruneRemovesWhatIsGone()
    {
        QCOMPARE(importExample(*_server, *_example).exitCode, 0);
        // The second run finds the centre it added before and sees no difference, so it neither
        // adds it twice nor counts it as changed.
        QVERIFY(importExample(*_server, *_example).out.contains("added 0, changed 0, unchanged 1, removed 0\n"));

        // Only the name changes and the ids stay, so the import must see the same centre with a
        // new name, not one added and one removed.
        _example->replace(QStringLiteral("services.csv"), ",Community Counselling,", ",Community Counselling Centre,");
        QVERIFY(importExample(*_server, *_example).out.contains("added 0, changed 1, unchanged 0, removed 0\n"));
        const Json counselling = _family->get("/services?city_id=1&category=counseling").body;
        const Json *renamed = centreNamed(counselling, "Community Counselling Centre");
        QVERIFY(renamed);
        QCOMPARE((*renamed)["id"].get<int>(), 97); // the number the app knows stays

        const ToolRun pruned = importExample(*_server, *_example, {QStringLiteral("--prune")});
        // The 96 centres of the new database are not in the package, so --prune removes them and
        // leaves the package's own.
        QVERIFY2(pruned.out.contains("added 0, changed 0, unchanged 1, removed 96\n"), qPrintable(pruned.out));
        QCOMPARE(hsds(*_server, "/hsds/services")["total_items"].get<int>(), 1);
        // The one centre left is in city 1, so another city has none.
        QVERIFY(_family->get("/services?city_id=2").body.empty());
    }

    void exportImportsIntoAnotherDatabaseWithTheSameReplies()
    {
        QCOMPARE(importExample(*_server, *_example).exitCode, 0);
        QTemporaryDir exported;
        // Only the parent folder exists at this point; the export makes "package" itself.
        const QString folder = exported.filePath(QStringLiteral("package"));
        const ToolRun run = directory(*_server, {QStringLiteral("export"), folder});
        QCOMPARE(run.exitCode, 0);
        // The 96 centres from the start and the imported one.
        QCOMPARE(run.out, QStringLiteral("exported 97 centres to ") + folder + "\n");
        // The export is a valid package by the standard's definition, and the same again.
        QCOMPARE(directory(*_server, {QStringLiteral("import"), folder, QStringLiteral("--check")}).exitCode, 0);
        // The export needs no mapping to be read back, here or in the other database, since its
        // terms carry codes such as nestara:category:bank that name the category.
        const Package first(folder);
        const QString again = exported.filePath(QStringLiteral("again"));
        QCOMPARE(directory(*_server, {QStringLiteral("export"), again}).exitCode, 0);
        // Compares the two exports byte by byte, so ids, order and quoting must all come out the
        // same each time.
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QVERIFY2(first.read(name) == Package(again).read(name), qPrintable(name));

        // The other database already holds a centre of its own under the number 97; the pruned
        // import frees it for the package's centre.
        ServerProcess other;
        QVERIFY2(other.start(), qPrintable(other.lastError()));
        // Gives the example's centre another identity before it goes into the second database.
        // Both files must change together, because phones.csv refers to the id in
        // service_at_location.csv and would otherwise link to nothing. The first server imported
        // its copy earlier and is not affected.
        for (const QString &file : {QStringLiteral("service_at_location.csv"), QStringLiteral("phones.csv")})
            _example->replace(file, "e94c9f38-1e8f-4564-91d4-d53501ab1765", "e94c9f38-1e8f-4564-91d4-000000000000");
        QCOMPARE(importExample(other, *_example).exitCode, 0);
        const ToolRun imported = directory(other, {QStringLiteral("import"), folder, QStringLiteral("--prune")});
        // The 96 starting centres have the same ids in both databases and stay unchanged. The
        // exported centre is added, and the one with the altered id is removed.
        QVERIFY2(imported.out.contains("added 1, changed 0, unchanged 96, removed 1\n"), qPrintable(imported.out + imported.err));
        ApiSession otherFamily(other.port());
        QVERIFY(otherFamily.login("09121112233").contains("access_token"));
        for (const std::string &query : everyServicesQuery()) {
            const HttpReply mine = _family->get(query);
            // Checked before the bodies are compared, since two equal error replies would also
            // match.
            QCOMPARE(mine.status, 200);
            // The bodies include each centre's number, so the imported centre has to be 97 here as
            // well.
            QVERIFY2(mine.body == otherFamily.get(query).body, query.c_str());
        }
    }

    void hsdsApiIsPublicAndPaged()
    {
        const Json root = hsds(*_server, "/hsds/");
        QCOMPARE(root["version"].get<std::string>(), std::string("3.0.0"));

        const Json page = hsds(*_server, "/hsds/services?per_page=10&page=10");
        // 96 centres at 10 a page make nine full pages and a tenth with 6, which is the page asked
        // for.
        QCOMPARE(page["total_items"].get<int>(), 96);
        QCOMPARE(page["total_pages"].get<int>(), 10);
        QCOMPARE(page["page_number"].get<int>(), 10);
        QCOMPARE(page["size"].get<int>(), 6);
        QCOMPARE(page["last_page"].get<bool>(), true);

        const std::string id = page["contents"][0]["id"];
        const Json service = hsds(*_server, "/hsds/services/" + id);
        QCOMPARE(service["id"].get<std::string>(), id);
        // A well-formed id that belongs to no service is not found, while the malformed values
        // below are refused with 422.
        QCOMPARE(httpRequest(_server->port(), "GET", "/hsds/services/00000000-0000-5000-8000-000000000000").status, 404);
        QCOMPARE(httpRequest(_server->port(), "GET", "/hsds/services?modified_after=yesterday").status, 422);
        // Too large a page is refused, not cut down to the limit; the 100 used below is accepted.
        QCOMPARE(httpRequest(_server->port(), "GET", "/hsds/services?per_page=1000").status, 422);

        // A category's term selects its centres; a search finds words of names and descriptions.
        const Json banks = hsds(*_server, "/hsds/services?per_page=100&taxonomy_term_id=" + bankTerm());
        QCOMPARE(banks["total_items"].get<int>(), 12);
        // The two words are percent-encoded UTF-8 with %20 as the space between them.
        QCOMPARE(hsds(*_server, "/hsds/services?search=%D8%A8%D8%A7%D9%86%DA%A9%20%D9%85%D8%B3%DA%A9%D9%86")["total_items"]
                     .get<int>(),
                 6); // "بانک مسکن"
        QCOMPARE(hsds(*_server, "/hsds/services?modified_after=2999-01-01T00:00:00Z")["total_items"].get<int>(), 0);
        // A date without a time is accepted too, and one this old leaves nothing out.
        QCOMPARE(hsds(*_server, "/hsds/services?modified_after=2000-01-01")["total_items"].get<int>(), 96);
        // %25 decodes to a percent sign, which is a wildcard in an SQL LIKE pattern. It has to be
        // searched for as plain text, and no centre contains "100%".
        QCOMPARE(hsds(*_server, "/hsds/services?search=100%25")["total_items"].get<int>(), 0);
    }

private:
    // The term of the bank category, as the API shows it on a bank's centre.
    std::string bankTerm() const
    {
        // One page of 100 holds all 96 centres, so no second page is needed.
        const Json all = hsds(*_server, "/hsds/services?per_page=100");
        for (const Json &service : all["contents"]) {
            // Looks only at the first location of each service and relies on there being one.
            for (const Json &attribute : service["service_at_locations"][0]["attributes"]) {
                // The code picks out the bank category, but the filter takes the term's id, so
                // that is what is returned.
                if (attribute["taxonomy_term"]["code"] == "nestara:category:bank")
                    return attribute["taxonomy_term_id"];
            }
        }
        return {};
    }

    // init() fills these and cleanup() empties them. The server is declared first, so it would
    // also be destroyed last.
    std::unique_ptr<ServerProcess> _server;
    std::unique_ptr<ApiSession> _family;
    std::unique_ptr<Package> _example;
};

} // namespace nestara::test

// Makes a main() with a QCoreApplication, so the tests need no display. The include after it is
// required because a class with Q_OBJECT is defined in a .cpp.
QTEST_GUILESS_MAIN(nestara::test::DirectoryTest)
#include "test_directory.moc"
