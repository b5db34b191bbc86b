// The pieces of a directory import that need no database: the CSV reader, the checks of single
// values against the package definition, the mapping file and the ids of an export.

#include "server/directory/csv_reader.h"
#include "server/directory/mapping.h"
#include "server/directory/package_check.h"
#include "server/directory/uuid.h"

#include <QtTest>

namespace nestara::test {

using namespace nestara::server::directory;

namespace {

// Records as "line:field|field|..." lines, for one comparison per case.
QString describe(const CsvTable &table)
{
    // The number before the colon is the line on which the record starts, and the header is not
    // among the records: "a,b\n1,2\n" becomes "2:1|2".
    QStringList lines;
    for (const CsvRecord &record : table.records) {
        QStringList fields;
        for (const std::string &field : record.fields)
            fields << QString::fromStdString(field);
        lines << QString::number(record.line) + ":" + fields.join('|');
    }
    return lines.join('\n');
}

} // namespace

class DirectoryCsvTest : public QObject {
    Q_OBJECT

private slots:
    void readsRecords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("records");
        QTest::newRow("plain, LF") << QByteArray("a,b\n1,2\n3,4\n") << "2:1|2\n3:3|4";
        // Both kinds of line end give the same records, and the last record counts even when no
        // line end follows it.
        QTest::newRow("CRLF, no final line end") << QByteArray("a,b\r\n1,2\r\n3,4") << "2:1|2\n3:3|4";
        QTest::newRow("quoted comma") << QByteArray("a,b\n\"x, y\",2\n") << "2:x, y|2";
        // The outer quotes enclose the field and each doubled quote inside stands for one, so
        // three quotes in a row at the start leave one in the value.
        QTest::newRow("doubled quotes") << QByteArray("a\n\"\"\"+44 1234\"\"\"\n") << "2:\"+44 1234\"";
        QTest::newRow("quoted line breaks count as lines") << QByteArray("a,b\n\"one\ntwo\r\nthree\",2\nx,y\n")
                                                           << "2:one\ntwo\r\nthree|2\n5:x|y";
        // Two commas separate three fields, all of them empty; such a line is a record, not a
        // blank line.
        QTest::newRow("empty fields") << QByteArray("a,b,c\n,,\n") << "2:||";
        QTest::newRow("blank lines left out") << QByteArray("a\n1\n\n\r\n2\n") << "2:1\n5:2";
        QTest::newRow("Persian text") << QByteArray("a\n\"تهران، ونک\"\n") << "2:تهران، ونک";
    }

    void readsRecords()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, records);
        QCOMPARE(describe(readCsv(text.toStdString())), records);
    }

    void refusesWhatIsNotCsv_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("problem");
        // The literal is split in two because "a" and "b" are hex digits, and \xBF would otherwise
        // take them in.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "a,b\n1,2\n") << 1
                                         << "the file begins with a byte-order mark; save it as UTF-8 without one";
        QTest::newRow("Latin-1") << QByteArray("a\nok\ncaf\xE9\n") << 3 << "the text is not UTF-8";
        // C0 AF spells "/" in two bytes where one is enough, a form UTF-8 forbids.
        QTest::newRow("overlong UTF-8") << QByteArray("a\n\xC0\xAF\n") << 2 << "the text is not UTF-8";
        // D8 opens a two-byte sequence, and the text ends before its second byte.
        QTest::newRow("UTF-8 cut short at the end") << QByteArray("a\n\xD8") << 2 << "the text is not UTF-8";
        // These three bytes would decode to U+D800, half of a UTF-16 pair and not a character of
        // its own.
        QTest::newRow("encoded surrogate") << QByteArray("a\n\xED\xA0\x80\n") << 2 << "the text is not UTF-8";
        QTest::newRow("quote never closed") << QByteArray("a,b\n1,2\n\"open,3\n4,5\n") << 3
                                            << "a quoted field is never closed";
        QTest::newRow("text after a closing quote") << QByteArray("a\n\"x\"y\n") << 2
                                                    << "text after the closing quote of a field";
        QTest::newRow("quote inside a bare field") << QByteArray("a\nx\"y\n") << 2
                                                   << "a quote inside a field that does not begin with one";
        QTest::newRow("empty file") << QByteArray() << 1 << "the file is empty; it needs at least its header";
        QByteArray huge("a\nok\n\"");
        // One byte more than the bound; fieldOfTheBoundIsRead() covers the bound itself.
        huge.append(QByteArray(kMaxCsvFieldBytes + 1, 'x'));
        huge.append("\"\n");
        QTest::newRow("field past the bound") << huge << 3 << "a field is larger than 64 KiB";
    }

    void refusesWhatIsNotCsv()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, problem);
        try {
            readCsv(text.toStdString());
            // Reached only when the reader accepts the text without throwing.
            QFAIL("read");
        } catch (const CsvError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), problem);
            QCOMPARE(error.line(), static_cast<std::size_t>(line));
        }
    }

    void fieldOfTheBoundIsRead()
    {
        const std::string field(kMaxCsvFieldBytes, 'x');
        // The bound is inclusive: a field of exactly this size is read whole.
        QCOMPARE(readCsv("a\n" + field + "\n").records.at(0).fields.at(0).size(), kMaxCsvFieldBytes);
    }

    void writtenRecordsReadBack()
    {
        // Each value tests something different in the quoting: nothing special, a comma, quotes, a
        // line break, an empty field and text outside ASCII.
        const std::vector<std::string> fields = {"plain", "a, b", "say \"hi\"", "two\r\nlines", "", "تهران"};
        // csvLine ends its own record, so two calls joined together make a file with a header and
        // one record.
        const CsvTable table = readCsv(csvLine({"1", "2", "3", "4", "5", "6"}) + csvLine(fields));
        QCOMPARE(table.records.at(0).fields, fields);
    }

    // Each row describes a field by type, format and allowed values, then gives a value and the
    // problem expected for it.
    void checksValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem"); // empty: fine
        const QStringList any;
        QTest::newRow("uuid") << "string" << "uuid" << any << "ac148810-d857-441c-9679-408f346de14b" << "";
        QTest::newRow("uuid upper case") << "string" << "uuid" << any << "AC148810-D857-441C-9679-408F346DE14B" << "";
        // The hex digits are all there, but the hyphens are required as well.
        QTest::newRow("not a uuid") << "string" << "uuid" << any << "ac148810d857441c9679408f346de14b"
                                    << "\"ac148810d857441c9679408f346de14b\" is not a UUID";
        // A sign, a fraction and an exponent are all accepted.
        QTest::newRow("number") << "number" << "" << any << "-12.5e2" << "";
        QTest::newRow("not a number") << "number" << "" << any << "12,5" << "\"12,5\" is not a number";
        // Common number parsers take "inf" as a number, so it has to be refused explicitly.
        QTest::newRow("infinity") << "number" << "" << any << "inf" << "\"inf\" is not a number";
        QTest::newRow("date") << "date" << "" << any << "2024-02-29" << "";
        // 2024 is a leap year and 2023 is not, so the day is checked against the calendar and not
        // only for its form.
        QTest::newRow("no such date") << "date" << "" << any << "2023-02-29"
                                      << "\"2023-02-29\" is not a date (YYYY-MM-DD)";
        // Fractions of a second are allowed.
        QTest::newRow("date-time") << "datetime" << "" << any << "2023-03-15T10:30:45.123Z" << "";
        QTest::newRow("not a date-time") << "datetime" << "" << any << "yesterday"
                                         << "\"yesterday\" is not a date and time (YYYY-MM-DDTHH:MM:SSZ)";
        QTest::newRow("time") << "time" << "" << any << "08:30:00" << "";
        QTest::newRow("enumerated") << "string" << "" << QStringList{"active", "inactive"} << "inactive" << "";
        QTest::newRow("not enumerated") << "string" << "" << QStringList{"active", "inactive"} << "closed"
                                        << "\"closed\" is not one of active, inactive";
        QTest::newRow("e-mail") << "string" << "email" << any << "a@example.com" << "";
        QTest::newRow("not an e-mail") << "string" << "email" << any << "a.example.com"
                                       << "\"a.example.com\" is not an e-mail address";
        QTest::newRow("uri") << "string" << "uri" << any << "http://example.com" << "";
        QTest::newRow("not a uri") << "string" << "uri" << any << "example dot com"
                                   << "\"example dot com\" is not a URI";
    }

    void checksValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, format);
        QFETCH(QStringList, allowed);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        FieldDefinition field{"f", type.toStdString(), format.toStdString(), false, false, {}};
        // With no choices in the list, the field has no enumeration and the value is judged by
        // type and format alone.
        for (const QString &choice : allowed)
            field.allowed.push_back(choice.toStdString());
        const auto found = valueProblem(field, value.toStdString());
        // No problem comes back as an empty optional, which turns into the empty text the rows use
        // for a good value.
        QCOMPARE(QString::fromStdString(found.value_or("")), problem);
    }

    void mappingFileIsReadWithItsProblems()
    {
        Problems problems;
        const Mapping mapping = parseMapping("# a comment\n"
                                             "term BD-1800 = health   # trailing comment\n"
                                             "term 3f7b145d-84af-42d7-8fae-eaca714b02b2 = bank\n"
                                             "city Teheran City = تهران\n"
                                             "otherwise = education\n"
                                             "term X = hospital\n"
                                             "nonsense\n",
                                             "map.txt", problems);
        QCOMPARE(mapping.categoryOf("BD-1800", "some-id").value_or(""), std::string("health"));
        // A term can be matched by its id as well as by its code; here the code is empty.
        QCOMPARE(mapping.categoryOf("", "3f7b145d-84af-42d7-8fae-eaca714b02b2").value_or(""), std::string("bank"));
        // No line of the mapping names this code: the program's own category codes are understood
        // without a rule.
        QCOMPARE(mapping.categoryOf("nestara:category:fertility", "").value_or(""), std::string("fertility"));
        // An unknown term gives nothing, even though the mapping has an "otherwise" category. That
        // fallback is kept apart, for the caller to apply.
        QVERIFY(!mapping.categoryOf("unknown", "unknown"));
        QCOMPARE(mapping.otherwise.value_or(""), std::string("education"));
        // City names are stored in folded form, so a lookup has to fold its name too. "Teheran
        // City" and "teheran-city" then meet at the same key.
        QCOMPARE(mapping.cityAliases.at(normalCityName("teheran-city")), std::string("تهران"));
        QCOMPARE(problems.errorCount(), std::size_t(2));
        QCOMPARE(problems.all().at(0).describe(),
                 std::string("map.txt:6: \"hospital\" is not a category: kindergarten, health, fertility, counseling, "
                             "municipal, bank, recreation or education"));
        QCOMPARE(problems.all().at(1).line, std::size_t(7));
    }

    void cityNamesAreFolded()
    {
        // Arabic yeh and kaf, a half-space and Latin case make no difference.
        QCOMPARE(normalCityName("شيراز"), normalCityName("شیراز"));
        QCOMPARE(normalCityName("كرج"), normalCityName("کرج"));
        QCOMPARE(normalCityName("  TEHRAN "), normalCityName("tehran"));
        // Guards against folding so much that different cities become the same.
        QVERIFY(normalCityName("Tabriz") != normalCityName("Tehran"));
    }

    void exportIdsAreStableVersion5Uuids()
    {
        const std::string id = nestaraUuid("centre 1 service");
        // The id depends only on the text it is made from, so repeated exports give a centre the
        // same id.
        QCOMPARE(id, nestaraUuid("centre 1 service"));
        QVERIFY(id != nestaraUuid("centre 2 service"));
        QVERIFY(isUuid(id));
        // In the 8-4-4-4-12 layout the version digit comes first in the third group, at index 8 +
        // 1 + 4 + 1 = 14.
        QCOMPARE(id[14], '5');
        // The fourth group starts at index 19, and its first digit holds the variant, which for
        // standard UUIDs is 8, 9, a or b.
        QVERIFY(std::string("89ab").find(id[19]) != std::string::npos);
    }
};

} // namespace nestara::test

// No window system is needed, and neither is a server: the tests call the functions directly.
QTEST_GUILESS_MAIN(nestara::test::DirectoryCsvTest)
#include "test_directory_csv.moc"
