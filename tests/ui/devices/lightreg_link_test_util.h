// Shared steps of the light sensors' link window tests.
#pragma once

#include "model/Element.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

// An empty link table of 256 bytes, as read from a device that has none yet, so links can be made.
inline void GiveEmptyLinkTable(TZRF8Element &e)
{
    e.MemTx.Mem.assign(256, 0xFF);
    e.MemTx.Length = 256;
    e.MemTx.DataAllocType = MemAlloc::FreeFF;
    e.MemTx.State = MemState::Read;
}

// The object name of the modal window that action opens; the window is closed as soon as it shows.
template <typename F>
QString ModalWindowOpenedBy(F action)
{
    QString opened;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            opened = w->objectName();
            w->close();
            poll.stop();
        }
    });
    poll.start();
    action();
    return opened;
}
