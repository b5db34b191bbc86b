/*
 * Lets the user pick a palette from a bottom sheet of swatches. `ThemeButton` opens the sheet,
 * `ThemeSheet` fills it with swatches, and a click passes the swatch's id to `choosePalette`,
 * which asks the theme controller to select it. The check marks follow the controller's state
 * through `markSelection`, not the click itself, so they also follow a choice made elsewhere.
 */
#include "app/core/widgets/theme_sheet.h"

#include "app/core/network/error_message.h"
#include "app/core/router/app_router.h"
#include "app/core/theme/app_palette.h"
#include "app/core/theme/theme_controller.h"

#include "platform/page/action.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

// Must equal the id that the theme controller falls back on, or the automatic swatch would never
// match the state.
const QString kAutoId = QStringLiteral("auto");

} // namespace

std::pair<Color, Color> swatchColorsOf(const AppPalette &palette)
{
    // Avoids showing one colour twice: when the primary equals the first hero colour, the
    // background takes its place.
    const Color first = palette.heroColors[0];
    return {first, palette.primary == first ? palette.background : palette.primary};
}

// ---- ThemeButton ----

ThemeButton::ThemeButton(platform::state::Container &container, QWidget *parent)
    : IconButton(QStringLiteral("palette"), QStringLiteral("انتخاب تم"), parent), _container(container)
{
    setVariant(Variant::Tonal);
    setToolTip(QStringLiteral("انتخاب تم"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        auto &container = _container;
        // The callback needs the sheet, but the sheet is opened only after its content exists.
        // This shared slot is captured empty and filled once `open` returns; the `QPointer` inside
        // turns null if the sheet is destroyed first.
        auto sheetPointer = std::make_shared<QPointer<BottomSheet>>();
        auto *content = new ThemeSheet(container, [&container, sheetPointer] {
            if (*sheetPointer)
                (*sheetPointer)->dismiss();
            container.read(routerProvider)->push(routes::kTheme);
        });
        *sheetPointer = BottomSheet::open(this, content);
    });
}

// ---- ThemeSwatch ----

ThemeSwatch::ThemeSwatch(const QString &label, Color first, Color second, QWidget *parent)
    : QAbstractButton(parent), _first(first), _second(second)
{
    // The text is stored on the button but drawn by `paintEvent`, since this class paints
    // everything itself.
    setText(label);
    setCheckable(true);
    setAccessibleName(QStringLiteral("تم ") + label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// 76 by 88: the 52 ring, a gap of 4 and 32 for the label. `paintEvent` uses the same 52 and 4, so
// these must change together.
QSize ThemeSwatch::sizeHint() const { return {76, 52 + 4 + 32}; }

void ThemeSwatch::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

void ThemeSwatch::paintEvent(QPaintEvent *)
{
    const ThemeData &t = ThemeScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    if (underMouse() || hasFocus() || isDown()) {
        QColor ink = t.scheme.onSurface;
        // A press gives a stronger tint (0.12) than hover or focus (0.06), and is tested first
        // because a pressed swatch is usually hovered as well.
        ink.setAlphaF(isDown() ? 0.12 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }

    // Centred across the width: at 76 wide the ring starts at 12. The colour disc is inset by 5 on
    // each side, so it is 42 across and leaves room for the selection ring.
    const QRectF ring((width() - 52) / 2.0, 0, 52, 52);
    if (isChecked()) {
        // A pen is centred on its path, so moving the path in by 1 keeps the 2-wide stroke inside
        // the 52 box.
        p.setPen(QPen(t.scheme.onSurface, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring.adjusted(1, 1, -1, -1));
    }
    // The split runs top-left to bottom-right whatever the text direction.
    const QRectF circle = ring.adjusted(5, 5, -5, -5);
    QLinearGradient split(circle.topLeft(), circle.bottomRight());
    split.setColorAt(0, _first.toQColor());
    split.setColorAt(0.5, _first.toQColor());
    split.setColorAt(0.5, _second.toQColor());
    split.setColorAt(1, _second.toQColor());
    p.setBrush(split);
    p.setPen(QPen(t.scheme.outlineVariant, 1));
    p.drawEllipse(circle);

    QFont font(t.fontFamily);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(t.scheme.onSurface);
    // Takes what is left under the ring: at the hinted height of 88 it starts at 56 and is 32
    // high.
    const QRectF labelRect(0, ring.bottom() + 4, width(), height() - ring.bottom() - 4);
    p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

// ---- choosing ----

void choosePalette(platform::state::Container &container, QAbstractButton *picker, const QString &id)
{
    // A checkable picker toggles itself on click; the selection listener decides what is checked.
    picker->setChecked(container.read(themeControllerProvider) == id);
    // The picker is the context for the whole action and for its error message. The callbacks hold
    // `id` by value, since the write can still be running after this function has returned.
    platform::page::runGuarded(
        picker,
        [&container, id](platform::page::ActionScope &scope) -> QCoro::Task<> {
            auto selecting = container.act(themeControllerProvider, [id](ThemeController &theme) { return theme.select(id); });
            co_await scope(std::move(selecting));
        },
        [picker](std::exception_ptr error) { platform::widgets::SnackBarHost::of(picker)->show(errorMessage(error)); });
}

// ---- ThemeSheet ----

ThemeSheet::ThemeSheet(platform::state::Container &container, std::function<void()> openPage, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("themeSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(0);
    auto *title = new Text(QStringLiteral("انتخاب تم"), &TextTheme::titleMedium);
    column->addWidget(title);
    column->addSpacing(14);

    auto *wrap = new QWidget(this);
    auto *flow = new FlowLayout(wrap, 6, 12);
    // Appends to `_swatches` and `_ids` together, because `markSelection` pairs them by index. It
    // captures locals by reference and so is only for use within this constructor.
    auto addSwatch = [&](const QString &id, const QString &label, Color first, Color second) {
        auto *swatch = new ThemeSwatch(label, first, second, wrap);
        swatch->setObjectName(QStringLiteral("swatch_") + id);
        flow->addWidget(swatch);
        _swatches.push_back(swatch);
        _ids.push_back(id);
        // Qt toggles a checkable button before it emits `clicked`, so a click on the selected
        // swatch arrives unchecked and `choosePalette` checks it again.
        connect(swatch, &QAbstractButton::clicked, this, [&container, id, swatch] { choosePalette(container, swatch, id); });
    };
    addSwatch(kAutoId, QStringLiteral("خودکار"), Color::rgb(0xF6F1E6), Color::rgb(0x10201E));
    for (const AppPalette &palette : appPalettes) {
        const auto [first, second] = swatchColorsOf(palette);
        addSwatch(palette.id.toString(), palette.name.toString(), first, second);
    }
    column->addWidget(wrap);
    column->addSpacing(10);
    auto *all = new Button(Button::Variant::Text, QStringLiteral("پیش‌نمایش همه تم‌ها"), this);
    all->setObjectName(QStringLiteral("allThemesButton"));
    // Copies `openPage` into the connection, because the constructor's parameter is gone by the
    // time of the click.
    connect(all, &QAbstractButton::clicked, this, [openPage] { openPage(); });
    column->addWidget(all, 0, Qt::AlignHCenter);

    // Registered last, once all the swatches that `markSelection` walks through exist.
    container.listen(themeControllerProvider, this, [this](const QString &id) { markSelection(id); });
}

// Sets every swatch, so at most the one with the matching id stays checked. The controller doesn't
// validate ids, and an unknown one leaves them all unchecked.
void ThemeSheet::markSelection(const QString &id)
{
    for (std::size_t i = 0; i < _swatches.size(); ++i)
        _swatches[i]->setChecked(_ids[i] == id);
}

} // namespace nestara
