#pragma once

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <optional>

namespace nestara {

class FamilyProfileCard;

// The root of the Family branch: the profile summary (or the prompt to fill it in), the palette
// page, eight frequent screens and the sign-out.
class FamilyPage : public QWidget {
    Q_OBJECT
public:
    explicit FamilyPage(platform::state::Container &container, QWidget *parent = nullptr);

private:
    QWidget *profileSection();
    QWidget *linksSection();
    QWidget *signOutSection();
    void push(const QString &location);
    QCoro::Task<> signOut();

    platform::state::Container &_container;
    QPointer<FamilyProfileCard> _card;
    std::optional<QString> _city;
    bool _signingOut = false;
};

} // namespace nestara
