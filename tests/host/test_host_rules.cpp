// The host's pure rules: DPI scaling, the Windows command-line rules, UTF-16 to UTF-8, what the
// window does with each message, and the colour-mode registry value.

#include "host/rules/command_line.h"
#include "host/rules/dark_mode.h"
#include "host/rules/dpi_scaling.h"
#include "host/rules/window_messages.h"

#include <QTest>

#include <optional>
#include <string>
#include <vector>

using namespace nestara::host;

// Pins down the host's decision functions as plain input and output, without opening a window or
// reading the registry. Most tests come in pairs: a slot ending in _data fills a table, and Qt
// Test runs the slot of the same name once per row, which fetches its columns by name. The
// declarations here let the standard-library types and the action enum travel through those
// tables. The tests share no state, so they can run singly or in any order.
Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)
Q_DECLARE_METATYPE(BaseMessageAction)

namespace nestara::test {

namespace {

// Puts brackets around every argument before joining, so that empty arguments and inner blanks
// stay visible: app, an empty argument and x give "[app] [] [x]", not a blurred run of spaces.
QString show(const std::vector<std::u16string> &arguments)
{
    QStringList shown;
    for (const auto &argument : arguments)
        shown << QStringLiteral("[%1]").arg(QString::fromStdU16String(argument));
    return shown.join(QLatin1Char(' '));
}

// The parentheses matter: with braces the two values would be taken as a list of characters
// instead of a count and a unit.
std::u16string repeated(std::size_t count, char16_t unit) { return std::u16string(count, unit); }

} // namespace

class TestHostRules : public QObject {
    Q_OBJECT

private slots:
    void dpiScaling_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QRect>("expected");
        // The factor is dpi / 96, and it applies to position and size alike. At 120 it is 1.25, so
        // 1280 x 720 becomes 1600 x 900, while 10 becomes 12.5 and loses its fraction.
        QTest::newRow("100 %") << 96u << QRect(10, 10, 1280, 720);
        QTest::newRow("125 %") << 120u << QRect(12, 12, 1600, 900);
        QTest::newRow("150 %") << 144u << QRect(15, 15, 1920, 1080);
        QTest::newRow("175 % truncates 17.5") << 168u << QRect(17, 17, 2240, 1260);
        QTest::newRow("75 % truncates 7.5") << 72u << QRect(7, 7, 960, 540);
    }
    void dpiScaling()
    {
        QFETCH(unsigned, dpi);
        QFETCH(QRect, expected);
        const ScaledBounds bounds = scaleToDpi(Point{10, 10}, Size{1280, 720}, dpi);
        QCOMPARE(QRect(bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height), expected);
    }

    void splitCommandLine_data()
    {
        QTest::addColumn<std::u16string>("line");
        // Plain literals are enough for this column because Qt Test stores a streamed C string as
        // a QString.
        QTest::addColumn<QString>("expected");
        QTest::newRow("program only") << std::u16string(u"app.exe") << "[app.exe]";
        QTest::newRow("blanks and tabs separate, none left over")
            << std::u16string(u"app.exe  a\tb \t c \t") << "[app.exe] [a] [b] [c]";
        // In the program name a backslash never escapes: the name runs from its opening quote to
        // the next quote, unlike the arguments after it.
        QTest::newRow("quoted program keeps its backslashes and blanks")
            << std::u16string(u"\"C:\\Program Files\\app.exe\" x") << "[C:\\Program Files\\app.exe] [x]";
        QTest::newRow("an argument right after the quoted program")
            << std::u16string(u"\"C:\\app.exe\"next") << "[C:\\app.exe] [next]";
        QTest::newRow("quotes group and vanish") << std::u16string(u"app \"two words\" a\"b c\"d")
                                                 << "[app] [two words] [ab cd]";
        QTest::newRow("empty quotes are an empty argument") << std::u16string(u"app \"\" x") << "[app] [] [x]";
        QTest::newRow("backslashes alone are literal") << std::u16string(u"app a\\b c\\\\d e\\")
                                                       << "[app] [a\\b] [c\\\\d] [e\\]";
        // Before a quote, backslashes count in pairs. One gives a literal quote; three give one
        // backslash and a literal quote.
        QTest::newRow("odd backslashes escape the quote") << std::u16string(u"app a\\\"b c\\\\\\\"d")
                                                          << "[app] [a\"b] [c\\\"d]";
        // Two backslashes become one and the quote then opens a group, which is why the blank
        // between b and c does not split. Four become two.
        QTest::newRow("even backslashes halve, the quote delimits")
            << std::u16string(u"app a\\\\\"b c\" d\\\\\\\\\"e\"") << "[app] [a\\b c] [d\\\\e]";
        // The doubled quote leaves quoted mode, so the blank after b separates, and the last quote
        // merely opens a group that stays empty.
        QTest::newRow("doubled quote inside quotes is one quote and ends them")
            << std::u16string(u"app \"a\"\"b c\"") << "[app] [a\"b] [c]";
        // The first quote opens, the next two yield one literal quote and close. The same happens
        // after x.
        QTest::newRow("tripled quotes") << std::u16string(u"app \"\"\"x\"\"\"") << "[app] [\"x\"]";
        QTest::newRow("unterminated quote runs to the end") << std::u16string(u"app \"open  end")
                                                            << "[app] [open  end]";
        // The program name ends at the first blank, here before any character, yet it still takes
        // the first place in the result.
        QTest::newRow("leading blank: empty program name") << std::u16string(u" x") << "[] [x]";
    }
    void splitCommandLine()
    {
        QFETCH(std::u16string, line);
        QFETCH(QString, expected);
        const auto split = SplitCommandLine(line.c_str());
        // Must come before the dereference below; on failure QVERIFY leaves the function.
        QVERIFY(split.has_value());
        QCOMPARE(show(*split), expected);
    }

    void commandLineArguments()
    {
        // A null line is told apart from an empty result here, whereas CommandLineArguments turns
        // it into an empty list.
        QVERIFY(!SplitCommandLine(nullptr).has_value());
        QVERIFY(CommandLineArguments(nullptr).empty());
        QCOMPARE(CommandLineArguments(u"app.exe"), std::vector<std::string>{});

        // The program name is dropped; arguments become UTF-8; an invalid one stays, as empty text.
        const std::u16string line = u"\"C:\\nestara.exe\" --x \u0646\u0633\u062a\u0627\u0631\u0627 bad" +
                                    std::u16string{char16_t(0xD800)} + u" last";
        // One lone surrogate empties its whole argument, so the letters "bad" go too. The empty
        // entry keeps "last" at index 3.
        const std::vector<std::string> expected = {"--x", "\u0646\u0633\u062a\u0627\u0631\u0627", "", "last"};
        QCOMPARE(CommandLineArguments(line.c_str()), expected);
    }

    void toUtf8_data()
    {
        QTest::addColumn<std::u16string>("text");
        // Rows must wrap their literals in std::string, since a bare one would be stored as a
        // QString and not match the column type.
        QTest::addColumn<std::string>("expected");
        QTest::newRow("empty") << std::u16string() << std::string();
        QTest::newRow("ascii") << std::u16string(u"--flag=1") << std::string("--flag=1");
        QTest::newRow("persian") << std::u16string(u"\u0646\u0633\u062a\u0627\u0631\u0627")
                                 << std::string("\u0646\u0633\u062a\u0627\u0631\u0627");
        QTest::newRow("two-byte and three-byte") << std::u16string(u"\u00e9\u20ac") << std::string("\u00e9\u20ac");
        QTest::newRow("surrogate pair") << std::u16string(u"a\U0001F600b") << std::string("a\U0001F600b");
        QTest::newRow("lone high surrogate") << std::u16string{u'a', char16_t(0xD83D), u'b'} << std::string();
        QTest::newRow("high surrogate at the end") << std::u16string{u'a', char16_t(0xD83D)} << std::string();
        QTest::newRow("lone low surrogate") << std::u16string{char16_t(0xDE00), u'a'} << std::string();
        // The limit counts UTF-16 units, so longer text is cut, not refused.
        QTest::newRow("cut at 32767 units") << repeated(40000, u'a') << std::string(32767, 'a');
        // The high half is unit 32767 and the low half falls beyond the limit. What remains ends
        // in a lone surrogate, so the whole text comes back empty.
        QTest::newRow("a pair cut in half by the limit")
            << repeated(32766, u'a') + u"\U0001F600" << std::string();
        // 32765 + 2 units just fit and "zz" is dropped. The result is 32769 bytes long, so the
        // limit does not apply to the UTF-8 output.
        QTest::newRow("a pair just inside the limit")
            << repeated(32765, u'a') + u"\U0001F600" + u"zz" << std::string(32765, 'a') + "\U0001F600";
    }
    void toUtf8()
    {
        QFETCH(std::u16string, text);
        QFETCH(std::string, expected);
        const std::string converted = ToUtf8(text.c_str());
        // Comparing sizes first makes a failure on the long rows report two numbers instead of a
        // bare false.
        QCOMPARE(converted.size(), expected.size());
        QVERIFY(converted == expected);
    }

    void toUtf8OfNothing() { QCOMPARE(ToUtf8(nullptr), std::string()); }

    void baseMessageTable_data()
    {
        QTest::addColumn<unsigned>("message");
        QTest::addColumn<BaseMessageAction>("action");
        QTest::newRow("destroyed") << messages::kDestroy << BaseMessageAction::Closed;
        QTest::newRow("size") << messages::kSize << BaseMessageAction::ResizeContent;
        QTest::newRow("activate") << messages::kActivate << BaseMessageAction::FocusContent;
        QTest::newRow("dpi changed") << messages::kDpiChanged << BaseMessageAction::MoveToSuggestedRect;
        QTest::newRow("colourisation") << messages::kColorizationChanged << BaseMessageAction::ApplyDarkMode;
        QTest::newRow("close goes to the default") << messages::kClose << BaseMessageAction::Default;
        // The table leaves this message at Default because reloadsSystemFonts decides on it
        // separately; see fontReload.
        QTest::newRow("font change is the host's") << messages::kFontChange << BaseMessageAction::Default;
        QTest::newRow("paint") << 0x000Fu << BaseMessageAction::Default;
    }
    void baseMessageTable()
    {
        QFETCH(unsigned, message);
        QFETCH(BaseMessageAction, action);
        QCOMPARE(baseMessageAction(message), action);
    }

    void closedSteps_data()
    {
        QTest::addColumn<int>("liveWindows");
        QTest::addColumn<bool>("quitWhenClosed");
        QTest::addColumn<bool>("unregister");
        QTest::addColumn<bool>("postQuit");
        // The two results are independent: unregister follows from a count of zero, postQuit from
        // quitWhenClosed alone.
        QTest::newRow("main window") << 1 << true << false << true;
        QTest::newRow("secondary window") << 1 << false << false << false;
        QTest::newRow("last object gone, quitting") << 0 << true << true << true;
        QTest::newRow("last object gone") << 0 << false << true << false;
    }
    void closedSteps()
    {
        QFETCH(int, liveWindows);
        QFETCH(bool, quitWhenClosed);
        QFETCH(bool, unregister);
        QFETCH(bool, postQuit);
        // The namespace is spelled out because the slot of the same name hides the function inside
        // this class. The extra parentheses keep the macro from splitting the braces at their
        // comma.
        QCOMPARE(nestara::host::closedSteps(liveWindows, quitWhenClosed), (ClosedSteps{unregister, postQuit}));
    }

    void fontReload_data()
    {
        QTest::addColumn<unsigned>("message");
        QTest::addColumn<bool>("hasViewController");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("font change with a view") << messages::kFontChange << true << true;
        // Both conditions are needed: the right message without a view controller reloads nothing,
        // nor does another message with one.
        QTest::newRow("font change without a view") << messages::kFontChange << false << false;
        QTest::newRow("another message") << messages::kSize << true << false;
    }
    void fontReload()
    {
        QFETCH(unsigned, message);
        QFETCH(bool, hasViewController);
        QFETCH(bool, reloads);
        QCOMPARE(reloadsSystemFonts(message, hasViewController), reloads);
    }

    void darkTitleBar_data()
    {
        QTest::addColumn<std::optional<std::uint32_t>>("value");
        QTest::addColumn<std::optional<bool>>("dark");
        QTest::newRow("0: apps use the dark mode") << std::optional<std::uint32_t>(0) << std::optional<bool>(true);
        QTest::newRow("1: light") << std::optional<std::uint32_t>(1) << std::optional<bool>(false);
        // Only 0 means dark; other values count as light.
        QTest::newRow("any other value: light") << std::optional<std::uint32_t>(0xFFFFFFFFu)
                                                << std::optional<bool>(false);
        // An empty optional in gives an empty optional out, a third answer distinct from light.
        QTest::newRow("unreadable: unchanged") << std::optional<std::uint32_t>() << std::optional<bool>();
    }
    void darkTitleBar()
    {
        QFETCH(std::optional<std::uint32_t>, value);
        QFETCH(std::optional<bool>, dark);
        QCOMPARE(darkTitleBarFor(value), dark);
    }
};

} // namespace nestara::test

// Runs without an application object, so a test that needs an event loop or widgets cannot simply
// be added under this macro.
QTEST_APPLESS_MAIN(nestara::test::TestHostRules)
#include "test_host_rules.moc"
