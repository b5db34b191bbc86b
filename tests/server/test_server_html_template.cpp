// The review console's templates: the only way a value reaches a page is escaped.

#include "server/console/html_template.h"

#include <QtTest>

namespace nestara::test {

using server::Html;
using server::Template;
using server::TemplateData;

// Renders small templates and compares the whole output, so both a lost escape and a stray byte
// fail. A Template is built from source text, then render() fills its tags from a TemplateData and
// returns an Html, whose text() is the page. Plain strings are escaped on the way in, while an
// Html passes through as markup, which is how fragments nest. Broken syntax throws when the
// Template is built, unsuitable data only when it is rendered.
class HtmlTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void valuesAreEscaped_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("a script") << QByteArray("<script>alert(1)</script>")
                                  << QByteArray("&lt;script&gt;alert(1)&lt;/script&gt;");
        QTest::newRow("quotes leaving an attribute") << QByteArray(R"(x" onfocus="y' z)")
                                                      << QByteArray("x&quot; onfocus=&quot;y&#39; z");
        QTest::newRow("an ampersand and an entity") << QByteArray("A & B &amp; C") << QByteArray("A &amp; B &amp;amp; C");
        // The literal is split because a hex escape takes in every hex digit that follows, and
        // "abc" are hex digits. The override U+202E becomes one U+FFFD.
        QTest::newRow("right-to-left override") << QByteArray("\xe2\x80\xae" "abc") << QByteArray("\xef\xbf\xbd" "abc");
        QTest::newRow("an isolate and its end") << QByteArray("\xe2\x81\xa6x\xe2\x81\xa9")
                                               << QByteArray("\xef\xbf\xbdx\xef\xbf\xbd");
        QTest::newRow("an embedding") << QByteArray("\xe2\x80\xaay") << QByteArray("\xef\xbf\xbdy");
        // Only the control bytes are replaced; the printable "[2J" between them stays.
        QTest::newRow("escape and bell") << QByteArray("a\x1b[2J\x07") << QByteArray("a\xef\xbf\xbd[2J\xef\xbf\xbd");
        QTest::newRow("a C1 control") << QByteArray("a\xc2\x85") << QByteArray("a\xef\xbf\xbd");
        // One replacement for each bad byte: ff, c0 and af give three.
        QTest::newRow("not UTF-8") << QByteArray("a\xff\xc0\xafz") << QByteArray("a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz");
        QTest::newRow("a cut sequence") << QByteArray("ab\xd8") << QByteArray("ab\xef\xbf\xbd");
        // Must come back unchanged: the half-space and the right-to-left mark are invisible too,
        // but unlike the overrides above they survive, as do newline and tab.
        QTest::newRow("Persian with a half-space, marks and lines")
            << QByteArray("می‌خواهم\n\xe2\x80\x8f«خانه»\t۱۲") << QByteArray("می‌خواهم\n\xe2\x80\x8f«خانه»\t۱۲");
        // Output is not scanned again for tags; a second pass would look up "secret", which the
        // data lacks, and throw.
        QTest::newRow("template syntax is only text") << QByteArray("{{secret}}") << QByteArray("{{secret}}");
    }

    void valuesAreEscaped()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, shown);
        // One value goes into a quoted attribute and into text, and both must come out the same,
        // so quotes are escaped in text as well.
        const Template page("<p title=\"{{v}}\">{{v}}</p>");
        const std::string out = page.render(TemplateData().set("v", value.toStdString())).text();
        QCOMPARE(QByteArray::fromStdString(out), "<p title=\"" + shown + "\">" + shown + "</p>");
    }

    void markupComesOnlyFromTemplates()
    {
        const Template inner("<b>{{name}}</b>");
        const Template outer("<div>{{inner}}|{{text}}</div>");
        Html joined = inner.render(TemplateData().set("name", "<i>"));
        joined.append(inner.render(TemplateData().set("name", "&")));
        // The joined Html goes in as it is: a second escape would turn &lt;i&gt; into
        // &amp;lt;i&amp;gt;. The same kind of markup given as a string is escaped.
        const std::string out =
            outer.render(TemplateData().set("inner", joined).set("text", std::string("<b>not markup</b>"))).text();
        QCOMPARE(out, std::string("<div><b>&lt;i&gt;</b><b>&amp;</b>|&lt;b&gt;not markup&lt;/b&gt;</div>"));
    }

    void sections()
    {
        // Inside an item, a name is looked up in the item first, then outside: "owner" comes from
        // the outer data, while item a's true flag hides the outer false one.
        const Template page("{{#items}}[{{name}} of {{owner}}{{#flag}}!{{/flag}}]{{/items}}{{^items}}none{{/items}}"
                            "{{^flag}} quiet{{/flag}}");
        TemplateData::List items;
        items.push_back(TemplateData().set("name", "a").set("flag", true));
        items.push_back(TemplateData().set("name", "b").set("flag", false));
        TemplateData data;
        data.set("owner", "<o>").set("items", items).set("flag", false);
        QCOMPARE(page.render(data).text(), std::string("[a of &lt;o&gt;!][b of &lt;o&gt;] quiet"));
        // Setting a name again replaces its value. An empty list counts as absent, so the inverted
        // section prints "none", and the true flag silences " quiet".
        data.set("items", TemplateData::List()).set("flag", true);
        QCOMPARE(page.render(data).text(), std::string("none"));
    }

    void malformedTemplatesAreRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("unclosed tag") << "a {{name";
        QTest::newRow("unclosed section") << "{{#items}}x";
        QTest::newRow("mismatched section") << "{{#a}}x{{/b}}";
        QTest::newRow("stray closing") << "x{{/a}}";
        QTest::newRow("empty tag") << "{{}}";
        QTest::newRow("unescaped form of another engine") << "{{{name}}}";
        QTest::newRow("raw marker of another engine") << "{{&name}}";
        QTest::newRow("a name with a space") << "{{na me}}";
    }

    void malformedTemplatesAreRefused()
    {
        QFETCH(QString, source);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Template(source.toStdString()));
    }

    void dataMustNameEveryValue()
    {
        const Template page("{{missing}}");
        // A missing name throws instead of leaving a blank. The Template is built outside the
        // macro, since invalid_argument is itself a logic_error and would pass here.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, page.render(TemplateData().set("other", "x")));
        // The name exists, but a list cannot fill a plain value tag.
        const Template list("{{items}}");
        QVERIFY_THROWS_EXCEPTION(std::logic_error, list.render(TemplateData().set("items", TemplateData::List())));
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::HtmlTemplateTest)
#include "test_server_html_template.moc"
