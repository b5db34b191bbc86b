/*
 * Builds the solver screen's widgets and keeps the ordered list of chosen barrier keys. The
 * selection is the one source of truth: a toggled chip edits it, and its signal then sets the
 * chips from it, so changes made elsewhere, such as by the route, show up as well. The panels and
 * chip boxes are returned without a parent, for the caller to place.
 */
#include "app/features/solver/presentation/solver_sections.h"

#include "app/core/theme/app_theme.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/chip.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

void BarrierSelection::add(const QString &key)
{
    // A key that is already there keeps its position and sends no signal, which also stops a
    // chip's own update from going round in circles.
    if (_keys.contains(key))
        return;
    _keys.append(key);
    emit changed();
}

void BarrierSelection::remove(const QString &key)
{
    if (_keys.removeAll(key) > 0)
        emit changed();
}

QWidget *solverHeaderPanel()
{
    auto *content = new QWidget;
    const Spacing &space = ThemeScope::of(content).spacing;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(space.l);
    row->addWidget(new Icon(QStringLiteral("auto_awesome"), 40), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(space.xs);
    auto *title = new Text(QStringLiteral("به زبان خودتان بنویسید"));
    title->setPixelSize(17);
    title->setWeight(800);
    column->addWidget(title);
    column->addWidget(new Text(QStringLiteral("بر اساس شهر و شرایط خانواده، یک برنامه عملی شخصی دریافت می‌کنید.")));
    // The stretch gives the text column the width that the icon leaves over.
    row->addLayout(column, 1);
    return new GradientPanel(content, &AppStyle::secondGradient, QMargins(22, 22, 22, 22), 28.0);
}

QWidget *exampleChips(std::function<void(const QString &)> use)
{
    static const char *const examples[] = {
        "ما بچه دوم می‌خواهیم، ولی مسکن نداریم.",
        "می‌ترسم بعد از بچه‌دار شدن نتوانم درسم را ادامه بدهم.",
        "نگرانم با هزینه‌های مهدکودک نتوانم سر کار بمانم.",
    };
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("exampleChips"));
    const Spacing &space = ThemeScope::of(box).spacing;
    auto *flow = new FlowLayout(box, space.s, space.xs);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const char *example : examples) {
        const QString text = QString::fromUtf8(example);
        auto *chip = new ChoiceChip(text);
        // Tapping an example is a one-time action, so the chip must not stay checked afterwards.
        chip->setCheckable(false);
        QObject::connect(chip, &QAbstractButton::clicked, box, [use, text] { use(text); });
        flow->addWidget(chip);
    }
    return box;
}

QWidget *barrierChips(const std::vector<BarrierOption> &options, BarrierSelection &selection)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("barrierChips"));
    const Spacing &space = ThemeScope::of(box).spacing;
    auto *flow = new FlowLayout(box, space.s, space.s);
    flow->setContentsMargins(0, 0, 0, 0);
    // The selection is not owned by the chips, so a toggle that comes after its deletion finds
    // null here and does nothing.
    QPointer<BarrierSelection> guard(&selection);
    for (const BarrierOption &option : options) {
        auto *chip = new FilterChip(option.title());
        chip->setProperty("barrierKey", option.key());
        // Set before the connections exist, so the starting state is not reported back as an edit.
        chip->setChecked(selection.contains(option.key()));
        // With "a" chosen, tapping "b" calls add, the list becomes a, b, and the signal sets the
        // chips again. They already have the right state, so no further toggle follows.
        QObject::connect(chip, &QAbstractButton::toggled, box, [guard, key = option.key()](bool on) {
            if (guard)
                on ? guard->add(key) : guard->remove(key);
        });
        // The chip is the context object, so the connection ends with it when the chips are
        // rebuilt. The pointer needs no test here because the selection itself is sending the
        // signal.
        QObject::connect(&selection, &BarrierSelection::changed, chip, [chip, guard, key = option.key()] {
            chip->setChecked(guard->contains(key));
        });
        flow->addWidget(chip);
    }
    return box;
}

} // namespace nestara
