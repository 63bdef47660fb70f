// The command engine's events as Qt signals.
#include "engine/EngineSignals.h"

#include "base/EventChain.h"

TEngineSignals::TEngineSignals(TZRF8Kernel &engine, QObject *parent) : QObject(parent), engine_(engine)
{
    ChainEvent(engine.OnChange, this, [this](TZRF8Kernel *, int32_t type, TZRF8Element *e) {
        emit changed(type, e);
        if (type == KernelChange::Session)
            emit sessionChanged(e);
        else if (type == KernelChange::Memory)
            emit memoryChanged(e);
    });
    // Without a handler the engine processes every reply itself, as for a negative result.
    ChainEventResult(
        engine.OnData, this, int32_t(-1),
        [this](int32_t handled, TZRF8Kernel *, TZRF8Element *e, int32_t result, uint8_t *bytes, int32_t length) {
            const QByteArray copy =
                bytes && length > 0 ? QByteArray(reinterpret_cast<const char *>(bytes), length) : QByteArray();
            emit data(e, result, copy, handled);
        });
    ChainEventResult(engine.OnNextCmd, this, oncAuto,
                     [this](TOnNextResult r, TZRF8Element *e) { emit nextCommand(e, r); });
}
