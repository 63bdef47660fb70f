// The program's run around its main window, in the order the program takes it: the data folder,
// the language (settings file, then the command line), the settings the start reads (code page,
// radio keys), the device catalogue with the element factory, the project-file reader and the
// empty main project; then the kernels with their timers, the application controller and the
// main window, started with the command line (texts, settings, the project it names). The
// shutdown runs the other way round once the window has closed.
//
// main() runs one; tests and the start-up benchmark take the very same road, and a restart is
// a second run after the first has gone. The message and dialog services and the shell opener
// belong to the caller (main() installs the window-backed ones, tests their own).
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TAppController;
class TAppKernels;
class TMainForm;

class TAppRun {
public:
    // args: the command line without the program's own name; exeName: the program file.
    TAppRun(const QStringList &args, const QString &exeName);
    // Frees the window (its close has saved the settings and closed the link), the controller,
    // the kernels (which ends the driver thread) and the main project.
    ~TAppRun();
    TAppRun(const TAppRun &) = delete;
    TAppRun &operator=(const TAppRun &) = delete;

    // Not 0: no language file could be loaded (the user has been told); nothing else was made
    // and the program ends with this code.
    int ExitCode() const { return exitCode_; }

    TAppKernels &Kernels() { return *kernels_; }
    TAppController &Controller() { return *controller_; }
    TMainForm &Form() { return *form_; }

private:
    int exitCode_ = 0;
    std::unique_ptr<TAppKernels> kernels_;
    std::unique_ptr<TAppController> controller_;
    std::unique_ptr<TMainForm> form_;
};
