#pragma once

#include "app/core/page/page.h"

namespace nestara {

class MarketView;

// The family marketplace of the family's city, filtered by mode and goods category. The listing
// form opens over it; whenever the form closes the whole market is loaded afresh.
class MarketPage : public Page {
    Q_OBJECT
public:
    explicit MarketPage(const PageContext &context, QWidget *parent = nullptr);

    MarketView *market() const { return _market; }

private:
    void showCity(const QString &name);
    void openForm();

    MarketView *_market;
};

} // namespace nestara
