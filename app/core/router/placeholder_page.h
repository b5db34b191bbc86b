#pragma once

#include <QWidget>

namespace nestara {

// Stands in for a screen that is not built yet, and serves the router's not-found and
// redirect-loop views.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, const QString &message, QWidget *parent = nullptr);
};

} // namespace nestara
