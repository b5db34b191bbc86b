#pragma once

// Widgets shared by the community screens: the cards of the journey, learn, market and club
// lists, the stage checklist and the family's club card.

#include "app/shared/models/article.h"
#include "app/shared/models/club_offer.h"
#include "app/shared/models/market_item.h"

#include "platform/widgets/list_tile.h"
#include "platform/widgets/paint.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace nestara {

// A circle in the primary container colour holding a short text (a number, a percentage).
class CircleBadge : public QWidget {
    Q_OBJECT
public:
    explicit CircleBadge(const QString &text, QWidget *parent = nullptr);
    QString text() const { return _text; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
};

// A small rounded label in the primary colour ("مرحله شما").
class TagLabel : public QWidget {
    Q_OBJECT
public:
    explicit TagLabel(const QString &text, QWidget *parent = nullptr);
    QString text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
};

// A card holding one list row. A row with `onTap` is focusable and opens on Enter or Space.
platform::widgets::ListTile *addTileCard(QWidget *list, const QString &title, const QString &subtitle, int lines,
                                         std::function<void()> onTap = {});

// One stage of the family journey: its order in a badge, title, description, and "مرحله شما" on
// the family's present stage (drawn on the primary container) or a chevron on the others.
class JourneyStageCard : public QWidget {
    Q_OBJECT
public:
    JourneyStageCard(const QString &order, const QString &title, const QString &description, bool current,
                     std::function<void()> onTap, QWidget *parent = nullptr);
    bool isCurrent() const { return _current; }
    platform::widgets::ListTile *tile() const { return _tile; }

private:
    bool _current;
    platform::widgets::ListTile *_tile;
};

// A stage's to-do items with a tick box each. Ticks live in memory only, for as long as the
// view does; nothing is sent anywhere.
class Checklist : public QWidget {
    Q_OBJECT
public:
    explicit Checklist(const QStringList &items, QWidget *parent = nullptr);
    const std::set<int> &ticked() const { return _ticked; }
    int count() const { return int(_rows.size()); }
    platform::widgets::ListTile *row(int position) const { return _rows.at(std::size_t(position)); }
    // Ticks an unticked item, unticks a ticked one.
    void toggle(int position);

private:
    std::vector<platform::widgets::ListTile *> _rows;
    std::set<int> _ticked;
};

// "۷ دقیقه مطالعه"
QString readingTime(std::int64_t minutes);

// A learn article card: summary and reading time under the title.
platform::widgets::ListTile *addArticleCard(QWidget *list, const Article &article, std::function<void()> onTap);

// A listing of the market (no tap action): category and description, the contact, and at the
// end the price of a sale or the mode's label.
platform::widgets::ListTile *addMarketListingCard(QWidget *list, const MarketItem &item);
QString marketListingTrailing(const MarketItem &item);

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
