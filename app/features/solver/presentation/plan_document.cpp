/*
 * Lays a family plan out as right-to-left text and paints it page by page onto a paged device. The
 * calls form a chain: text() builds a fresh document through Writer, print() paginates and draws
 * that document with a footer, and writePdf() runs print() into memory before saving the bytes.
 * Strings are turned into presentation forms before drawing, so the fonts that draw them have
 * shaping switched off. Nothing is cached between calls; each starts again from the stored plan.
 */
#include "app/features/solver/presentation/plan_document.h"

#include "app/core/utils/format.h"
#include "app/features/solver/presentation/presentation_forms.h"
#include "app/resources/fonts.h"
#include "app/shared/widgets/benefit_card.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace nestara {

namespace {

constexpr int kPdfResolution = 300;
constexpr qreal kMarginMm = 18;
const QColor kInk(0x1B, 0x1B, 0x1F);
const QColor kAccent(0x0F, 0x76, 0x6E);
const QColor kMuted(0x55, 0x5B, 0x66);

enum class Style { Title, Subtitle, Heading, Strong, Body, Small };

// Appends right-to-left paragraphs, one style each, to a document.
class Writer {
public:
    explicit Writer(QTextDocument &document) : _cursor(&document) {}

    void paragraph(const QString &text, Style style, qreal spaceAbove = 0)
    {
        QTextBlockFormat block;
        block.setLayoutDirection(Qt::RightToLeft);
        // Leading follows the layout direction set above, so lines start at the right edge.
        block.setAlignment(Qt::AlignLeading);
        block.setTopMargin(spaceAbove);
        block.setBottomMargin(style == Style::Heading ? 4 : 2);
        // A new QTextDocument already holds one empty block. The first paragraph takes that block
        // over, as inserting another would leave a blank line at the top.
        if (_first) {
            _cursor.setBlockFormat(block);
            _first = false;
        } else {
            _cursor.insertBlock(block);
        }
        // Callers pass ordinary text; the conversion is done here, once for each paragraph.
        _cursor.insertText(toPresentationForms(text), charFormat(style));
    }

    void heading(const QString &text) { paragraph(text, Style::Heading, 14); }

private:
    static QTextCharFormat charFormat(Style style)
    {
        QTextCharFormat format;
        format.setFontFamilies({kTextFontFamily});
        // The text arrives in presentation forms: shaping again would bring back the ligatures.
        format.setFontStyleStrategy(QFont::PreferNoShaping);
        format.setForeground(kInk);
        switch (style) {
        case Style::Title:
            format.setFontPointSize(22);
            format.setFontWeight(QFont::ExtraBold);
            format.setForeground(kAccent);
            break;
        case Style::Subtitle:
            format.setFontPointSize(14);
            format.setFontWeight(QFont::Bold);
            break;
        case Style::Heading:
            format.setFontPointSize(13);
            format.setFontWeight(QFont::Bold);
            format.setForeground(kAccent);
            break;
        case Style::Strong:
            format.setFontPointSize(11);
            format.setFontWeight(QFont::Bold);
            break;
        case Style::Body:
            format.setFontPointSize(11);
            break;
        case Style::Small:
            format.setFontPointSize(9);
            format.setForeground(kMuted);
            break;
        }
        return format;
    }

    QTextCursor _cursor;
    bool _first = true;
};

// Left-to-right isolate: a phone number keeps its digit order inside a right-to-left line.
QString leftToRight(const QString &text)
{
    // U+2066 opens the isolate and U+2069 closes it. They are needed as a pair: without the
    // second, the isolate would run on to the end of the paragraph.
    return QChar(0x2066) + text + QChar(0x2069);
}

// Lists only amounts above zero, joined by a dot. A benefit with neither amount gives an empty
// string, and text() then leaves the line out.
QString benefitValues(const Benefit &benefit)
{
    QStringList parts;
    if (benefit.monthlyValue() > 0)
        parts << QStringLiteral("ماهانه حدود ") + toman(benefit.monthlyValue());
    if (benefit.oneTimeValue() > 0)
        parts << QStringLiteral("یکباره حدود ") + toman(benefit.oneTimeValue());
    return parts.join(QStringLiteral(" · "));
}

// The footer is drawn by the painter and not through Writer, so it gets none of Writer's character
// formats and has to turn shaping off for itself.
QFont footerFont()
{
    QFont font(kTextFontFamily);
    font.setPointSizeF(9);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

PlanDocument::PlanDocument(FamilyPlan plan, QString concern, QDate date)
    : _plan(std::move(plan)), _concern(std::move(concern)), _date(date)
{
}

// Concern, barriers, services and benefits get a heading only when they have content, while the
// actions heading and the disclaimer are written in any case. The plan's offers, stories and
// articles, which the page shows, are not part of the printed text.
std::unique_ptr<QTextDocument> PlanDocument::text() const
{
    auto document = std::make_unique<QTextDocument>();
    // The margins come from the device's page layout; a document margin would add a second inset.
    document->setDocumentMargin(0);
    QFont base(kTextFontFamily);
    base.setPointSizeF(11);
    document->setDefaultFont(base);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    // A word longer than the line is broken instead of running off the paper.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);

    Writer out(*document);
    out.paragraph(QStringLiteral("نستارا"), Style::Title);
    out.paragraph(QStringLiteral("برنامه پیشنهادی خانواده شما"), Style::Subtitle);
    if (_date.isValid())
        out.paragraph(QStringLiteral("تاریخ: ") + persianDate(_date), Style::Small);

    // Trimming serves only this test: a concern made of spaces is left out, and any other is
    // written with its spacing as typed.
    if (!_concern.trimmed().isEmpty()) {
        out.heading(QStringLiteral("نگرانی شما"));
        out.paragraph(_concern, Style::Body);
    }
    if (!_plan.barriers().empty()) {
        out.heading(QStringLiteral("موانعی که شناسایی شد"));
        QStringList titles;
        for (const QString &title : _plan.barriers())
            titles << title;
        out.paragraph(titles.join(QStringLiteral("، ")), Style::Body);
    }

    out.heading(QStringLiteral("اقدامات پیشنهادی این ماه"));
    int number = 0;
    for (const ActionStep &step : _plan.actions()) {
        ++number;
        // The first step sits close under the heading; later ones get 6 units of space above to
        // set them apart from the previous detail.
        out.paragraph(toPersianDigits(number) + QStringLiteral(". ") + step.title(), Style::Strong, number > 1 ? 6 : 0);
        out.paragraph(step.detail(), Style::Body);
    }

    if (!_plan.services().empty()) {
        out.heading(QStringLiteral("خدمات نزدیک شما"));
        for (const ServiceCenter &center : _plan.services()) {
            out.paragraph(center.name(), Style::Strong, 6);
            out.paragraph(QStringLiteral("نشانی: ") + center.address(), Style::Body);
            out.paragraph(QStringLiteral("تلفن: ") + leftToRight(toPersianDigits(center.phone())), Style::Body);
        }
    }
    if (!_plan.benefits().empty()) {
        out.heading(QStringLiteral("حمایت‌های قابل بررسی"));
        for (const Benefit &benefit : _plan.benefits()) {
            out.paragraph(benefit.title(), Style::Strong, 6);
            out.paragraph(benefitKindLabel(benefit.kind()) + QStringLiteral(" · ") + benefit.organization(), Style::Body);
            if (const QString values = benefitValues(benefit); !values.isEmpty())
                out.paragraph(values, Style::Body);
        }
    }

    out.paragraph(_plan.disclaimer(), Style::Small, 18);
    return document;
}

// Cuts one long document into slices as high as the page body and draws each slice on its own
// page, with the footer in the strip kept free below it.
bool PlanDocument::print(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;

    const QFont footer = footerFont();
    // Measured for this device, since a line's height in pixels depends on the resolution. With a
    // line of 50 pixels, 125 are kept free at the foot of each page.
    const qreal footerHeight = QFontMetricsF(footer, &device).height() * 2.5;
    const qreal width = device.width();
    const qreal bodyHeight = device.height() - footerHeight;

    const auto document = text();
    // Has to come before the page size and the page count: point sizes are turned into pixels by
    // the paint device's resolution, and without this line the text would be laid out for the
    // screen instead of the paper.
    document->documentLayout()->setPaintDevice(&device);
    document->setPageSize(QSizeF(width, bodyHeight));
    const int pages = document->pageCount();

    QTextOption footerOption(Qt::AlignHCenter | Qt::AlignBottom);
    footerOption.setTextDirection(Qt::RightToLeft);
    for (int page = 0; page < pages; ++page) {
        // The device already stands on its first page once painting has begun, so a new page is
        // asked for only from the second one on.
        if (page > 0 && !device.newPage())
            return false;
        const QRectF slice(0, page * bodyHeight, width, bodyHeight);
        painter.save();
        // Moves the slice to the top of the sheet. With a body height of 3000, the second page
        // covers 3000 to 6000 in the document and is shifted up by 3000. The clip is set after the
        // shift, so it is given in document coordinates.
        painter.translate(0, -slice.top());
        painter.setClipRect(slice);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = slice;
        // The context starts with the application's palette, whose text colour may be too light
        // for paper. This sets the ink for text that has no colour of its own.
        context.palette.setColor(QPalette::Text, kInk);
        document->documentLayout()->draw(&painter, context);
        // Drops the shift and the clip, so the footer below is placed in page coordinates and
        // isn't cut off with the body.
        painter.restore();

        painter.setFont(footer);
        painter.setPen(kMuted);
        const QString number = QStringLiteral("صفحه %1 از %2").arg(toPersianDigits(page + 1), toPersianDigits(pages));
        painter.drawText(QRectF(0, bodyHeight, width, footerHeight), toPresentationForms(number), footerOption);
    }
    return painter.end();
}

std::optional<QString> PlanDocument::writePdf(const QString &path) const
{
    // The whole document is made in memory first, so nothing reaches the disk unless it is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before the buffer is read, so the bytes saved
        // below are final.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("نستارا"));
        writer.setTitle(QStringLiteral("برنامه پیشنهادی خانواده شما"));
        // Resolution and page layout are set before print(), which reads the width and height from
        // the device. A4 less two margins of 18 mm leaves 174 mm, about 2055 pixels at 300 dots
        // per inch.
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
        if (!print(writer))
            return writeFailedMessage();
    }

    // QSaveFile writes beside the target and renames on commit: a failure leaves no partial file.
    QSaveFile file(path);
    // The conditions run in order and stop at the first failure. A write that takes fewer bytes
    // than the buffer holds counts as one and skips the commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.size() || !file.commit())
        return writeFailedMessage();
    return std::nullopt;
}

QString PlanDocument::suggestedFileName(QDate date)
{
    // An invalid date formats as an empty string, so the name would then end in a hyphen before
    // the suffix.
    return QStringLiteral("برنامه-نستارا-%1.pdf").arg(date.toString(Qt::ISODate));
}

QString PlanDocument::writeFailedMessage()
{
    return QStringLiteral("فایل ذخیره نشد؛ پوشه دیگری را انتخاب کنید و دوباره تلاش کنید.");
}

} // namespace nestara
