#include "app/core/network/secure_transport.h"

#include <QSslSocket>
#include <QThreadPool>
#include <QTimer>

#include <chrono>

namespace nestara {

namespace {

// Long enough for the first screen and its replies to have been shown.
constexpr std::chrono::milliseconds kAfterFirstScreen{2000};

} // namespace

void loadSecureTransportAfterStart(QObject *context)
{
    QTimer::singleShot(kAfterFirstScreen, context, [] {
        QThreadPool::globalInstance()->start([] { QSslSocket::supportsSsl(); });
    });
}

} // namespace nestara
