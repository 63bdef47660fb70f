// The communication kernel's events as Qt signals.
#include "link/ComKernelSignals.h"

#include "base/EventChain.h"

// Hooks one lambda onto each of seven kernel events, and each lambda re-emits its event's
// arguments as the matching signal, dropping the kernel pointer. The lambdas capture this, so none
// may run once this object is gone.
TComKernelSignals::TComKernelSignals(TRF868ComKernel &kernel, QObject *parent) : QObject(parent), kernel_(kernel)
{
    // The state leaves as a plain int32_t, so slots receive the enum's numeric value, not
    // TDRVSTATE.
    ChainEvent(kernel.OnStatus, this,
               [this](TRF868ComKernel *, TDRVSTATE state, int32_t err) { emit status(int32_t(state), err); });
    ChainEvent(kernel.OnReceipt, this,
               [this](TRF868ComKernel *, int ft, const QByteArray &frame, uint32_t t) { emit receipt(ft, frame, t); });
    ChainEvent(kernel.OnLogData, this,
               [this](TRF868ComKernel *, int ft, const QByteArray &line, uint32_t t) { emit logData(ft, line, t); });
    // Directly connected slots run inside the emit, so a slow one holds up the handler's caller.
    ChainEvent(kernel.OnTx, this, [this](TRF868ComKernel *, const QString &text) { emit tx(text); });
    ChainEvent(kernel.OnRx, this, [this](TRF868ComKernel *, const QString &text) { emit rx(text); });
    ChainEvent(kernel.OnStatusMonitor, this, [this](TRF868ComKernel *) { emit statusMonitor(); });
    ChainEvent(kernel.OnTransceiverState, this,
               [this](TRF868ComKernel *, bool open, int32_t id) { emit transceiverState(open, id); });
}
