// Ends the run once a window has painted for the first time: the start-up probes stop where a
// person sees the window, without polling (which would add to the processor time measured).
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

class TQuitOnFirstPaint final : public QObject {
public:
    explicit TQuitOnFirstPaint(QWidget &w) : QObject(&w) { w.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            watched->removeEventFilter(this);
            // After this paint has finished, not in the middle of it.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool done_ = false;
};
