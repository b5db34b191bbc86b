#pragma once

#include "app/core/page/page.h"

namespace nestara {

class MarketForm;

// A new listing in the family's city. A title shorter than three letters, or a family without
// a city, posts nothing and says nothing; a failure leaves the form as it was.
class MarketNewPage : public Page {
    Q_OBJECT
public:
    explicit MarketNewPage(const PageContext &context, QWidget *parent = nullptr);

    MarketForm *form() const { return _form; }
    bool isPosting() const { return _post->isRunning(); }

private:
    QCoro::Task<> post(ActionScope &scope);

    MarketForm *_form;
    Action *_post;
};

} // namespace nestara
