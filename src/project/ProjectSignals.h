// The open project's notices as Qt signals, for the windows.
//
// The project's change notice (SendMessageDataChange, sent synchronously with the changed
// element's ID, 0 for none) goes to one class-wide handler, which the owner of the kernels
// takes to mark the main project changed. This object listens to that handler (the one set
// before is called first, so the project is already marked changed), to the device that
// changed and to the main project's change of hands, and emits
//   changed(elementId)        the project changed (element ID, or 0)
//   elementChanged(element)   the device of that change, right after changed (none for 0)
//   closing(project)          the main project is about to go (still whole: let go of its
//                             devices now)
//   closed()                  it is gone; no main project until opened
//   opened(project)           a new main project (new, opened from a file)
// so any number of windows can follow the open project and a window that goes is disconnected
// by Qt. The project a change concerns is always the main project of the moment (Project()).
// Everything runs on the window thread and the signals are meant for direct connections.
// Create this after the owner has set the handler; it may be destroyed before or after the
// owner.
#pragma once

#include "model/Element.h" // complete, so that listeners can connect to the signals
#include "project/ProjectFile.h"

#include <QObject>

#include <cstdint>

class TProjectSignals : public QObject {
    Q_OBJECT
public:
    explicit TProjectSignals(QObject *parent = nullptr);

    static TZRF8ProjectFile *Project() { return TZRF8ProjectFile::GetMainProject(); }

signals:
    void changed(int32_t elementId);
    void elementChanged(TZRF8Element *element);
    void closing(TZRF8ProjectFile *project);
    void closed();
    void opened(TZRF8ProjectFile *project);
    // Something a view shows may have changed (a device's redraw flag, the element list): told
    // once on the window thread after the program asked to watch for it (the kernels'
    // WatchViewChanges), so that a view at rest need not look for it.
    void viewChanged();
};
