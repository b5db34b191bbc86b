/*
 * Builds the family profile card, the divider and the tappable rows used around it. The card picks
 * one of two forms when it is made: a prompt to fill in the profile, or a summary with an edit
 * button. That choice is final, so a changed profile needs a new card. Only the city can change
 * later, through setCity, because the profile carries just a city id and the name has to come from
 * elsewhere.
 */
#include "app/features/family/presentation/family_cards.h"

#include "app/core/utils/format.h"
#include "app/features/family/presentation/family_options.h"

#include "platform/widgets/button.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

// Stands in for the city's name until setCity gets one, and again if it gets none.
const QString kNoCity = QStringLiteral("—");

// A one-pixel rule in the theme's divider colour, with a little room above and below.
class Divider : public QWidget {
public:
    Divider()
    {
        // One pixel for the line and l for the room around it: with l at 16 the height is 17 and
        // the line sits at 17 / 2 = 8, leaving 8 pixels on each side.
        setFixedHeight(ThemeScope::of(this).spacing.l + 1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), ThemeScope::of(this).dividerColor);
    }
};

} // namespace

// Divider is local to this file; other code gets one through this function and must give it a
// parent or a layout.
QWidget *familyDivider() { return new Divider; }

FamilyProfileCard::FamilyProfileCard(const std::optional<FamilyProfile> &profile, std::function<void()> onEdit, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("familyProfileCard"));
    const Spacing space = ThemeScope::of(parent).spacing;
    setPadding(QMargins(space.l, space.l, space.l, space.l));
    // Installed before either form is built, since addPrompt, addSummary and addRow fetch it back
    // through layout().
    auto *column = new QVBoxLayout(this);
    // No spacing of its own: the rows, the divider and addSpacing set the gaps.
    column->setSpacing(0);
    if (profile)
        addSummary(*profile, onEdit);
    else
        addPrompt(onEdit);
}

void FamilyProfileCard::addPrompt(const std::function<void()> &onEdit)
{
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto *column = static_cast<QVBoxLayout *>(layout());
    auto *prompt = new Text(QStringLiteral("هنوز اطلاعات خانواده را وارد نکرده‌اید."), &TextTheme::bodyLarge);
    prompt->setObjectName(QStringLiteral("profilePrompt"));
    auto *complete = new Button(Button::Variant::Filled, QStringLiteral("تکمیل پروفایل"));
    complete->setObjectName(QStringLiteral("completeProfileButton"));
    connect(complete, &QAbstractButton::clicked, this, onEdit);
    column->addWidget(prompt);
    column->addSpacing(ThemeScope::of(this).spacing.m);
    // The alignment keeps the button at its own width; without it the column would stretch it
    // across the card. Leading means the right-hand side in a right-to-left layout.
    column->addWidget(complete, 0, Qt::AlignLeading);
}

void FamilyProfileCard::addSummary(const FamilyProfile &profile, const std::function<void()> &onEdit)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    auto *heading = new QHBoxLayout;
    heading->setSpacing(ThemeScope::of(this).spacing.s);
    auto *icon = new Icon(QStringLiteral("family_restroom"), 24);
    icon->setColor([](const ThemeData &t) { return t.scheme.primary; });
    heading->addWidget(icon);
    // The stretch gives the heading the spare width, which pushes the edit button to the far end.
    heading->addWidget(new Text(QStringLiteral("پروفایل خانواده"), &TextTheme::titleMedium), 1, Qt::AlignVCenter);
    auto *edit = new Button(Button::Variant::Text, QStringLiteral("ویرایش"));
    edit->setObjectName(QStringLiteral("editProfileButton"));
    // The visible label says only "edit", so a screen reader is also told what is edited.
    edit->setAccessibleName(QStringLiteral("ویرایش پروفایل خانواده"));
    connect(edit, &QAbstractButton::clicked, this, onEdit);
    heading->addWidget(edit);
    column->addLayout(heading);
    column->addWidget(new Divider);

    // The one row whose value is kept, so that setCity can fill it in later.
    _city = addRow(QStringLiteral("شهر"), kNoCity, "cityRow");
    addRow(QStringLiteral("مرحله"), labelOf(stageOptions, profile.stage()), "stageRow");
    addRow(QStringLiteral("تعداد فرزندان"), toPersianDigits(profile.childrenCount()), "childrenRow");
    addRow(QStringLiteral("مسکن"), labelOf(housingOptions, profile.housingStatus()), "housingRow");
    // An income of zero gets no row at all, rather than a row showing zero.
    if (profile.monthlyIncome() > 0)
        addRow(QStringLiteral("درآمد ماهانه"), toman(profile.monthlyIncome()), "incomeRow");
}

// Appends one label and value line to the card and returns the value's Text, for callers that
// change it later.
Text *FamilyProfileCard::addRow(const QString &label, const QString &value, const char *objectName)
{
    auto *row = new QWidget;
    row->setObjectName(QString::fromLatin1(objectName));
    auto *layout = new QHBoxLayout(row);
    const int gap = ThemeScope::of(this).spacing.xs;
    layout->setContentsMargins(0, gap, 0, gap);
    auto *labelText = new Text(label, &TextTheme::bodyMedium);
    labelText->setObjectName(QStringLiteral("label"));
    labelText->setColor([](const ThemeData &t) { return t.scheme.onSurfaceVariant; });
    auto *valueText = new Text(value, &TextTheme::bodyMedium);
    valueText->setObjectName(QStringLiteral("value"));
    valueText->setWeight(700);
    layout->addWidget(labelText, 1);
    layout->addWidget(valueText);
    // The row is named as a whole, label and value together. Whoever changes the value must renew
    // this name, as setCity does.
    row->setAccessibleName(label + QStringLiteral(": ") + value);
    // The local variable layout hides the member function, hence the explicit this.
    static_cast<QVBoxLayout *>(this->layout())->addWidget(row);
    return valueText;
}

void FamilyProfileCard::setCity(const std::optional<QString> &name)
{
    // The prompt form has no city row, so there is nothing to set.
    if (!_city)
        return;
    const QString shown = name.value_or(kNoCity);
    _city->setText(shown);
    // The Text's parent is the row widget, because adding it to the row's layout made it a child
    // of that row.
    _city->parentWidget()->setAccessibleName(QStringLiteral("شهر: ") + shown);
}

// Makes a list row with a leading icon that acts as a button, with an optional arrow at its end.
ListTile *navigationRow(const QString &icon, const QString &title, std::function<void()> onTap, bool chevron)
{
    auto *row = new ListTile(title, {}, 1);
    row->setLeadingIcon(icon);
    if (chevron) {
        // Points left, which is onward in a right-to-left layout.
        auto *arrow = new Icon(QStringLiteral("chevron_left"), 24);
        arrow->setColor([](const ThemeData &t) { return t.scheme.onSurfaceVariant; });
        row->setTrailing(arrow);
    }
    row->setClickable(true);
    // An empty function is not connected, so the caller can attach its own handler to clicked. The
    // row is also the connection's context, so the handler goes when the row does.
    if (onTap)
        QObject::connect(row, &QAbstractButton::clicked, row, std::move(onTap));
    return row;
}

} // namespace nestara
