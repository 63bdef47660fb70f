// The message layer's events as Qt signals, for the windows.
//
// The layer keeps its single std::function events for headless callers and for the owner that
// binds it to the command engine. This object chains onto each of them (the handler set before
// is called first and keeps its result) and then emits the matching signal, so any number of
// windows can listen and a window that goes is disconnected by Qt:
//   OnBug          -> bug(bugType, msg, text)
//   OnNewMessage   -> newMessage(msg, kept)     every decoded telegram; kept: a handler before
//                                               took the record (e.g. into the project's log)
//   OnRMMessage    -> rmMessage(msg)            the engine's command or its reply
//   OnSearchFound  -> searchFound(id, rssi, msg, msgType, element)
//                                               a device found by search or listening, with the
//                                               element the handler before made of it (or null);
//                                               id 0 and msgType -1: the search has ended
//   OnResetFound   -> resetFound(id, rssi, msg, msgType, element)
// The records are the layer's (or, when kept, their new owner's) and valid only during the
// emission: the signals are meant for direct connections on the window thread, and a listener
// reads them, never keeps or frees them. Create this after the layer's events are bound; it may
// be destroyed before or after the layer.
#pragma once

#include "messages/MessageLayer.h"
#include "model/Element.h" // complete, so that listeners can connect to the signals

#include <QObject>
#include <QString>

#include <cstdint>

class TSnifferSignals : public QObject {
    Q_OBJECT
public:
    explicit TSnifferSignals(TRF868SnifferKernel &layer, QObject *parent = nullptr);

    TRF868SnifferKernel &Layer() const { return layer_; }

signals:
    void bug(int32_t bugType, const TZRF8Message *msg, const QString &text);
    void newMessage(const TZRF8Message *msg, bool kept);
    void rmMessage(const TZRF8Message *msg);
    void searchFound(int32_t id, uint8_t rssi, const TZRF8Message *msg, int32_t msgType, TZRF8Element *element);
    void resetFound(int32_t id, uint8_t rssi, const TZRF8Message *msg, int32_t msgType, TZRF8Element *element);

private:
    TRF868SnifferKernel &layer_;
};
