// Holds our command-line splitting and UTF-16 conversion against the system's own functions
// (CommandLineToArgvW, WideCharToMultiByte) on the lines where the rules are subtle.

#include "host/rules/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::u16string &text) { return nestara::host::ToUtf8(text.c_str()); }

std::string systemUtf8(const wchar_t *text)
{
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), length, nullptr, nullptr);
    out.pop_back();
    return out;
}

} // namespace

int main()
{
    const std::vector<std::u16string> lines = {
        uR"(app.exe)",
        uR"(app.exe a b  c)",
        uR"("C:\Program Files\app.exe" --flag "two words")",
        uR"("C:\dir\app.exe"next arg)",
        uR"(app.exe "a\"b" c\\"d e" f\\\"g h\i)",
        uR"(app.exe a\\\\"b c" d)",
        uR"(app.exe "a""b" "a""b c" """x""" "")",
        uR"(app.exe """" x "unterminated tail)",
        u"app.exe \t tabbed\targs \t",
        u"app.exe \u0641\u0627\u0631\u0633\u06cc \"\U0001F600 x\"",
        uR"(app.exe a"b c"d "e"f)",
        u" leading",
    };
    int failures = 0;
    for (const auto &line : lines) {
        const auto ours = nestara::host::SplitCommandLine(line.c_str());
        int count = 0;
        LPWSTR *theirs = CommandLineToArgvW(reinterpret_cast<const wchar_t *>(line.c_str()), &count);
        bool same = ours && theirs && static_cast<int>(ours->size()) == count;
        for (int i = 0; same && i < count; ++i)
            same = utf8((*ours)[static_cast<std::size_t>(i)]) == systemUtf8(theirs[i]);
        if (!same) {
            ++failures;
            std::printf("MISMATCH %s\n  ours:", utf8(line).c_str());
            if (ours)
                for (const auto &argument : *ours)
                    std::printf(" [%s]", utf8(argument).c_str());
            std::printf("\n  system:");
            for (int i = 0; theirs && i < count; ++i)
                std::printf(" [%s]", systemUtf8(theirs[i]).c_str());
            std::printf("\n");
        }
        LocalFree(theirs);
    }

    const std::vector<std::u16string> texts = {u"plain", u"\u0646\u0633\u062a\u0627\u0631\u0627", u"\U0001F600",
                                               std::u16string{char16_t(0xD800), u'x'},
                                               std::u16string{u'x', char16_t(0xDC00)}};
    for (const auto &text : texts) {
        if (utf8(text) != systemUtf8(reinterpret_cast<const wchar_t *>(text.c_str()))) {
            ++failures;
            std::printf("UTF-8 MISMATCH for a text of %zu units\n", text.size());
        }
    }
    std::printf("%s\n", failures ? "crosscheck failed" : "crosscheck ok");
    return failures ? 1 : 0;
}
