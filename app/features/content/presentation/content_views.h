#pragma once

// The server-backed regions of the community screens, each bound to its provider through an
// AsyncView. Navigation is handed in, so a page only places these regions and wires the router.

#include "app/shared/models/article.h"
#include "app/shared/models/journey.h"

#include "platform/state/container.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace nestara {

class Checklist;

// The journey's stages; tapping one opens it.
class JourneyView : public QWidget {
    Q_OBJECT
public:
    JourneyView(platform::state::Container &container, std::function<void(const QString &key)> openStage,
                QWidget *parent = nullptr);
};

// One stage: description, checklist, and the stage's articles, services and benefits.
class JourneyStageView : public QWidget {
    Q_OBJECT
public:
    JourneyStageView(platform::state::Container &container, const QString &key,
                     std::function<void(const Article &)> openArticle, QWidget *parent = nullptr);
    // The stage's title once a reply has come (also while it reloads); empty before.
    QString title() const { return _title; }
    Checklist *checklist() const;

signals:
    void titleChanged(const QString &title);

private:
    QWidget *build(const JourneyStage &stage);

    std::function<void(const Article &)> _openArticle;
    QString _title;
    // Kept across reloads of the same stage, so ticks survive a retry; gone with the content it
    // sat in when the view went through loading (the family's values were forgotten).
    QPointer<Checklist> _checklist;
    QStringList _checklistItems;
};

// A learn section's articles, then (in the first two sections) the counselling card.
class ArticleListView : public QWidget {
    Q_OBJECT
public:
    ArticleListView(platform::state::Container &container, const QString &section,
                    std::function<void(const Article &)> openArticle, std::function<void()> openCounselling,
                    QWidget *parent = nullptr);
};

} // namespace nestara
