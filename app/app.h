#pragma once

#include "platform/state/container.h"

#include <QWidget>

class QLabel;

namespace nestara {

// The root view. It follows the signed-in state; screens are mounted here by the router.
class NestaraApp : public QWidget {
    Q_OBJECT
public:
    explicit NestaraApp(platform::state::Container &container, QWidget *parent = nullptr);

    platform::state::Container &container() const { return _container; }

private:
    platform::state::Container &_container;
    QLabel *_status;
};

} // namespace nestara
