// The application controller's notices as Qt signals, for the windows.
//
// The controller (TAppController) owns one and emits on it:
//   recentFilesChanged()              the recent-files list changed
//   busy(on)                          a long file operation starts (true) or ends (false): a
//                                     window shows the busy cursor and stops its refresh timer
//                                     meanwhile; operations may nest
//   notice(text)                      a message that arose inside a timer step or a kernel
//                                     event: a window shows it once the step has returned.
//                                     With nobody connected the controller shows it at once.
//   later(action)                     an action to run once the timer step or kernel event at
//                                     hand has returned (a window queues it). With nobody
//                                     connected the controller runs it at once.
//   appSetupApplied(languageChanged)  the settings window's OK applied (switches, and with
//                                     languageChanged the texts of the new language)
//   fileProgressChanged()             the load and save progress (TAppController::FileProgress)
//                                     changed: a window shows, moves or hides its panel and
//                                     paints it at once (the file work holds the thread)
// The project itself (opened, closing, closed, changed) is told by TProjectSignals.
// Everything runs on the window thread and the signals are meant for direct connections; any
// number of windows may connect, each is disconnected by Qt when it goes.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QString>

#include <functional>

class TAppSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Somebody will show a notice (else the controller shows it itself).
    bool NoticeHeard() const { return isSignalConnected(QMetaMethod::fromSignal(&TAppSignals::notice)); }
    // Somebody will run an action later (else the controller runs it at once).
    bool LaterHeard() const { return isSignalConnected(QMetaMethod::fromSignal(&TAppSignals::later)); }

signals:
    void recentFilesChanged();
    void busy(bool on);
    void notice(const QString &text);
    void later(const std::function<void()> &action);
    void appSetupApplied(bool languageChanged);
    void fileProgressChanged();
};
