// The floor of the start-up benchmark: a bare QMainWindow, started and ended at its first paint
// the same way as the program's probe.
#include "bench/probes/FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(1000, 700);
    w.show();
    new TQuitOnFirstPaint(w);
    return app.exec();
}
