/*
 * Answers a path with bytes compiled into the program, so the console's styling, icon and fonts
 * need no file on disk. The request path is compared with four fixed names, and a match comes back
 * as a view of the bytes with its content type. The style sheet itself names the two font paths in
 * its font-face rules, and the pages' head names the style sheet and the icon. Those names are
 * plain text in each place, so a path has to be changed in all of them together.
 */
#include "server/console/console_assets.h"

// Built from node_modules/vazirmatn (see server/CMakeLists.txt).
extern const std::string_view kVazirmatnRegular;
// The extern matters on a const: without it the name would be local to this file and have no
// connection to the generated definition. Both declarations also stand outside the namespace,
// because inside it they would name different variables.
extern const std::string_view kVazirmatnBold;

namespace nestara::server::console {

namespace {

// The application's turquoise palette; every rule is here, since the pages allow no inline style.
constexpr std::string_view kStyleSheet = R"css(@font-face { font-family: Vazirmatn; font-weight: 400; font-display: swap;
  src: url("/fonts/vazirmatn-regular.woff2") format("woff2"); }
@font-face { font-family: Vazirmatn; font-weight: 700; font-display: swap;
  src: url("/fonts/vazirmatn-bold.woff2") format("woff2"); }
:root { --ink: #102a2c; --muted: #4f6b6d; --surface: #ffffff; --ground: #eef6f5; --accent: #00796b;
  --accent-ink: #ffffff; --danger: #b3261e; --line: #c9dcda; }
* { box-sizing: border-box; }
body { margin: 0; font-family: Vazirmatn, sans-serif; color: var(--ink); background: var(--ground);
  line-height: 1.8; direction: rtl; }
.bar { display: flex; flex-wrap: wrap; align-items: center; gap: 16px; padding: 12px 24px;
  background: var(--accent); color: var(--accent-ink); }
.brand { font-weight: 700; font-size: 1.1rem; }
.bar nav { display: flex; flex-wrap: wrap; gap: 8px; flex: 1; }
.bar nav a { color: var(--accent-ink); text-decoration: none; padding: 4px 12px; border-radius: 16px; }
.bar nav a[aria-current="page"] { background: rgba(255, 255, 255, 0.2); font-weight: 700; }
.bar .who { display: flex; align-items: center; gap: 8px; }
main { max-width: 980px; margin: 0 auto; padding: 24px; }
h1 { font-size: 1.5rem; margin: 8px 0 16px; }
h2 { font-size: 1.15rem; margin: 0 0 4px; }
h2.section { margin: 32px 0 12px; }
.item { background: var(--surface); border: 1px solid var(--line); border-radius: 16px; padding: 16px 20px;
  margin-bottom: 16px; }
.meta { color: var(--muted); font-size: 0.9rem; margin: 0 0 8px; }
.text { white-space: pre-wrap; overflow-wrap: anywhere; margin: 0 0 8px; }
.comment { margin: 4px 0; white-space: pre-wrap; overflow-wrap: anywhere; }
.reports { padding-inline-start: 20px; }
.actions { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-end; border-top: 1px solid var(--line);
  padding-top: 12px; }
form.decision { display: flex; flex-wrap: wrap; gap: 8px; align-items: flex-end; }
label { display: flex; flex-direction: column; font-size: 0.9rem; color: var(--muted); gap: 2px; }
input, select, button { font: inherit; }
input, select { padding: 6px 10px; border: 1px solid var(--line); border-radius: 8px; background: var(--surface);
  color: var(--ink); min-width: 12rem; }
button { padding: 6px 18px; border: none; border-radius: 18px; background: var(--accent); color: var(--accent-ink);
  cursor: pointer; }
button.danger { background: var(--danger); }
button.quiet { background: transparent; color: inherit; border: 1px solid currentColor; }
.notice { padding: 10px 16px; border-radius: 12px; background: #d8efe9; }
.notice.error { background: #fbe3e1; color: var(--danger); }
.empty { color: var(--muted); }
.search { display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-end; margin-bottom: 16px; }
.sign-in { display: flex; flex-direction: column; gap: 12px; max-width: 360px; background: var(--surface);
  padding: 24px; border-radius: 16px; border: 1px solid var(--line); }
table.log { width: 100%; border-collapse: collapse; background: var(--surface); }
.log th, .log td { text-align: start; padding: 8px 10px; border-bottom: 1px solid var(--line); vertical-align: top; }
)css";

// A house on the application's turquoise, so the browser's tab has an icon of its own.
constexpr std::string_view kIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="8" fill="#00796b"/>)svg"
    R"svg(<path d="M16 7 6 15h3v10h5v-6h4v6h5V15h3z" fill="#fff"/></svg>)svg";

} // namespace

// The comparison is exact and sees the whole string: "/console.css" matches, while "/console.css/"
// or a different letter case gives none. The returned views own nothing; the style sheet and the
// icon behind them are literals that last as long as the program.
std::optional<Asset> assetAt(std::string_view path)
{
    if (path == "/favicon.svg")
        return Asset{kIcon, "image/svg+xml"};
    if (path == "/console.css")
        return Asset{kStyleSheet, "text/css; charset=utf-8"};
    if (path == "/fonts/vazirmatn-regular.woff2")
        return Asset{kVazirmatnRegular, "font/woff2"};
    // The bold file serves weight 700, which the style sheet asks for in the brand and in the link
    // of the current section.
    if (path == "/fonts/vazirmatn-bold.woff2")
        return Asset{kVazirmatnBold, "font/woff2"};
    return std::nullopt;
}

} // namespace nestara::server::console
