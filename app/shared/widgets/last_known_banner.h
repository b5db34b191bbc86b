#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace platform::widgets {
class Text;
}

namespace nestara {

// The thin strip over data the service could not confirm: "آفلاین — آخرین به‌روزرسانی ۵ دقیقه پیش",
// with "تلاش دوباره" when the region can ask again. The time is said again every minute while it
// shows.
class LastKnownBanner : public QWidget {
    Q_OBJECT
public:
    explicit LastKnownBanner(std::function<void()> onRetry, QWidget *parent = nullptr);

    void setLastKnownAt(const QDateTime &at);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void say();

    platform::widgets::Text *_text;
    QDateTime _at;
    QTimer _minute;
};

} // namespace nestara
