/*
 * Turns a service centre into a tappable row and, on a tap, into a details sheet. The constructor
 * and setCenter both build the row with serviceRow and the accessible name with accessibleText, so
 * what is seen and what is read out come from the same centre. The tile keeps its own copy of that
 * centre, and the click handler reads it at the moment of the tap, so the sheet shows the latest
 * one set.
 */
#include "app/shared/widgets/service_tile.h"

#include "app/core/utils/format.h"
#include "app/shared/models/service_category.h"
#include "app/shared/widgets/category_color.h"

#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace nestara {

using namespace platform::widgets;

namespace {

const QString kSeparator = QStringLiteral(" · ");

// The tile's content: badge, then the title line over the meta line and the address.
QWidget *serviceRow(const ServiceCenter &center)
{
    auto *row = new QWidget;
    const Spacing space = ThemeScope::of(row).spacing;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(space.l, space.s, space.l, space.s);
    layout->setSpacing(space.l);
    auto *badge = new IconBadge(serviceCategoryIcon(center.category()), categoryColor(center.category()), 42, false);
    badge->setObjectName(QStringLiteral("serviceBadge"));
    layout->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(space.xs);
    auto *name = new Text(center.name(), &TextTheme::titleSmall);
    name->setObjectName(QStringLiteral("serviceName"));
    name->setWeight(700);
    name->setMaxLines(1);
    name->setColor([](const ThemeData &t) { return t.listTitleColor; });
    titleLine->addWidget(name, 0);
    if (center.verified()) {
        auto *seal = new Icon(QStringLiteral("verified"), 16);
        seal->setObjectName(QStringLiteral("verifiedSeal"));
        seal->setColor([](const ThemeData &t) { return t.scheme.primary; });
        titleLine->addWidget(seal, 0, Qt::AlignVCenter);
    }
    // The name has no stretch of its own and this one absorbs the spare width, which keeps the
    // seal right beside the name instead of at the far edge.
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    for (auto [objectName, line] : {std::pair{"serviceMeta", serviceMetaLine(center)}, std::pair{"serviceAddress", center.address()}}) {
        auto *text = new Text(line, &TextTheme::bodyMedium);
        text->setObjectName(QString::fromLatin1(objectName));
        text->setMaxLines(1);
        text->setColor([](const ThemeData &t) { return t.listSubtitleColor; });
        texts->addWidget(text);
    }
    layout->addLayout(texts, 1);
    // Mouse events pass the badge and texts by, so none of them takes a press meant for the card.
    // This has to follow the addLayout calls: widgets in a nested layout become children of the
    // row only once that layout is attached to it.
    for (QWidget *child : row->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

QString accessibleText(const ServiceCenter &center)
{
    return QStringList{center.name(), serviceMetaLine(center), center.address()}.join(QStringLiteral("، "));
}

// A row of the details sheet: an outlined glyph and its text.
QHBoxLayout *detailRow(const QString &icon, Text *text, const Spacing &space)
{
    // Neither this layout nor its glyph has a parent yet; they get one when the caller adds the
    // row to the sheet's column.
    auto *row = new QHBoxLayout;
    row->setSpacing(space.l);
    auto *glyph = new Icon(icon, 24);
    glyph->setIconStyle(IconStyle::Outlined);
    glyph->setColor([](const ThemeData &t) { return t.listIconColor; });
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    row->addWidget(text, 1, Qt::AlignVCenter);
    return row;
}

} // namespace

QString serviceMetaLine(const ServiceCenter &center)
{
    QStringList parts{serviceCategoryLabel(center.category())};
    // An unknown distance adds no part. A known one is rounded to one decimal before its digits
    // are converted, so 2.34 reads as 2.3 and 5 as 5.0.
    if (const auto &distance = center.distanceKm())
        parts << toPersianDigits(QString::number(*distance, 'f', 1)) + QStringLiteral(" کیلومتر");
    parts << QStringLiteral("امتیاز ") + toPersianDigits(center.rating());
    // A centre without a price level gets no empty part after a dangling separator.
    if (center.priceLevel() > 0)
        parts << QString(qsizetype(center.priceLevel()), u'$');
    // With a distance and a price level of 3 there are four parts, the last being $$$, and three
    // separators; with neither, only category and rating remain around one separator.
    return parts.join(kSeparator);
}

// The texts are filled once from the centre, so a sheet that is already open does not follow a
// later setCenter on the tile.
BottomSheet *showServiceDetails(QWidget *anchor, const ServiceCenter &center)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("serviceDetails"));
    // The spacing is read from the anchor because the content has no parent, and so no place in a
    // window, at this point.
    const Spacing space = ThemeScope::of(anchor).spacing;
    QVBoxLayout *column = sheetColumn(content, space, 0);

    auto *name = new Text(center.name(), &TextTheme::titleLarge);
    name->setObjectName(QStringLiteral("detailsName"));
    auto *description = new Text(center.description(), &TextTheme::bodyMedium);
    description->setObjectName(QStringLiteral("detailsDescription"));
    auto *address = new Text(center.address(), &TextTheme::bodyLarge);
    address->setObjectName(QStringLiteral("detailsAddress"));
    // Digits and separators keep their order: the number reads left to right beside its glyph.
    auto *phone = new Text(toPersianDigits(center.phone()), &TextTheme::bodyLarge);
    phone->setObjectName(QStringLiteral("detailsPhone"));
    phone->setLayoutDirection(Qt::LeftToRight);
    // A left-to-right text would start at the left, while the right-to-left row has its glyph on
    // the right; this brings the number over to the glyph.
    phone->setAlignment(Qt::AlignRight);

    column->addWidget(name);
    column->addSpacing(space.s);
    column->addWidget(description);
    column->addSpacing(space.m);
    column->addLayout(detailRow(QStringLiteral("location_on"), address, space));
    column->addSpacing(space.s);
    column->addLayout(detailRow(QStringLiteral("phone"), phone, space));
    return BottomSheet::open(anchor, content, center.name());
}

ServiceTile::ServiceTile(const ServiceCenter &center, QWidget *parent)
    : TapCard(serviceRow(center), {}, QMargins(), parent), _center(center)
{
    setObjectName(QStringLiteral("serviceTile"));
    setAccessibleName(accessibleText(center));
    // The base gets an empty onTap, and taps arrive through clicked instead. The lambda reads the
    // member and not the constructor's argument, which may be gone by the time of a tap.
    connect(this, &QAbstractButton::clicked, this, [this] { showServiceDetails(this, _center); });
}

void ServiceTile::setCenter(const ServiceCenter &center)
{
    _center = center;
    // The row is replaced whole because the seal depends on the centre; pointers to widgets of the
    // earlier row no longer lead to what is shown.
    setChild(serviceRow(center));
    setAccessibleName(accessibleText(center));
}

} // namespace nestara
