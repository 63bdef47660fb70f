// Entry of the program: its whole run (the start-up steps, then the main window until the user
// closes it).
#include "app/ui/AppMain.h"

int main(int argc, char **argv) { return RunProgram(argc, argv); }
