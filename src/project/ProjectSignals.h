// The open project's change notice as a Qt signal, for the windows.
//
// The project's change notice (SendMessageDataChange, sent synchronously with the changed
// element's ID, 0 for none) goes to one class-wide handler, which the owner of the kernels
// takes to mark the main project changed. This object chains onto that handler (the one set
// before is called first, so the project is already marked changed) and then emits
//   changed(elementId)
// so any number of windows can follow the open project and a window that goes is disconnected
// by Qt. The project it concerns is always the main project of the moment (Project()).
// Everything runs on the window thread and the signal is meant for direct connections. Create
// this after the owner has set the handler; it may be destroyed before or after the owner.
#pragma once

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
};
