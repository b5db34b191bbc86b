#include "platform/widgets/theme_preparation.h"

#include "platform/widgets/card.h"
#include "platform/widgets/paint.h"

#include <QImage>
#include <QPainter>

#include <array>

namespace platform::widgets {

namespace {

// Every letter in its joined and its separate forms, the digits and the punctuation the
// interface writes: enough that the glyphs of a screen are rasterised before it is shown.
const std::array<QString, 3> &sampleLines()
{
    static const std::array<QString, 3> lines = {
        QStringLiteral("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیآئؤۀ"),
        QStringLiteral("ا ب پ ت ث ج چ ح خ د ذ ر ز ژ س ش ص ض ط ظ ع غ ف ق ک گ ل م ن و ه ی"),
        QStringLiteral("۰۱۲۳۴۵۶۷۸۹ ،؛؟«»()٪:.-+ 0123456789 ABCabc"),
    };
    return lines;
}

constexpr std::array kTextRoles = {
    &TextTheme::displayLarge, &TextTheme::displayMedium, &TextTheme::displaySmall,
    &TextTheme::headlineLarge, &TextTheme::headlineMedium, &TextTheme::headlineSmall,
    &TextTheme::titleLarge, &TextTheme::titleMedium, &TextTheme::titleSmall,
    &TextTheme::bodyLarge, &TextTheme::bodyMedium, &TextTheme::bodySmall,
    &TextTheme::labelLarge, &TextTheme::labelMedium, &TextTheme::labelSmall,
};

// Glyphs are cached by font, not by the device they were first drawn on; an opaque surface asks
// for the same glyph format as a window does.
void prepareFont(const QFont &font, qreal devicePixelRatio)
{
    QImage scratch(QSize(800, 100) * devicePixelRatio, QImage::Format_RGB32);
    scratch.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    for (const QString &line : sampleLines())
        painter.drawText(QPointF(0, 70), line);
}

void prepareShadows(const ThemeData &theme, qreal devicePixelRatio)
{
    const CardStyle card = cardStyle(theme);
    SoftShadow::prepare(card.radius, card.shadows, shadowRoom(card.shadows), devicePixelRatio);
}

} // namespace

std::size_t themePreparationParts() { return kTextRoles.size() + 1; }

void prepareThemePart(const ThemeData &theme, std::size_t part, qreal devicePixelRatio)
{
    if (part < kTextRoles.size())
        prepareFont(fontFor(theme, theme.text.*kTextRoles[part]), devicePixelRatio);
    else
        prepareShadows(theme, devicePixelRatio);
}

void prepareTheme(const ThemeData &theme, qreal devicePixelRatio)
{
    for (std::size_t part = 0; part < themePreparationParts(); ++part)
        prepareThemePart(theme, part, devicePixelRatio);
}

} // namespace platform::widgets
