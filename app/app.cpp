/*
 * Builds the root widget: window properties first, then the theme and transport setup, and last
 * the router's view, which fills the window because the layout has no margins. The container is
 * kept by reference, so it must outlive this widget.
 */
#include "app/app.h"

#include "app/core/network/secure_transport.h"
#include "app/core/router/app_router.h"
#include "app/core/theme/root_theme_binding.h"
#include "app/shared/widgets/theme_preparation.h"

#include <QVBoxLayout>

namespace nestara {

NestaraApp::NestaraApp(platform::state::Container &container, QWidget *parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("nestaraApp"));
    setWindowTitle(QStringLiteral("نستارا"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(360, 480);
    new RootThemeBinding(_container, this);
    prepareThemesWhenIdle(_container, this);
    loadSecureTransportAfterStart(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_container.read(routerProvider)->attach(this));
}

} // namespace nestara
