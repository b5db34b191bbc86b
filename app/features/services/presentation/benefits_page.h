#pragma once

#include "app/core/page/page.h"
#include "app/features/services/data/services_repository.h"

#include <QPointer>

#include <optional>

namespace platform::widgets {
class SwitchRow;
}

namespace nestara {

// Benefits a family may claim; a switch narrows them to what this family is eligible for.
class BenefitsPage : public Page {
    Q_OBJECT
public:
    explicit BenefitsPage(const PageContext &context, QWidget *parent = nullptr);

    BenefitsKey currentKey() const { return {_barrier, _eligibleOnly}; }

private:
    void showKey();
    QWidget *buildList(const std::vector<Benefit> &benefits);

    std::optional<QString> _barrier;
    bool _eligibleOnly;
    QWidget *_slot;
    QPointer<QWidget> _view;
};

} // namespace nestara
