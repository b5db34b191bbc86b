#pragma once

#include "app/shared/models/service_center.h"
#include "app/shared/widgets/decor.h"

#include <QString>

namespace platform::widgets {
class BottomSheet;
}

namespace nestara {

// A centre's second line: its category, its distance when known, its rating and its price level,
// joined by " · ".
QString serviceMetaLine(const ServiceCenter &center);

// Opens a bottom sheet over `anchor`'s window with the centre's name, description, address and
// phone. The sheet closes by the usual means and deletes itself.
platform::widgets::BottomSheet *showServiceDetails(QWidget *anchor, const ServiceCenter &center);

// A service centre as a card of one list row: category badge, name with the verified seal, the
// meta line and the address. Tapping it (or Enter/Space) opens the centre's details.
class ServiceTile : public TapCard {
    Q_OBJECT
public:
    explicit ServiceTile(const ServiceCenter &center, QWidget *parent = nullptr);

    const ServiceCenter &center() const { return _center; }
    void setCenter(const ServiceCenter &center);

private:
    ServiceCenter _center;
};

} // namespace nestara
