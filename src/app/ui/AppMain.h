// The program's whole run, as main() runs it: the command line's usage and version without a
// window, else the application, the start-up steps and the main window until the user closes it.
#pragma once

#include <functional>

class QWidget;

// `shown`, when given, is called once the main window was shown (before the event loop runs):
// the start-up benchmark's probe ends the run there, on the road the program really takes.
int RunProgram(int &argc, char **argv, const std::function<void(QWidget &)> &shown = {});
