// Waiting in a window test: the event loop runs until the condition holds or the time is up.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// A deadline that only guards against a hang: a wait for an event ends on the event, and a busy
// machine that takes longer than usual does not fail the test.
constexpr int kWaitHangGuardMs = 60000;

// True when pred() held within ms milliseconds; events are processed meanwhile.
template <typename P>
bool WaitFor(P pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return pred();
}
