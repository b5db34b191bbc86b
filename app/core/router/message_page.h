#pragma once

#include <QWidget>

namespace nestara {

// A title and one sentence: the router's not-found and redirect-loop views.
class MessagePage : public QWidget {
    Q_OBJECT
public:
    MessagePage(const QString &title, const QString &message, QWidget *parent = nullptr);
};

} // namespace nestara
