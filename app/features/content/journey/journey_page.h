#pragma once

#include "app/core/page/page.h"

namespace nestara {

class Journey;

// The family journey: every stage in order, the family's present one marked; a stage opens its page.
class JourneyPage : public Page {
    Q_OBJECT
public:
    explicit JourneyPage(const PageContext &context, QWidget *parent = nullptr);

private:
    QWidget *stages(const Journey &journey);
};

} // namespace nestara
