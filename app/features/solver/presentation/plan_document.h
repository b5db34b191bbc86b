#pragma once

// The plan on paper: the plan laid out as right-to-left text (never a picture of the screen), so
// it stays selectable and searchable in a PDF and prints on any printer.

#include "app/shared/models/family_plan.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QTextDocument;

namespace nestara {

class PlanDocument {
public:
    // `concern` is the text the family wrote, shown as written; `date` is the day it was made.
    PlanDocument(FamilyPlan plan, QString concern, QDate date);

    // The plan as a text document, without page furniture.
    std::unique_ptr<QTextDocument> text() const;

    // Lays the plan out on the device's pages (A4 is set for PDFs) with "صفحه n از m" under each
    // page. Returns false when the device cannot be painted on.
    bool print(QPagedPaintDevice &device) const;

    // Writes the plan to `path` as a PDF. The file appears only when it is complete: a failure
    // leaves no file behind (and an existing file untouched). Returns the Persian sentence that
    // explains a failure, or nothing on success.
    std::optional<QString> writePdf(const QString &path) const;

    // A file name with the day in it, e.g. "برنامه-نستارا-2026-12-16.pdf".
    static QString suggestedFileName(QDate date);

    static QString writeFailedMessage();

    QDate date() const { return _date; }

private:
    FamilyPlan _plan;
    QString _concern;
    QDate _date;
};

} // namespace nestara
