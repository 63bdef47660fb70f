// The floor of the start-up benchmark: the least any real window costs, a window that shows a
// line of text (its font found and loaded, the style's palette and metrics, as for every window
// of the program), started and ended at its first paint the same way as the program's probe.
#include "bench/probes/FirstPaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel w(QStringLiteral("Configuration and commissioning of Corvane radio devices"));
    w.resize(1000, 700);
    w.show();
    new TQuitOnFirstPaint(w);
    return app.exec();
}
