// The program as a person starts it, ended at the main window's first paint: the road of main()
// (RunProgram) with the program's own language file, catalogue, pictures and settings. Started by
// bench_startup_process, which measures the whole process from the outside.
#include "app/ui/AppMain.h"
#include "bench/probes/FirstPaint.h"

int main(int argc, char **argv)
{
    return RunProgram(argc, argv, [](QWidget &w) { new TQuitOnFirstPaint(w); });
}
