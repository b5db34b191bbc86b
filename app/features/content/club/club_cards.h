#pragma once

// The club's cards: a partner's offer, locked or not, and the family's membership card.

#include "app/shared/models/club_offer.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/paint.h"

#include <QWidget>

#include <cstdint>

namespace nestara {

// An offer is locked for families with fewer children than it asks for.
bool isOfferLocked(const ClubOffer &offer, std::int64_t childrenCount);
platform::widgets::ListTile *addClubOfferCard(QWidget *list, const ClubOffer &offer, bool locked);

// What the family's club card prints.
struct ClubCardFace {
    QString name;     // "خانواده شما" when the service has none
    QString children; // in Persian digits
    QString level;    // the level's label
    QString memberId; // in Persian digits
    QString verifyCode;
};

// The membership card: the palette's second gradient at a fixed ratio of 1.7, at most 440 wide
// and centred, with its shadow in the gradient's first colour.
class FamilyCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRatio = 1.7;
    static constexpr qreal kMaxWidth = 440;

    explicit FamilyCard(const ClubCardFace &face, QWidget *parent = nullptr);

    // The card's face within the widget (the shadow takes the room around it).
    QRectF faceRect() const;
    QColor onColor() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    platform::widgets::Shadow shadow() const;
    QMargins shadowMargins() const;
    void applyTheme();

    platform::widgets::SoftShadow _shadow;
};

} // namespace nestara
