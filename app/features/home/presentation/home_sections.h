#pragma once

// The sections of the home screen, each a widget that asks for navigation through a callback so
// the page decides between switching and pushing.

#include "app/core/theme/app_theme.h"

#include "platform/state/container.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace platform::widgets {
class Text;
}

namespace nestara {

class GradientPanel;
using Navigate = std::function<void(const QString &location)>;

// "سلام" alone without a name, else "سلام، " and the name.
QString greetingFor(const std::optional<QString> &name);

struct HomeTile {
    QString title;
    QString subtitle; // empty: a topic tile
    QString icon;
    Color color;
    QString target;
};
// The four frequent topics (target: the solver with the topic's barrier) and the six tools.
const std::array<HomeTile, 4> &homeTopics();
const std::array<HomeTile, 6> &homeTools();

// Greeting, the palette button and the family button.
class HomeHeader : public QWidget {
    Q_OBJECT
public:
    HomeHeader(platform::state::Container &container, Navigate onFamily, QWidget *parent = nullptr);
    void setName(const std::optional<QString> &name);
    QString greeting() const;

private:
    platform::widgets::Text *_greeting;
};

// Looks like a text field but only opens the solver.
class ConcernBar : public QAbstractButton {
    Q_OBJECT
public:
    explicit ConcernBar(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The hero panel inviting the user to describe a concern.
class HeroPanel : public QWidget {
    Q_OBJECT
public:
    explicit HeroPanel(Navigate onConcern, QWidget *parent = nullptr);
};

// A topic or tool tile: a badge, and the title (and subtitle) at the bottom.
QWidget *makeHomeTile(const HomeTile &tile, bool filledBadge, qreal badgeSize, std::function<void()> onTap);

// The way into the family club, on the palette's third gradient (which follows palette changes).
class ClubPanel : public QWidget {
    Q_OBJECT
public:
    explicit ClubPanel(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void rebuildPanel();
    QWidget *_slot;
    GradientPanel *_panel = nullptr;
    std::optional<LinearGradient> _gradient;
};

} // namespace nestara
