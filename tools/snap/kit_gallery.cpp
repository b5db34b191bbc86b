/*
 * Builds nine gallery sections that show the widget kit's controls in fixed states: enabled,
 * disabled, busy, checked, in error or open. Each section function returns one body widget created
 * under the given parent, filled with controls that join it through layouts. States are set from
 * code while building, so the picture needs no input. Some samples, such as the sheet and the
 * snack-bar, still move after they are built, so whoever takes a picture must let the event loop
 * run first.
 */
#include "tools/snap/kit_gallery.h"

#include "platform/widgets/ratio_grid_layout.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/button.h"
#include "platform/widgets/card.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/progress.h"
#include "platform/widgets/pull_to_refresh.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/snack_bar.h"
#include "platform/widgets/switch.h"
#include "platform/widgets/tab_view.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"
#include "platform/widgets/top_bar.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nestara::snap {

using namespace platform::widgets;

namespace {

// `parent` may be null: `overlays` builds its sheet body that way and hands it to the sheet. The
// zero margins keep nested columns aligned with their surroundings.
QWidget *column(QWidget *parent, int spacing = 10)
{
    auto *w = new QWidget(parent);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return w;
}

// The items may come without a parent, since they are placed in the layout of the new widget. The
// list itself lives just for the call, but it holds plain pointers, so nothing is lost when it
// ends.
QWidget *flow(QWidget *parent, std::initializer_list<QWidget *> items, int hGap = 10, int vGap = 10)
{
    auto *w = new QWidget(parent);
    auto *l = new FlowLayout(w, hGap, vGap);
    for (QWidget *item : items)
        l->addWidget(item);
    return w;
}

// Sets a small label between groups of samples, in the theme's secondary text colour. The colour
// is a function of the theme, so no fixed value is baked in here.
QWidget *caption(const QString &text)
{
    auto *t = new Text(text, &TextTheme::labelMedium);
    t->setColor([](const ThemeData &theme) { return theme.scheme.onSurfaceVariant; });
    return t;
}

// Returns the same pointer with its own type, so it can be used inside a list of items or kept for
// further calls. `choices` relies on this when it checks a Switch that is already disabled.
template <typename W>
W *disabled(W *w)
{
    w->setEnabled(false);
    return w;
}

// Shows the four button variants three ways: enabled, disabled and, for two of them, busy. Icon
// buttons and extended action buttons follow in the last rows.
QWidget *buttons(QWidget *parent)
{
    auto *body = column(parent);
    auto *withIcon = new Button(Button::Variant::Filled, QStringLiteral("ذخیره"));
    withIcon->setIconName(QStringLiteral("save"));
    auto *tonalIcon = new Button(Button::Variant::Tonal, QStringLiteral("افزودن"));
    tonalIcon->setIconName(QStringLiteral("add"));
    body->layout()->addWidget(flow(body, {withIcon, tonalIcon, new Button(Button::Variant::Outlined, QStringLiteral("انصراف")),
                                          new Button(Button::Variant::Text, QStringLiteral("بیشتر بدانید"))}));
    body->layout()->addWidget(caption(QStringLiteral("غیرفعال")));
    body->layout()->addWidget(flow(body, {disabled(new Button(Button::Variant::Filled, QStringLiteral("ذخیره"))),
                                          disabled(new Button(Button::Variant::Tonal, QStringLiteral("افزودن"))),
                                          disabled(new Button(Button::Variant::Outlined, QStringLiteral("انصراف"))),
                                          disabled(new Button(Button::Variant::Text, QStringLiteral("بیشتر")))}));
    body->layout()->addWidget(caption(QStringLiteral("در حال انجام")));
    // Busy and enabled are separate settings. This button is busy and disabled, as a form's button
    // would be during a request, while the outlined one below is busy but stays enabled, so both
    // combinations appear.
    auto *busy = new Button(Button::Variant::Filled, QStringLiteral("در حال ورود"));
    busy->setBusy(true);
    busy->setEnabled(false);
    auto *busyOutlined = new Button(Button::Variant::Outlined, QStringLiteral("ارسال"));
    busyOutlined->setBusy(true);
    auto *standard = new IconButton(QStringLiteral("favorite_border"), QStringLiteral("پسندیدن"));
    auto *filledIcon = new IconButton(QStringLiteral("share"), QStringLiteral("اشتراک"));
    filledIcon->setVariant(IconButton::Variant::Filled);
    auto *tonalIconButton = new IconButton(QStringLiteral("bookmark"), QStringLiteral("نشان"));
    tonalIconButton->setVariant(IconButton::Variant::Tonal);
    // The arrow is marked as mirrored because back points the other way in a right-to-left page.
    auto *back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("بازگشت"));
    back->setMirrored(true);
    body->layout()->addWidget(flow(body, {busy, busyOutlined, standard, filledIcon, tonalIconButton, back,
                                          disabled(new IconButton(QStringLiteral("delete"), QStringLiteral("حذف")))}));
    body->layout()->addWidget(flow(body, {new ExtendedFab(QStringLiteral("edit"), QStringLiteral("ثبت تجربه")),
                                          disabled(new ExtendedFab(QStringLiteral("add"), QStringLiteral("آگهی تازه")))}));
    return body;
}

// Shows text fields filled, empty with a helper text, in error, multi-line and disabled, plus two
// dropdowns in one row.
QWidget *fields(QWidget *parent)
{
    auto *body = column(parent, 6);
    auto *name = new TextField(QStringLiteral("نام و نام خانوادگی"));
    name->setText(QStringLiteral("مریم احمدی"));
    name->setLeadingIcon(QStringLiteral("person"));
    auto *phone = new TextField(QStringLiteral("شماره موبایل"));
    // A phone number reads left to right even inside the right-to-left page; without this its
    // groups of digits could appear in the wrong order.
    phone->setLeftToRight(true);
    phone->setInputHint(TextField::InputHint::Phone);
    phone->setText(QStringLiteral("0912 345 6789"));
    phone->setLeadingIcon(QStringLiteral("phone_iphone"));
    auto *income = new TextField(QStringLiteral("درآمد ماهانه (تومان)"));
    income->setInputHint(TextField::InputHint::Numeric);
    income->setErrorText(QStringLiteral("مبلغ را به عدد وارد کنید."));
    // The sample is the word for twenty, not digits, so the value agrees with the error message
    // above it, which asks for a number.
    income->setText(QStringLiteral("بیست"));
    auto *empty = new TextField(QStringLiteral("شهر محل زندگی"));
    empty->setHelperText(QStringLiteral("مثلاً اصفهان"));
    auto *concern = new TextField(QStringLiteral("دغدغه‌ی شما"), 3, 6);
    concern->setText(QStringLiteral("اجاره‌ی خانه هر سال بیشتر می‌شود و با درآمد فعلی نمی‌توانیم پس‌انداز کنیم."));
    auto *city = new Dropdown(QStringLiteral("استان"));
    for (const char *p : {"تهران", "اصفهان", "فارس", "خراسان رضوی"})
        city->addItem(QString::fromUtf8(p));
    city->setCurrentIndex(1);
    // Unlike `city`, this dropdown gets no current index from here, so it shows the state a
    // dropdown has before the code selects anything.
    auto *housing = new Dropdown(QStringLiteral("وضعیت مسکن"));
    housing->addItem(QStringLiteral("استیجاری"));
    auto *pair = new QWidget(body);
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(city);
    row->addWidget(housing);
    // The list type is spelled out because the elements are pointers to different classes, from
    // which a plain braced list could not deduce one type. The order here is the order on the
    // page.
    for (QWidget *w : std::initializer_list<QWidget *>{name, phone, income, empty, concern, pair})
        body->layout()->addWidget(w);
    auto *off = disabled(new TextField(QStringLiteral("کد ملی")));
    // Being disabled stops input from the user, not calls from code, so the text can still be
    // filled in afterwards.
    off->setText(QStringLiteral("۰۰۱۲۳۴۵۶۷۸"));
    body->layout()->addWidget(off);
    return body;
}

// Shows chips, a segmented button and switches in their checked, unchecked and disabled forms.
QWidget *choices(QWidget *parent)
{
    auto *body = column(parent);
    auto *selected = new FilterChip(QStringLiteral("مسکن"));
    selected->setChecked(true);
    auto *selected2 = new FilterChip(QStringLiteral("هزینه‌ی زندگی"));
    selected2->setChecked(true);
    body->layout()->addWidget(flow(body, {selected, selected2, new FilterChip(QStringLiteral("سلامت")),
                                          new FilterChip(QStringLiteral("اشتغال")),
                                          disabled(new FilterChip(QStringLiteral("فرزند")))}, 8, 8));
    auto *choiceRow = new QWidget(body);
    auto *choiceFlow = new FlowLayout(choiceRow, 8, 8);
    int i = 0;
    for (const char *label : {"همه", "تهران", "اصفهان", "شیراز"}) {
        auto *chip = new ChoiceChip(QString::fromUtf8(label), choiceRow);
        // The counter is 0 just for the first label, so one chip starts checked and the other
        // three do not, as in a single choice.
        chip->setChecked(i++ == 0);
        choiceFlow->addWidget(chip);
    }
    body->layout()->addWidget(choiceRow);
    auto *segmented = new SegmentedButton(body);
    segmented->addSegment(QStringLiteral("فهرست"), QStringLiteral("list"));
    segmented->addSegment(QStringLiteral("نقشه"), QStringLiteral("map"));
    // Has no icon, unlike the first two segments, so the picture shows both kinds side by side.
    segmented->addSegment(QStringLiteral("هر دو"));
    segmented->setSelectedIndex(0);
    body->layout()->addWidget(segmented);
    auto *switches = new QWidget(body);
    auto *switchRow = new QHBoxLayout(switches);
    switchRow->setContentsMargins(0, 0, 0, 0);
    auto *on = new Switch;
    on->setChecked(true);
    auto *offOn = disabled(new Switch);
    offOn->setChecked(true);
    // The four switches cover the combinations: on, off, on but disabled, off and disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{on, new Switch, offOn, disabled(new Switch)})
        switchRow->addWidget(w);
    // Keeps the switches together at the start of the row instead of spreading them over its
    // width.
    switchRow->addStretch();
    body->layout()->addWidget(switches);
    auto *eligible = new SwitchRow(QStringLiteral("فقط موارد قابل دریافت"), QStringLiteral("مزایایی که شرایطش را دارید"));
    eligible->setChecked(true);
    body->layout()->addWidget(eligible);
    return body;
}

// Shows list tiles with growing amounts of text, then an expansion tile, inside one card.
QWidget *lists(QWidget *parent)
{
    auto *card = new Card(parent);
    // There is no side padding, so the tiles reach the card's edges; the 8 pixels above and below
    // keep them off its top and bottom.
    card->setPadding(QMargins(0, 8, 0, 8));
    auto *l = new QVBoxLayout(card);
    l->setSpacing(0);
    // The last argument goes 1, 2, 3 over the three tiles as their text grows: a title alone, a
    // title with a short subtitle, and one with a subtitle long enough to wrap.
    auto *one = new ListTile(QStringLiteral("تنظیمات ظاهر"), {}, 1);
    one->setLeadingIcon(QStringLiteral("palette"));
    one->setClickable(true);
    auto *chevron = new Icon(QStringLiteral("chevron_right"), 24);
    chevron->setMirrored(true);
    chevron->setColor([](const ThemeData &t) { return t.scheme.onSurfaceVariant; });
    one->setTrailing(chevron);
    auto *two = new ListTile(QStringLiteral("مرکز بهداشت شماره ۲"), QStringLiteral("خیابان چهارباغ، کوچه‌ی ۱۲"), 2);
    two->setLeadingIcon(QStringLiteral("local_hospital"));
    auto *three = new ListTile(QStringLiteral("بیمه‌ی تکمیلی خانواده"),
                               QStringLiteral("پوشش هزینه‌های درمان برای همه‌ی اعضای خانواده، با پرداخت ماهانه و بدون دوره‌ی انتظار برای زایمان"), 3);
    three->setLeadingIcon(QStringLiteral("health_and_safety"));
    three->setTrailing(new Switch);
    auto *expansion = new ExpansionTile(QStringLiteral("مدارک لازم"), QStringLiteral("سه مورد"));
    auto *bodyText = new Text(QStringLiteral("شناسنامه‌ی همه‌ی اعضا، کارت ملی سرپرست و اجاره‌نامه‌ی معتبر."), &TextTheme::bodyMedium);
    expansion->setBody(bodyText);
    // Opened after its body is set, so there is content to show. Gallery mode's check for running
    // entrances looks at FadeSlideIn widgets alone and would not wait for this tile.
    expansion->setExpanded(true, false);
    for (QWidget *w : std::initializer_list<QWidget *>{one, two, three, expansion})
        l->addWidget(w);
    return card;
}

// Pairs indicators that have a value with ones that were given none, both circular and linear.
QWidget *progress(QWidget *parent)
{
    auto *body = column(parent, 14);
    auto *row = new QWidget(body);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(20);
    auto *quarter = new CircularProgress(36);
    // The value shown is 0.65, whatever the variable's name suggests. The rings around it get no
    // value, so they show the indicator's state without known progress.
    quarter->setValue(0.65);
    h->addWidget(new CircularProgress(36));
    h->addWidget(quarter);
    h->addWidget(new CircularProgress(24));
    h->addStretch();
    body->layout()->addWidget(row);
    auto *linear = new LinearProgress;
    linear->setValue(0.4);
    body->layout()->addWidget(linear);
    body->layout()->addWidget(new LinearProgress);
    return body;
}

// Shows a top bar with a back button and two actions, above a tab view with three pages.
QWidget *navigation(QWidget *parent)
{
    auto *body = column(parent, 8);
    auto *bar = new TopBar(QStringLiteral("خدمات نزدیک شما"), QStringLiteral("بازگشت"));
    bar->setBackVisible(true);
    bar->addAction(new IconButton(QStringLiteral("search"), QStringLiteral("جستجو")));
    bar->addAction(new IconButton(QStringLiteral("more_vert"), QStringLiteral("بیشتر")));
    body->layout()->addWidget(bar);
    auto *tabs = new TabView(body);
    for (const char *label : {"مقاله‌ها", "تجربه‌ها", "بازارچه"}) {
        auto *page = new Text(QStringLiteral("محتوای زبانه‌ی ") + QString::fromUtf8(label), &TextTheme::bodyMedium);
        page->setAlignment(Qt::AlignHCenter);
        page->setContentsMargins(0, 16, 0, 0);
        tabs->addTab(page, QString::fromUtf8(label));
    }
    // The tab pages hold a single line of text, so the minimum height keeps room for the page
    // below the tabs.
    tabs->setMinimumHeight(100);
    body->layout()->addWidget(tabs);
    return body;
}

// Puts a grid of six cards in a scroll area and wraps that in PullToRefresh, which is the widget
// returned and the one created under `parent`.
QWidget *gridAndRefresh(QWidget *parent)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *grid = new RatioGridLayout(3, 1.1, content);
    grid->setGap(4);
    for (int i = 0; i < 6; ++i) {
        auto *cell = new Card;
        cell->setPadding(QMargins(12, 8, 12, 8));
        auto *cl = new QVBoxLayout(cell);
        auto *icon = new Icon(i % 2 ? QStringLiteral("school") : QStringLiteral("home_work"), 22, cell);
        icon->setColor([](const ThemeData &t) { return t.scheme.primary; });
        cl->addWidget(icon);
        // U+06F1 is the Persian digit one, so i = 0 to 5 gives the digits 1 to 6. This works up to
        // i = 8, the digit nine; a tenth cell would need a real number conversion, because the
        // next code point is a letter.
        cl->addWidget(new Text(QStringLiteral("خانه‌ی ") + QString(QChar(0x06F1 + i)), &TextTheme::titleSmall));
        grid->addWidget(cell);
    }
    // The scroll area takes ownership of `content`, which already has its layout and cells by now.
    area->setWidget(content);
    auto *refresh = new PullToRefresh(area, parent);
    refresh->setMinimumHeight(280);
    // Nothing here ends the refresh, so the indicator is still there when the picture is taken.
    refresh->setRefreshing(true);
    return refresh;
}

QWidget *overlays(QWidget *parent)
{
    // A small stand-in window so the sheet and the snack-bar show inside the gallery.
    auto *frame = new Card(parent);
    frame->setObjectName(QStringLiteral("overlay_demo"));
    frame->setMinimumHeight(330);
    auto *l = new QVBoxLayout(frame);
    // Aligned to the top so the text does not drift to the middle of the 330-pixel frame.
    l->addWidget(new Text(QStringLiteral("صفحه‌ی زیر برگه"), &TextTheme::bodyMedium), 0, Qt::AlignTop);
    auto *sheetBody = column(nullptr, 12);
    sheetBody->layout()->addWidget(new Text(QStringLiteral("مرکز مشاوره‌ی خانواده"), &TextTheme::titleMedium));
    sheetBody->layout()->addWidget(new Text(QStringLiteral("شنبه تا چهارشنبه، ۸ تا ۱۶ — خیابان حافظ"), &TextTheme::bodyMedium));
    sheetBody->layout()->addWidget(new Button(Button::Variant::Filled, QStringLiteral("مسیریابی")));
    // The sheet opens over the card and not over the whole page, so it covers nothing in the other
    // sections. It slides in, which is one reason gallery mode waits a fixed settle time after the
    // entrances.
    BottomSheet::openOver(frame, sheetBody, QStringLiteral("جزئیات مرکز"));
    return frame;
}

// Gives the snack-bar a small host of its own, so the message stays inside this section.
QWidget *snackBar(QWidget *parent)
{
    auto *frame = new QWidget(parent);
    // The frame gets no content of its own here, so the minimum height reserves the room in which
    // the snack-bar appears.
    frame->setMinimumHeight(84);
    // The message stays for 60 seconds, well past gallery mode's own waits of at most about 5.7
    // seconds, so it is still up when the picture is taken unless a long extra wait is asked for.
    // The action button is there for its look and does nothing.
    SnackBarHost::attach(frame)->show(QStringLiteral("اطلاعات خانواده ذخیره شد."), 60'000, QStringLiteral("بازگرداندن"), [] {});
    return frame;
}

} // namespace

// The order matters for the picture: buildGalleryPage places sections in this order, each in the
// column that is shortest at that point, so moving one entry can shift the ones after it to other
// columns.
std::vector<GallerySection> kitGallerySections(QWidget *parent)
{
    return {
        {QStringLiteral("دکمه‌ها"), buttons(parent)},
        {QStringLiteral("فیلدها"), fields(parent)},
        {QStringLiteral("انتخاب‌ها"), choices(parent)},
        {QStringLiteral("فهرست و کارت"), lists(parent)},
        {QStringLiteral("نوار بالا و زبانه‌ها"), navigation(parent)},
        {QStringLiteral("پیشرفت"), progress(parent)},
        {QStringLiteral("شبکه و تازه‌سازی"), gridAndRefresh(parent)},
        {QStringLiteral("برگه‌ی پایین"), overlays(parent)},
        {QStringLiteral("پیام"), snackBar(parent)},
    };
}

} // namespace nestara::snap
