#pragma once

#include "app/core/page/page.h"

#include <QPointer>

#include <optional>

namespace nestara {

class FamilyProfileCard;

// The root of the Family branch: the profile summary (or the prompt to fill it in), the palette
// page, eight frequent screens and the sign-out.
class FamilyPage : public Page {
    Q_OBJECT
public:
    explicit FamilyPage(const PageContext &context, QWidget *parent = nullptr);

private:
    QWidget *profileSection();
    QWidget *linksSection();
    QWidget *signOutSection();
    void push(const QString &location);

    QPointer<FamilyProfileCard> _card;
    std::optional<QString> _city;
};

} // namespace nestara
