// The command engine's events as Qt signals, for the windows.
//
// The engine keeps its single std::function events for headless callers and for the owner that
// binds it to the message layer. This object chains onto each of them (the handler set before
// is called first and keeps its result) and then emits the matching signal, so any number of
// windows can listen and a window that goes is disconnected by Qt:
//   OnChange   -> changed(changeType, element)          session, memory or objects of a device
//                                                        (KernelChange), or of none; then by kind
//                 sessionChanged(element)               a login began, the device is logged in
//                                                        or again, the session ended
//                 memoryChanged(element)                a memory was read, or written and its
//                                                        state read back
//   OnData     -> data(element, result, bytes, handled) a reply to a command a window asked
//                                                        for; handled: the handler's result
//                                                        (>= 0 consumed, negative: the engine
//                                                        processes the reply itself)
//   OnNextCmd  -> nextCommand(element, result)          the engine asked what to send next;
//                                                        result: the handler's answer (oncAuto
//                                                        without one)
// RMSendCmd is the engine's road out to the message layer, not an event: it is left alone.
// Everything runs on the window thread and the signals are meant for direct connections.
// Create this after the engine's events are bound; it may be destroyed before or after it.
#pragma once

#include "engine/CommandEngine.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>

class TEngineSignals : public QObject {
    Q_OBJECT
public:
    explicit TEngineSignals(TZRF8Kernel &engine, QObject *parent = nullptr);

    TZRF8Kernel &Engine() const { return engine_; }

signals:
    void changed(int32_t changeType, TZRF8Element *element);
    void sessionChanged(TZRF8Element *element);
    void memoryChanged(TZRF8Element *element);
    void data(TZRF8Element *element, int32_t result, const QByteArray &bytes, int32_t handled);
    void nextCommand(TZRF8Element *element, TOnNextResult result);

private:
    TZRF8Kernel &engine_;
};
