// The worker thread's notice to the window thread that frames were filed or the link's state
// changed. The kernel connects it once, on the window thread, with a queued connection, and the
// worker emits it: Qt hands the call over in its own event, so nothing the worker allocates is
// read by the window thread.
#pragma once

#include <QObject>

class TFramesNotice : public QObject {
    Q_OBJECT
signals:
    void filed();
};
