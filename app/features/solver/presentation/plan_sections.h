#pragma once

// The plan screen's own parts: the summary panel, a numbered step, an offer and an article row,
// and the feedback card.

#include "app/shared/models/family_plan.h"

#include <QWidget>

#include <functional>

namespace platform::widgets {
class Button;
class Text;
} // namespace platform::widgets

namespace nestara {

// The barriers the service recognised as tags, and the four counters, on the hero gradient.
QWidget *planSummaryPanel(const FamilyPlan &plan);

// One step: its number in a primary box, the title and the detail; with a target it shows a
// chevron and `open` runs on a tap, without one it does nothing.
QWidget *stepCard(int number, const ActionStep &step, std::function<void(const QString &target)> open);

// A club discount: "٪" and the percentage in a circle, the title and the partner. Not tappable.
QWidget *offerCard(const ClubOffer &offer);

// An article: title and summary; a tap runs `open`.
QWidget *articleCard(const Article &article, std::function<void()> open);

// "Did this plan help?" with the two answers; once an answer is accepted only the thanks remain.
class FeedbackCard : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackCard(QWidget *parent = nullptr);

    platform::widgets::Button *button(FeedbackStatus status) const;
    // Replaces the question and the buttons with the thanks.
    void showThanks();
    bool isThanked() const;

signals:
    void answered(FeedbackStatus status);

private:
    QWidget *_question;
    platform::widgets::Text *_thanks;
    platform::widgets::Button *_found;
    platform::widgets::Button *_received;
};

} // namespace nestara
