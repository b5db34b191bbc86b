/*
 * Pins down how strictly the JSON readers treat a value: which kinds a reader takes and which it
 * refuses with a DecodeError. The tables pair a small document with its outcome; the slot of the
 * same name parses it, runs one reader on the field "v", or listOf on the whole document, and
 * compares. The rows allow one conversion, an integer read as a real.
 */
#include "platform/json/strict_json.h"

#include <QTest>

using namespace platform::json;

Q_DECLARE_METATYPE(std::string)

class TestStrictJson : public QObject {
    Q_OBJECT

private slots:
    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("ok");

        // Integers vs reals.
        QTest::newRow("int from int") << "int" << R"({"v": 2})" << true;
        // The decimal point decides, not the value: 2.0 is parsed as a real and refused, although
        // it equals 2.
        QTest::newRow("int from real 2.0") << "int" << R"({"v": 2.0})" << false;
        QTest::newRow("int from text") << "int" << R"({"v": "2"})" << false;
        QTest::newRow("int null") << "int" << R"({"v": null})" << false;
        QTest::newRow("int absent") << "int" << R"({})" << false;
        QTest::newRow("double from int") << "double" << R"({"v": 35})" << true;
        QTest::newRow("double from real") << "double" << R"({"v": 35.5})" << true;
        QTest::newRow("double from bool") << "double" << R"({"v": true})" << false;
        // Text and booleans.
        QTest::newRow("string") << "string" << R"({"v": "سلام"})" << true;
        QTest::newRow("string from number") << "string" << R"({"v": 1})" << false;
        QTest::newRow("bool") << "bool" << R"({"v": false})" << true;
        QTest::newRow("bool from text") << "bool" << R"({"v": "true"})" << false;
        QTest::newRow("bool null") << "bool" << R"({"v": null})" << false;
        // Nullable: present, may be null.
        QTest::newRow("nullable null") << "nullableInt" << R"({"v": null})" << true;
        QTest::newRow("nullable absent") << "nullableInt" << R"({})" << false;
        QTest::newRow("nullable wrong type") << "nullableInt" << R"({"v": 1.5})" << false;
        // Optional: absent or null.
        QTest::newRow("optional absent") << "optionalString" << R"({})" << true;
        QTest::newRow("optional null") << "optionalString" << R"({"v": null})" << true;
        QTest::newRow("optional wrong type") << "optionalString" << R"({"v": 3})" << false;
        // Not an object at all.
        QTest::newRow("array instead of object") << "int" << R"([1])" << false;
        // Lists of scalars.
        QTest::newRow("string list") << "stringList" << R"({"v": ["a", "b"]})" << true;
        QTest::newRow("string list with number") << "stringList" << R"({"v": ["a", 1]})" << false;
        QTest::newRow("string list null") << "stringList" << R"({"v": null})" << false;
    }

    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QString, document);
        QFETCH(bool, ok);
        // Parsed outside the try block, so only a refusal by the reader can count as a failed
        // read.
        const Json j = Json::parse(document.toStdString());
        const std::map<QString, std::function<void()>> readers = {
            {"int", [&] { requireInt(j, "v"); }},
            {"double", [&] { requireDouble(j, "v"); }},
            {"string", [&] { requireString(j, "v"); }},
            {"bool", [&] { requireBool(j, "v"); }},
            {"nullableInt", [&] { nullableInt(j, "v"); }},
            {"optionalString", [&] { optionalString(j, "v"); }},
            {"stringList", [&] { requireStringList(j, "v"); }},
        };
        bool succeeded = true;
        try {
            // at() throws std::out_of_range for an unknown reader name, which the DecodeError
            // handler does not take, so a misspelt row cannot pass as a refusal.
            readers.at(reader)();
        } catch (const DecodeError &) {
            succeeded = false;
        }
        QCOMPARE(succeeded, ok);
    }

    void values()
    {
        const Json j = Json::parse(R"({"lat": 35, "n": null, "s": "x", "big": 9007199254740993})");
        QCOMPARE(requireDouble(j, "lat"), 35.0);
        QCOMPARE(nullableString(j, "n"), std::optional<std::string>());
        QCOMPARE(optionalString(j, "s"), std::optional<std::string>("x"));
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; read through
        // a double it would become 9007199254740992.
        QCOMPARE(requireInt(j, "big"), std::int64_t(9007199254740993));
    }

    void listOfDecodesInOrderAndFailsWhole_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("expected"); // -1: fails
        QTest::newRow("empty") << "[]" << 0;
        QTest::newRow("two") << R"([{"id": 1}, {"id": 2}])" << 2;
        QTest::newRow("null") << "null" << -1;
        QTest::newRow("object") << R"({"id": 1})" << -1;
        QTest::newRow("non-object element") << R"([{"id": 1}, 2])" << -1;
        // The second id is a real, so the whole list fails; the good first element is not returned
        // alone.
        QTest::newRow("one bad element") << R"([{"id": 1}, {"id": 2.0}])" << -1;
    }

    void listOfDecodesInOrderAndFailsWhole()
    {
        QFETCH(QString, document);
        QFETCH(int, expected);
        const Json j = Json::parse(document.toStdString());
        try {
            const auto ids = listOf<std::int64_t>(j, [](const Json &o) { return requireInt(o, "id"); });
            // Where a failure is expected this also catches a wrong success: a list of two has
            // size 2, never -1.
            QCOMPARE(int(ids.size()), expected);
            // The ids in the table count from 1, so index 0 must hold 1 and index 1 must hold 2,
            // which proves the order.
            for (std::size_t i = 0; i < ids.size(); ++i)
                QCOMPARE(ids[i], std::int64_t(i + 1));
        } catch (const DecodeError &) {
            QCOMPARE(expected, -1);
        }
    }
};

// Needs no widgets or display, so a main with only a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestStrictJson)
#include "test_strict_json.moc"
