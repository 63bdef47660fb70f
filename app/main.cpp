// Entry of the program. The main window is not built yet: the program runs the start-up
// steps that exist and says so.
#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::fprintf(stdout, "Fendral: the main window is not built yet.\n");
    return 0;
}
