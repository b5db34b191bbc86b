#pragma once

#include "app/shared/models/calculation_result.h"

#include <QWidget>

#include <optional>

namespace nestara {

// How much of the monthly cost support covers: a bar 8 high, filled to a fraction in 0..1.
class CoverageBar : public QWidget {
    Q_OBJECT
public:
    explicit CoverageBar(qreal fraction, QWidget *parent = nullptr);

    qreal fraction() const { return _fraction; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal _fraction;
};

// The calculation's answer: the real monthly cost with the support's share, the breakdown, the
// one-time amounts, the advice, the benefits the family is entitled to and the closing note.
class CalculationResultView : public QWidget {
    Q_OBJECT
public:
    explicit CalculationResultView(const CalculationResult &result, QWidget *parent = nullptr);

    // The covered share: support over gross, clamped to 0..1; none when gross is below 1.
    static std::optional<qreal> coverage(const CalculationResult &result);
};

} // namespace nestara
