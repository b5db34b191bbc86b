#pragma once

#include <QWidget>

class QVBoxLayout;

namespace nestara {

// A column whose items enter with FadeSlideIn at indexes the caller gives (several items may share
// one, and the gaps between them are the caller's), for screens whose entrance order is not simply
// their reading order.
class EntranceColumn : public QWidget {
    Q_OBJECT
public:
    explicit EntranceColumn(QWidget *parent = nullptr);

    // Appends `item` entering at `index`; returns its entrance wrapper (hide it to leave it out).
    QWidget *add(QWidget *item, int index, Qt::Alignment alignment = {});
    void addSpace(int pixels);

private:
    QVBoxLayout *_layout;
};

} // namespace nestara
