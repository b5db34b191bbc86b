#pragma once

#include "platform/state/container.h"

#include <QWidget>

namespace nestara {

// The root view: the router's pages, themed by the chosen palette.
class NestaraApp : public QWidget {
    Q_OBJECT
public:
    explicit NestaraApp(platform::state::Container &container, QWidget *parent = nullptr);

    platform::state::Container &container() const { return _container; }

private:
    platform::state::Container &_container;
};

} // namespace nestara
