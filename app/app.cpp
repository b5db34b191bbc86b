#include "app/app.h"

#include "app/features/auth/data/auth_controller.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nestara {

NestaraApp::NestaraApp(platform::state::Container &container, QWidget *parent)
    : QWidget(parent), _container(container), _status(new QLabel(this))
{
    setObjectName(QStringLiteral("nestaraApp"));
    setWindowTitle(QStringLiteral("نستارا"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(360, 480);
    auto *layout = new QVBoxLayout(this);
    _status->setObjectName(QStringLiteral("signInStatus"));
    _status->setAlignment(Qt::AlignCenter);
    layout->addWidget(_status);
    _container.listen(authControllerProvider, this, [this](bool signedIn) {
        _status->setText(signedIn ? QStringLiteral("وارد شده‌اید") : QStringLiteral("وارد نشده‌اید"));
    });
}

} // namespace nestara
