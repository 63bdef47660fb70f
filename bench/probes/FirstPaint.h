// Ends the run once a window has painted for the first time: the start-up probes stop where a
// person sees the window, without polling (which would add to the processor time measured).
// Started by bench_startup_process, a probe also tells it that moment: on the descriptor the
// environment names (FENDRAL_PROBE_FD) it writes its processor time so far (user+system, in
// microseconds) once the first paint is on the screen, so the benchmark times the start to the
// window shown, not to the exit after it, whose cost would fall on the program and the floor alike.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

class TQuitOnFirstPaint final : public QObject {
public:
    explicit TQuitOnFirstPaint(QWidget &w) : QObject(&w) { w.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            watched->removeEventFilter(this);
            // After this paint has finished and gone to the screen, not in the middle of it.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                ReportShown();
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    static void ReportShown()
    {
        const char *fd = std::getenv("FENDRAL_PROBE_FD");
        if (!fd)
            return;
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        const long long us =
            (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000LL + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
        char line[32];
        const int n = std::snprintf(line, sizeof line, "%lld\n", us);
        if (n > 0 && write(std::atoi(fd), line, size_t(n)) != n)
            std::perror("start-up probe report");
    }

    bool done_ = false;
};
