// The message layer's events as Qt signals.
#include "messages/SnifferSignals.h"

#include "base/EventChain.h"

#include <QPointer>

TSnifferSignals::TSnifferSignals(TRF868SnifferKernel &layer, QObject *parent) : QObject(parent), layer_(layer)
{
    ChainEvent(layer.OnBug, this, [this](TRF868SnifferKernel *, int32_t type, PZRF8Message msg, const QString &text) {
        emit bug(type, msg, text);
    });

    // A handler before may take the record (it moves it out): the record lives on with its new
    // owner, so the signal still shows it, marked as kept.
    layer.OnNewMessage = [prev = std::move(layer.OnNewMessage), alive = QPointer<QObject>(this),
                          this](TRF868SnifferKernel *sender, std::unique_ptr<TZRF8Message> &msg) {
        const PZRF8Message record = msg.get();
        if (prev)
            prev(sender, msg);
        if (alive && record)
            emit newMessage(record, msg == nullptr);
    };

    ChainEvent(layer.OnRMMessage, this, [this](TRF868SnifferKernel *, PZRF8Message msg) { emit rmMessage(msg); });
    ChainEventResult(layer.OnSearchFound, this, static_cast<TZRF8Element *>(nullptr),
                     [this](TZRF8Element *made, TRF868SnifferKernel *, int32_t id, uint8_t rssi, PZRF8Message msg,
                            int32_t type) { emit searchFound(id, rssi, msg, type, made); });
    ChainEventResult(layer.OnResetFound, this, static_cast<TZRF8Element *>(nullptr),
                     [this](TZRF8Element *made, TRF868SnifferKernel *, int32_t id, uint8_t rssi, PZRF8Message msg,
                            int32_t type) { emit resetFound(id, rssi, msg, type, made); });
}
