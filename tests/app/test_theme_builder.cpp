/*
 * Checks the colour arithmetic, the palette catalogue and the themes built from it. The tests
 * start with mixing, contrast and text choice, and later ones use those same functions to work out
 * what a built theme should contain. A palette goes through buildTheme(), which yields a colour
 * scheme, an app style and the widget kit's data, and colours with too little contrast are shifted
 * in small steps towards black or white on the way. Some cases therefore compare with a formula
 * and also with a fixed hex value. The last test covers the cache that keeps built themes.
 */
#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"
#include "app/core/theme/contrast.h"
#include "app/core/theme/theme_cache.h"

#include <QTest>

#include <cmath>
#include <set>

namespace nestara::test {
namespace {

// Channels are fractions from 0 to 1 with alpha first, so this is an opaque middle grey.
constexpr Color kGreyHalf{1, 0.5, 0.5, 0.5};

// Turns a missing id into an immediate stop that names it, because a reference cannot express "not
// found". Tests that expect a miss call paletteById() themselves.
const AppPalette &palette(QStringView id)
{
    const AppPalette *p = paletteById(id);
    if (!p)
        qFatal("palette missing: %s", qPrintable(id.toString()));
    return *p;
}

// Rounds to eight bits per channel, so colours that differ by less than one step can give the same
// text. Exact checks compare the Color values instead.
QString hex(const Color &c) { return c.toHexArgb(); }

// A colour whose contrast against white and against black is exactly equal in this build's
// arithmetic: the bisection boundary on the red channel, then a scan of neighbouring values.
std::optional<Color> exactTieColor()
{
    // Both ends hold from the start: at red 0 the colour is black and white text wins 21 to 1,
    // while at full red black wins with about 5.25 to 4.0. Each step keeps white winning or tying
    // at lo and black winning at hi.
    double lo = 0, hi = 1; // white wins at lo, black at hi
    // A hundred halvings are more than a double can resolve, so lo and hi end up as neighbouring
    // values around the boundary.
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        const Color c{1, mid, 0, 0};
        (contrast(kWhite, c) >= contrast(kBlack, c) ? lo : hi) = mid;
    }
    // Rounding can put an exact tie slightly off the boundary. The scan steps back 64
    // representable values and then tries 128 in rising order, from 64 below lo to 63 above it.
    double r = lo;
    for (int i = 0; i < 64; ++i)
        r = std::nextafter(r, 0.0);
    for (int i = 0; i < 128; ++i, r = std::nextafter(r, 1.0)) {
        const Color c{1, r, 0, 0};
        // Exact equality is intended here: a tolerance would accept a colour for which one side
        // still wins, and the tie rule would not be tested.
        if (contrast(kWhite, c) == contrast(kBlack, c))
            return c;
    }
    return std::nullopt;
}

} // namespace

class TestThemeBuilder : public QObject {
    Q_OBJECT
private slots:
    void colorOperationsKeepFractions();

    void contrastRatios_data();
    void contrastRatios();
    void onColorPicksTheBetterTextAndWhiteOnTies();
    void ensureContrast_data();
    void ensureContrast();

    void catalogueOrderAndLookup_data();
    void catalogueOrderAndLookup();
    void catalogueIsConsistent();
    void groupFilters_data();
    void groupFilters();

    void everyPaletteMeetsItsMinimumRatios();
    void popPrimaryDarkensOneStep();
    void firoozehKeepsItsColoursAndCorrectsOutlineAndAmber();
    void gradientsPickTheirTextAndCorrectStops();
    void monoIsFlatAndBlack();
    void neonPalettesGlow_data();
    void neonPalettesGlow();
    void accentMapsStandardCategoryColours();
    void kitThemeDataFollowsTheBuiltTheme();
    void cacheBuildsEachPaletteOnce();
};

void TestThemeBuilder::colorOperationsKeepFractions()
{
    // The third argument is the share of the second colour, so 0 gives the first, 1 the second and
    // 0.5 the middle.
    QCOMPARE(mix(kBlack, kWhite, 0.5), (Color{1, 0.5, 0.5, 0.5}));
    QCOMPARE(mix(kGreyHalf, kWhite, 3), kWhite);               // clamped
    QCOMPARE(mix(kTransparent, kWhite, -1), kTransparent);     // clamped
    // Channels stay exact fractions of 255 and are not rounded again when only the alpha changes.
    QCOMPARE(withAlpha(Color::rgb(0x123456), 0.3), (Color{0.3, 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0}));
    QCOMPARE(Color::argb(0x80FF0000).a, 0x80 / 255.0);
    // Half of 255 is 127.5, which rounds up to 128, hex 80. The stored alpha remains 0.5, unlike
    // the 0x80 / 255 of the check above.
    QCOMPARE(hex(withAlpha(kWhite, 0.5)), QStringLiteral("#80FFFFFF"));
    QCOMPARE(hex(Color::rgb(0x0a0b0c)), QStringLiteral("#FF0A0B0C"));
}

void TestThemeBuilder::contrastRatios_data()
{
    QTest::addColumn<Color>("a");
    QTest::addColumn<Color>("b");
    QTest::addColumn<double>("ratio");
    // The highest possible ratio: (1 + 0.05) / (0 + 0.05) = 21. The next row swaps the colours,
    // since the lighter one is divided by the darker whichever comes first.
    QTest::newRow("white on black") << kWhite << kBlack << 21.0;
    QTest::newRow("black on white") << kBlack << kWhite << 21.0;
    QTest::newRow("same colour") << Color::rgb(0x3A7BD5) << Color::rgb(0x3A7BD5) << 1.0;
    QTest::newRow("alpha is ignored") << withAlpha(kBlack, 0.1) << kWhite << 21.0;
    // Relative luminance of #777777 is 0.184, so (1.05 / 0.234).
    QTest::newRow("mid grey on white") << Color::rgb(0x777777) << kWhite << 4.4785;
}

void TestThemeBuilder::contrastRatios()
{
    QFETCH(Color, a);
    QFETCH(Color, b);
    QFETCH(double, ratio);
    // The tolerance allows for expected ratios written with four decimals. The symmetry check
    // below needs none, as both orders must give the same value.
    QVERIFY2(std::abs(contrast(a, b) - ratio) < 1e-3, qPrintable(QString::number(contrast(a, b), 'g', 10)));
    QCOMPARE(contrast(a, b), contrast(b, a));
}

void TestThemeBuilder::onColorPicksTheBetterTextAndWhiteOnTies()
{
    QCOMPARE(onColor(kBlack), kWhite);
    QCOMPARE(onColor(kWhite), kBlack);
    QCOMPARE(onColor(Color::rgb(0xFFE94A)), kBlack);
    QCOMPARE(onColor(Color::rgb(0x0F5F59)), kWhite);

    const auto tie = exactTieColor();
    // Whether an exact tie exists depends on floating-point rounding, so its absence skips the
    // test instead of failing it.
    if (!tie)
        QSKIP("no colour with an exact tie in this build's arithmetic");
    QCOMPARE(contrast(kWhite, *tie), contrast(kBlack, *tie));
    QCOMPARE(onColor(*tie), kWhite);

    // Over a gradient the worst stop counts; white and black stops tie at ratio 1.
    const std::array<Color, 2> whiteAndBlack{kWhite, kBlack};
    QCOMPARE(onGradient(whiteAndBlack), kWhite);
    const std::array<Color, 2> lightStops{Color::rgb(0xFFFFFF), Color::rgb(0x1D5FD1)};
    // White text scores only 1 on the white stop. Black scores 21 there and about 3.6 on the blue
    // one, so its worst case is better, although white would win on the blue stop alone.
    QCOMPARE(onGradient(lightStops), kBlack);
}

void TestThemeBuilder::ensureContrast_data()
{
    QTest::addColumn<Color>("color");
    QTest::addColumn<Color>("background");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<Color>("expected");
    // Red on white reaches 4.0: it stays red although black is the target.
    QTest::newRow("passes, far from target") << Color::rgb(0xFF0000) << kWhite << 3.0 << Color::rgb(0xFF0000);
    // Greys on white: 0.5 reads 3.97, 0.45 reads 4.6; eleven steps of 5 % towards black.
    QTest::newRow("white on white") << kWhite << kWhite << 4.5 << Color{1, 0.45, 0.45, 0.45};
    // A ratio of 22 is above the possible 21, so the correction runs to its end and must stop at
    // pure black or white. In the three rows the end is the text colour that suits the background:
    // black on white and yellow, white on black.
    QTest::newRow("unreachable on white") << Color::rgb(0x808080) << kWhite << 22.0 << kBlack;
    QTest::newRow("unreachable on black") << Color::rgb(0x808080) << kBlack << 22.0 << kWhite;
    QTest::newRow("unreachable on yellow") << Color::rgb(0xD6001C) << Color::rgb(0xFFE94A) << 22.0 << kBlack;
}

void TestThemeBuilder::ensureContrast()
{
    QFETCH(Color, color);
    QFETCH(Color, background);
    QFETCH(double, ratio);
    QFETCH(Color, expected);
    // The qualified name is needed: inside the class, the plain name finds this test method and
    // hides the free function.
    const Color result = nestara::ensureContrast(color, background, ratio);
    QCOMPARE(result.a, expected.a);
    // The colour moves in repeated small steps, so rounding errors add up in the channels and a
    // tiny tolerance is allowed. Alpha is not part of the correction and is compared without one.
    for (double channel : {result.r - expected.r, result.g - expected.g, result.b - expected.b})
        QVERIFY2(std::abs(channel) < 1e-12, qPrintable(hex(result)));
}

// An index of -1 marks an id that must not be found. Fixed positions make a reordered catalogue
// fail here, not just a missing entry.
void TestThemeBuilder::catalogueOrderAndLookup_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << QStringLiteral("firoozeh") << 0;
    QTest::newRow("dark luxe") << QStringLiteral("zomorrod") << 1;
    QTest::newRow("last") << QStringLiteral("pop") << 18;
    QTest::newRow("case matters") << QStringLiteral("Firoozeh") << -1;
    // "auto" is not a palette of its own, so a caller that accepts it has to resolve it before the
    // lookup.
    QTest::newRow("auto") << QStringLiteral("auto") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("unknown") << QStringLiteral("retro_2031") << -1;
}

void TestThemeBuilder::catalogueOrderAndLookup()
{
    QFETCH(QString, id);
    QFETCH(int, index);
    const AppPalette *found = paletteById(id);
    // Compares addresses, so the lookup must return the catalogue's own entry and not a copy of
    // it.
    QCOMPARE(found, index < 0 ? nullptr : &appPalettes[std::size_t(index)]);
}

void TestThemeBuilder::catalogueIsConsistent()
{
    std::set<QString> ids;
    for (const AppPalette &p : appPalettes) {
        ids.insert(p.id.toString());
        // This line and the next put a palette in exactly one of the dark and light groups, in
        // agreement with its isDark flag.
        QVERIFY2(p.groups.contains(ThemeGroup::dark) == p.isDark, qPrintable(p.id.toString()));
        QVERIFY2(p.groups.contains(ThemeGroup::light) != p.isDark, qPrintable(p.id.toString()));
        QVERIFY(p.heroColors.size() == 2 || p.heroColors.size() == 3);
        QCOMPARE(p.secondColors.size(), 2u);
        QCOMPARE(p.thirdColors.size(), 2u);
        QVERIFY(p.radius >= 2 && p.radius <= 30);
        QVERIFY(p.borderWidth >= 1 && p.borderWidth <= 2.5);
    }
    // A set drops repeats, so equal sizes mean that no two palettes share an id.
    QCOMPARE(ids.size(), appPalettes.size());
    QCOMPARE(palette(u"shab").name, QStringView(u"شب فیروزه‌ای"));
    QCOMPARE(label(ThemeGroup::bold), QStringLiteral("تند و تیز"));
}

void TestThemeBuilder::groupFilters_data()
{
    QTest::addColumn<ThemeGroup>("group");
    QTest::addColumn<QStringList>("ids");
    // The ids stand in catalogue order, because the test gathers them by walking the catalogue and
    // compares the lists in order. A palette that joins one of these groups has to be added at its
    // place.
    QTest::newRow("neon") << ThemeGroup::neon
                          << QStringList{QStringLiteral("neon_cyber"), QStringLiteral("neon_lime"), QStringLiteral("neon_synth")};
    QTest::newRow("kids") << ThemeGroup::kids << QStringList{QStringLiteral("shadi"), QStringLiteral("fazaei")};
    QTest::newRow("luxe") << ThemeGroup::luxe
                          << QStringList{QStringLiteral("firoozeh"), QStringLiteral("zomorrod"), QStringLiteral("aj"),
                                         QStringLiteral("nimeshab"), QStringLiteral("yaghoot")};
}

void TestThemeBuilder::groupFilters()
{
    QFETCH(ThemeGroup, group);
    QFETCH(QStringList, ids);
    QStringList found;
    for (const AppPalette &p : appPalettes)
        if (p.groups.contains(group))
            found << p.id.toString();
    QCOMPARE(found, ids);
}

void TestThemeBuilder::everyPaletteMeetsItsMinimumRatios()
{
    for (const AppPalette &p : appPalettes) {
        const QByteArray id = p.id.toString().toUtf8();
        // The theme is kept in a variable for the whole round because the scheme below is a
        // reference into it.
        const auto theme = buildTheme(p);
        const AppColorScheme &s = theme->scheme();
        // A failed QVERIFY2 returns from the lambda alone, so the loop goes on and reports further
        // failures. The message therefore names the palette, the colour and both ratios.
        const auto atLeast = [&](const Color &fg, const Color &bg, double ratio, const char *what) {
            const double c = contrast(fg, bg);
            QVERIFY2(c >= ratio, qPrintable(QStringLiteral("%1 %2: %3 < %4").arg(id, what).arg(c).arg(ratio)));
        };
        QCOMPARE(theme->isDark(), p.isDark);
        atLeast(s.onSurface, p.background, 7, "text");
        // These colours must be readable on the page background as well as on the surface. A
        // colour can pass on one and fail on the other, as the primary of "pop" does.
        for (const auto &[color, name] : {std::pair{s.onSurfaceVariant, "muted"}, {s.primary, "primary"},
                                          {s.secondary, "secondary"}, {s.tertiary, "tertiary"}, {s.error, "error"}}) {
            atLeast(color, p.background, 4.5, name);
            atLeast(color, p.surface, 4.5, name);
        }
        // An outline is held to 3 instead of the 4.5 required of the colours above.
        atLeast(s.outline, p.surface, 3, "outline");
        // The text colours are compared with the choice made for the final, corrected base.
        // Choosing them before the correction could leave the wrong one.
        for (const auto &[on, base] : {std::pair{s.onPrimary, s.primary}, {s.onSecondary, s.secondary},
                                       {s.onTertiary, s.tertiary}, {s.onError, s.error}})
            QCOMPARE(on, onColor(base));
        // The corrected accent is measured on a surface tinted with 14 % of the palette's own
        // accent, not on the plain surface. The tint brings the two closer, so this is a harder
        // test.
        for (std::size_t i = 0; i < 7; ++i)
            atLeast(theme->style().accents[i], mix(p.surface, p.accents[i], 0.14), 3.2, "accent");
        for (const LinearGradient *g : {&theme->style().heroGradient, &theme->style().secondGradient,
                                        &theme->style().thirdGradient}) {
            // One text colour serves the whole gradient, so it is chosen from all the stops
            // together and each stop must then reach 5.5 against it.
            const Color on = onGradient(g->stops);
            for (const Color &stop : g->stops)
                atLeast(stop, on, 5.5, "gradient stop");
        }
    }
}

void TestThemeBuilder::popPrimaryDarkensOneStep()
{
    const AppPalette &pop = palette(u"pop");
    // The original primary passes on the surface and fails on the background, so this palette
    // shows that the background is taken into account.
    QVERIFY(contrast(pop.primary, pop.surface) >= 4.5);
    QVERIFY(contrast(pop.primary, pop.background) < 4.5);
    const auto theme = buildTheme(pop);
    QCOMPARE(theme->scheme().primary, mix(pop.primary, kBlack, 0.05));
    // The formula above follows the palette, while the hex value fixes the result, so a changed
    // palette entry is noticed too.
    QCOMPARE(hex(theme->scheme().primary), QStringLiteral("#FFCB001B"));
    QCOMPARE(theme->scheme().onPrimary, kWhite);
}

void TestThemeBuilder::firoozehKeepsItsColoursAndCorrectsOutlineAndAmber()
{
    const AppPalette &p = palette(u"firoozeh");
    const auto theme = buildTheme(p);
    const AppColorScheme &s = theme->scheme();
    // Colours that already meet their ratios must come through exactly as the palette has them;
    // the correction may not touch them.
    QCOMPARE(s.onSurface, p.text);
    QCOMPARE(s.onSurfaceVariant, p.muted);
    QCOMPARE(s.primary, p.primary);
    QCOMPARE(s.secondary, p.secondary);
    QCOMPARE(s.tertiary, p.tertiary);
    // The outline starts as white mixed with 45 % of the text colour. That falls short of its
    // minimum, so one step of 5 % towards black follows.
    QCOMPARE(s.outline, mix(mix(kWhite, p.text, 0.45), kBlack, 0.05));
    QCOMPARE(hex(s.outline), QStringLiteral("#FF8E9392"));
    QCOMPARE(theme->style().accents[4], mix(p.accents[4], kBlack, 0.05));
    QCOMPARE(hex(theme->style().accents[4]), QStringLiteral("#FFAE731D"));
    // The scheme's surface is the palette's background, and the palette's surface becomes the
    // container colour. Mixing up the two names would swap page and card colours.
    QCOMPARE(s.surface, p.background);
    QCOMPARE(s.surfaceContainer, p.surface);
    QCOMPARE(s.surfaceContainerHighest, mix(p.surface, p.text, 0.06));
    QCOMPARE(s.inversePrimary, p.background);
    QCOMPARE(s.surfaceTint, kTransparent);
    QCOMPARE(s.error, Color::rgb(0xB3261E));
}

void TestThemeBuilder::gradientsPickTheirTextAndCorrectStops()
{
    const AppPalette &lavender = palette(u"lavender");
    QCOMPARE(onGradient(lavender.heroColors), kBlack);
    // Black text already reads well enough on these stops, so they stay as they are. The copy into
    // a vector only gives both sides of the comparison the same type.
    QCOMPARE(buildTheme(lavender)->style().heroGradient.stops,
             std::vector<Color>(lavender.heroColors.begin(), lavender.heroColors.end()));

    const AppPalette &aseman = palette(u"aseman");
    QCOMPARE(onGradient(aseman.heroColors), kWhite);
    // The theme needs a variable of its own here: stops refers into it and is used by several
    // statements.
    const auto asemanTheme = buildTheme(aseman);
    const auto &stops = asemanTheme->style().heroGradient.stops;
    QCOMPARE(stops.size(), 3u);
    // Stops are corrected one by one: the first two stay unchanged and the third alone is
    // darkened.
    QCOMPARE(stops[0], aseman.heroColors[0]);
    QCOMPARE(stops[1], aseman.heroColors[1]);
    QCOMPARE(stops[2], mix(aseman.heroColors[2], kBlack, 0.05)); // darkened against its white text
    QCOMPARE(hex(stops[2]), QStringLiteral("#FF0D6E89"));
}

void TestThemeBuilder::monoIsFlatAndBlack()
{
    const auto theme = buildTheme(palette(u"mono"));
    for (const Color &accent : theme->style().accents)
        QCOMPARE(accent, kBlack);
    QCOMPARE(theme->scheme().primary, kBlack);
    QCOMPARE(theme->scheme().onPrimary, kWhite);
    // Flat means both: no shadows in the app style and an elevation of 0 in the kit's data. The
    // black border marks the card's edge instead.
    QVERIFY(theme->style().cardShadows.empty());
    QCOMPARE(theme->style().cardBorder, (CardBorder{kBlack, 2}));
    QCOMPARE(theme->data()->cardElevation, 0);
}

void TestThemeBuilder::neonPalettesGlow_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("cyber") << QStringLiteral("neon_cyber");
    QTest::newRow("lime") << QStringLiteral("neon_lime");
    QTest::newRow("synth") << QStringLiteral("neon_synth");
}

void TestThemeBuilder::neonPalettesGlow()
{
    QFETCH(QString, id);
    const AppPalette &p = palette(id);
    const auto theme = buildTheme(p);
    // The glow follows the scheme's primary, after any correction, and not the palette's entry.
    const Color P = theme->scheme().primary;
    const AppStyle &style = theme->style();
    QVERIFY(style.glow);
    QCOMPARE(style.cardBorder, (CardBorder{withAlpha(P, 0.5), p.borderWidth}));
    // The shadows are compared as a list, so their order counts: the stronger one with the small
    // offset comes first.
    const std::vector<CardShadow> expected{{withAlpha(P, 0.28), 0, 1, 3, 0}, {withAlpha(P, 0.22), 0, 10, 26, 0}};
    QCOMPARE(style.cardShadows, expected);
}

// A standard category colour is swapped for the accent at the same index, which lets stored
// colours follow the theme. A colour outside the standard list comes back unchanged.
void TestThemeBuilder::accentMapsStandardCategoryColours()
{
    const auto theme = buildTheme(palette(u"shab"));
    const AppStyle &style = theme->style();
    for (std::size_t i = 0; i < kStandardCategoryColors.size(); ++i)
        QCOMPARE(style.accent(kStandardCategoryColors[i]), style.accents[i]);
    QCOMPARE(style.accent(categoryColors::amber), style.accents[4]);
    const Color other = Color::rgb(0x123456);
    QCOMPARE(style.accent(other), other);
    // Equality is exact: a translucent teal is not the standard teal.
    QCOMPARE(style.accent(withAlpha(categoryColors::teal, 0.5)), withAlpha(categoryColors::teal, 0.5));
}

void TestThemeBuilder::kitThemeDataFollowsTheBuiltTheme()
{
    const AppPalette &p = palette(u"shadi");
    const auto theme = buildTheme(p);
    const platform::widgets::ThemeData &data = *theme->data();
    const AppColorScheme &s = theme->scheme();
    // Each role pairs a pointer to the kit's field with one to the scheme's field, and .* reads
    // them from the two objects. A role added to the list is covered here without further changes.
    for (const SchemeRole &role : schemeRoles())
        QCOMPARE(data.scheme.*role.kitColor, (s.*role.color).toQColor());
    QCOMPARE(data.scheme.dark, false);
    QCOMPARE(data.pageBackground, p.background.toQColor());
    QCOMPARE(data.text.bodyLarge.color, s.onSurface.toQColor());
    QCOMPARE(data.text.headlineMedium.weight, 800);
    // The theme's corner sizes shrink from the card inwards: with a radius of 30, controls get 24,
    // the navigation indicator 21 and chips 18.
    QCOMPARE(data.radius, 30.0);
    QCOMPARE(data.controlRadius, 24.0);
    QCOMPARE(data.chipRadius, 18.0);
    QCOMPARE(data.navIndicatorRadius, 21.0);
    QCOMPARE(data.fieldFocusedOutlineWidth, 3.0);
    QCOMPARE(data.buttons.outlined.outline.width, 2.0);
    QCOMPARE(data.cardElevation, 3);
    // An ordinary palette takes its card shadow from the text colour at 16 %, while the neon
    // palette at the end uses its primary at 40 %.
    QCOMPARE(data.cardShadowColor, withAlpha(s.onSurface, 0.16).toQColor());
    QCOMPARE(data.buttons.filled.foreground, s.onPrimary.toQColor());
    QCOMPARE(data.buttons.filled.disabledBackground, s.outlineVariant.toQColor());
    QCOMPARE(data.switchStyle.thumbOff, s.outline.toQColor());
    QCOMPARE(data.snackBackground, s.onSurface.toQColor());
    QCOMPARE(data.snackText, p.background.toQColor());
    QCOMPARE(data.cardShadows.size(), 2u);
    QCOMPARE(data.cardShadows[1].offset, QPointF(0, 10));
    // The app style travels inside the kit's data as an extension. The pointer is checked first
    // because the next line reads through it.
    const auto *style = data.extensionAs<AppStyle>();
    QVERIFY(style);
    QCOMPARE(style->accents, theme->style().accents);

    const auto neon = buildTheme(palette(u"neon_lime"));
    QCOMPARE(neon->data()->buttons.outlined.outline.width, 1.5);
    QCOMPARE(neon->data()->cardShadowColor, withAlpha(neon->scheme().primary, 0.4).toQColor());
}

void TestThemeBuilder::cacheBuildsEachPaletteOnce()
{
    // Declared before the cache, whose builder holds a reference to it, so the counter outlives
    // the cache.
    std::map<QString, int> builds;
    ThemeCache cache([&builds](const AppPalette &p) {
        ++builds[p.id.toString()];
        return buildTheme(p);
    });
    const auto first = cache.of(palette(u"aj"));
    // Equal results alone would not show that nothing was rebuilt; the counts at the end do.
    QCOMPARE(cache.of(palette(u"aj")), first);
    // A second palette is requested in between, so the first must stay cached and not be replaced
    // by the latest.
    cache.of(palette(u"yaghoot"));
    QCOMPARE(cache.of(palette(u"aj")), first);
    QCOMPARE(builds, (std::map<QString, int>{{QStringLiteral("aj"), 1}, {QStringLiteral("yaghoot"), 1}}));
}

} // namespace nestara::test

// Runs without a GUI application, as colours and theme data need none. A test that creates widgets
// could not be added under this main function.
QTEST_GUILESS_MAIN(nestara::test::TestThemeBuilder)
#include "test_theme_builder.moc"
