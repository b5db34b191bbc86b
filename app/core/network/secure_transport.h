#pragma once

class QObject;

namespace nestara {

// Loading the TLS library and Qt's backend for it takes tens of milliseconds, paid by the first
// https request on the thread that makes it (the first map tiles, say). Once the first screen has
// had its time, this loads them on a pool thread, so that request costs what later ones do.
void loadSecureTransportAfterStart(QObject *context);

} // namespace nestara
