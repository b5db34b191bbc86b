#pragma once

// Reporting another family's story or listing: a sheet with the report's categories, an optional
// comment and the send button. The sheet closes once the service has the report.

#include "app/shared/models/post_review.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace platform::widgets {
class BottomSheet;
class Button;
class Chip;
class Text;
class TextField;
} // namespace platform::widgets

namespace nestara {

class ReportForm : public QWidget {
    Q_OBJECT
public:
    explicit ReportForm(const QString &title, QWidget *parent = nullptr);

    // None until a category is chosen; the comment trimmed.
    std::optional<ReportDraft> draft() const;
    void showError(const QString &message);

    platform::widgets::TextField *commentField() const { return _comment; }
    platform::widgets::Button *sendButton() const { return _send; }

signals:
    void sendRequested();

private:
    std::vector<std::pair<QString, platform::widgets::Chip *>> _categories;
    platform::widgets::TextField *_comment;
    platform::widgets::Text *_error;
    platform::widgets::Button *_send;
};

using ReportSender = std::function<QCoro::Task<>(ReportDraft)>;

// What a screen says once a report has reached the service.
inline const QString kReportThanks = QStringLiteral("گزارش شما رسید. ممنون که کمک می‌کنید.");

// Opens the report sheet titled `title` over `anchor`'s window. Sending runs `send` once however
// often the button is pressed; a failure stays in the sheet as its sentence, and success closes
// the sheet and calls `onSent`.
platform::widgets::BottomSheet *openReportSheet(QWidget *anchor, const QString &title, ReportSender send,
                                                std::function<void()> onSent);

} // namespace nestara
