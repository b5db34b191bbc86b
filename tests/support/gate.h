#pragma once

// Lets a test decide when a pending coroutine's wait ends.

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QTest>

namespace nestara::test {

class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();

public:
    QCoro::Task<> wait() { co_await qCoro(this, &Gate::opened); }
    // Awaiters resume through queued connections: let them (and what they trigger) run.
    void open()
    {
        emit opened();
        QTest::qWait(5);
    }
};

} // namespace nestara::test
