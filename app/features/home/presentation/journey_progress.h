#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QVariantAnimation;

namespace platform::widgets {
class Text;
}

namespace nestara {

struct JourneyMilestone {
    QString key;
    QString label;
};

// The six stages of a family's journey, in order.
const std::array<JourneyMilestone, 6> &journeyStages();
// Position of `key` among them, or -1.
int journeyStageIndex(const QString &key);

// One segment of the progress strip; a change between lit and unlit fades over 500 ms.
class ProgressSegment : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSegment(QWidget *parent = nullptr);
    void setLit(bool lit, bool animate);
    bool isLit() const { return _lit; }
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _lit = false;
    qreal _amount = 0; // 0 unlit .. 1 lit
    QVariantAnimation *_animation;
};

// The home screen's journey card: where the family is among the six stages. Tapping it asks to
// open that stage.
class JourneyProgress : public QWidget {
    Q_OBJECT
public:
    JourneyProgress(const QString &stage, std::function<void(const QString &)> onOpen, QWidget *parent = nullptr);

    void setStage(const QString &stage);
    QString stage() const { return _stage; }
    QString label() const;
    // How many segments are lit, 1..6.
    int litSegments() const;

private:
    QString _stage;
    platform::widgets::Text *_label;
    std::array<ProgressSegment *, 6> _segments{};
};

} // namespace nestara
