#pragma once

#include "app/features/solver/presentation/plan_document.h"

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

namespace nestara {

// The plan on paper from the plan screen: "ذخیره PDF" writes it where the save dialog says, "چاپ"
// sends it to the printer chosen in the print dialog. The dialogs open window-modal over `page`
// (no nested event loop), and each outcome the family should hear of reaches `notify`.
class PlanPaper : public QObject {
    Q_OBJECT
public:
    PlanPaper(PlanDocument document, QWidget *page, std::function<void(const QString &)> notify);

    // The two top-bar buttons, save first.
    std::vector<QWidget *> buttons();

    void save();
    void print();

private:
    void write(const QString &path);

    PlanDocument _document;
    QWidget *_page;
    std::function<void(const QString &)> _notify;
};

} // namespace nestara
