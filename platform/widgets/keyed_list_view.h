#pragma once

#include <QHash>
#include <QMargins>
#include <QScrollArea>
#include <QString>
#include <QVariantAnimation>

#include <functional>
#include <vector>

namespace platform::widgets {

class KeyedListCanvas;

// A vertical, scrolling list of rows identified by keys. Showing a new list of keys keeps the
// widget of every key that was shown before (same instance, same state), creates widgets only for
// new keys, deletes those of keys that left and moves rows that were reordered; the first row on
// screen stays where it is. A row's widget is made when the row first comes within a screen's height of
// the view (the first rows at once), so a list of thousands shows as fast as a short one. Work per update is linear in the number of rows, and rows are measured again
// only when they are new or ask for it (a layout request), so a 3-row change in 2,000 rows is
// cheap. Rows fade and slide in the first time the list shows any; later changes appear at once.
// Up, Down, Home and End move the focus between rows; Tab still walks every control. The list is
// exposed to assistive technology as a list.
//
// Most callers bind typed items with KeyedListRows (keyed_list_rows.h), which also calls an
// update callback for the rows whose item changed:
//
//     auto *list = new KeyedListView(this);
//     auto *rows = new KeyedListRows<Story>(list, {
//         .key = [](const Story &s) { return QString::number(s.id()); },
//         .create = [](const Story &s) { return new StoryCard(s); },
//         .update = [](QWidget *row, const Story &s) { static_cast<StoryCard *>(row)->setStory(s); },
//     });
//     watch(storiesProvider(topic), [rows](const AsyncValue<std::vector<Story>> &stories) {
//         if (stories.hasValue())
//             rows->setItems(stories.value());
//     });
class KeyedListView : public QScrollArea {
    Q_OBJECT
public:
    // Makes the widget of a key shown for the first time; the list takes ownership.
    using RowFactory = std::function<QWidget *(const QString &key)>;

    explicit KeyedListView(QWidget *parent = nullptr);
    ~KeyedListView() override;

    void setRowFactory(RowFactory factory);

    // Shows exactly these rows, in this order. Keys must be unique (a repeated key is shown once,
    // at its first place).
    void setRows(const std::vector<QString> &keys);
    // Measures a row again on the next layout (its content changed its height).
    void invalidateRow(const QString &key);

    int count() const;
    QString keyAt(int index) const;
    int indexOf(const QString &key) const; // -1 when the key is not shown
    // The row's widget, made now if it was not yet.
    QWidget *rowAt(int index) const;
    QWidget *row(const QString &key) const; // nullptr when the key is not shown
    // The row's widget if it was made; nullptr otherwise (or when the key is not shown).
    QWidget *madeRow(const QString &key) const;

    // Space between rows and around them, in pixels.
    void setSpacing(int spacing);
    int spacing() const;
    void setRowMargins(const QMargins &margins);
    // Rows at most `width` wide, centred between the margins; no limit by default.
    void setMaxRowWidth(int width);

    // The entrance of the first rows shown; on unless turned off (tests, reduced motion).
    void setEntranceAnimated(bool animated);
    bool isEntranceRunning() const;

    // Lays out pending changes now instead of on the next turn of the event loop.
    void layoutNow();

signals:
    void rowsChanged();

protected:
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startEntranceIfFirstShow();

    KeyedListCanvas *_canvas;
    QVariantAnimation _entrance;
    bool _entranceAnimated = true;
    bool _entranceDone = false;
};

} // namespace platform::widgets
