/*
 * Offers a plan document through two buttons that open a save dialog or a print dialog and act
 * once the user confirms. The dialogs are opened without blocking, so the work runs later, from
 * their signals, on this object, which holds the document and is a child of the page. Saving
 * reports success and failure, printing only failure, and cancelling either dialog reports
 * nothing.
 */
#include "app/features/solver/presentation/plan_paper.h"

#include "platform/widgets/button.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <memory>

namespace nestara {

using platform::widgets::Button;

PlanPaper::PlanPaper(PlanDocument document, QWidget *page, std::function<void(const QString &)> notify)
    : QObject(page), _document(std::move(document)), _page(page), _notify(std::move(notify))
{
}

// Each call makes a new pair of buttons without a parent, so the caller has to put them in a
// widget that takes ownership.
std::vector<QWidget *> PlanPaper::buttons()
{
    const auto make = [this](const QString &icon, const QString &label, const QString &name, void (PlanPaper::*run)()) {
        auto *button = new Button(Button::Variant::Text, label);
        button->setIconName(icon);
        button->setObjectName(name);
        connect(button, &QAbstractButton::clicked, this, run);
        return button;
    };
    return {make(QStringLiteral("download"), QStringLiteral("ذخیره PDF"), QStringLiteral("savePdfButton"), &PlanPaper::save),
            make(QStringLiteral("print"), QStringLiteral("چاپ"), QStringLiteral("printButton"), &PlanPaper::print)};
}

void PlanPaper::save()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto *dialog = new QFileDialog(_page, QStringLiteral("ذخیره PDF"), folder, QStringLiteral("PDF (*.pdf)"));
    dialog->setObjectName(QStringLiteral("savePdfDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one.
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(PlanDocument::suggestedFileName(_document.date()));
    connect(dialog, &QFileDialog::fileSelected, this, &PlanPaper::write);
    dialog->open();
}

void PlanPaper::write(const QString &path)
{
    const std::optional<QString> failure = _document.writePdf(path);
    // writePdf returns a sentence only on failure, so an empty result stands for success.
    _notify(failure.value_or(QStringLiteral("برنامه به‌صورت PDF ذخیره شد.")));
}

void PlanPaper::print()
{
    // The print dialog stores the user's choices in this printer object, so the same object has to
    // reach the document's print call.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setDocName(QStringLiteral("برنامه پیشنهادی خانواده شما"));
    auto *dialog = new QPrintDialog(printer.get(), _page);
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("چاپ برنامه"));
    // The connection holds the printer as long as the dialog lives.
    connect(dialog, &QDialog::accepted, this, [this, printer] {
        if (!_document.print(*printer))
            _notify(QStringLiteral("چاپ انجام نشد؛ چاپگر را بررسی کنید و دوباره تلاش کنید."));
    });
    dialog->open();
}

} // namespace nestara
