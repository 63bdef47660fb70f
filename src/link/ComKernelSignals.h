// The communication kernel's events as Qt signals, for the windows.
//
// The kernel keeps its single std::function events for headless callers and for the owner that
// binds the kernels to each other. This object chains onto each of them (the handler set before
// keeps being called, first) and then emits the matching signal, so any number of windows can
// listen and a window that goes is disconnected by Qt:
//   OnStatus            -> status(state, errCode)           the reduced link state changed
//   OnReceipt           -> receipt(frameType, frame, time)  a frame taken from the driver
//   OnLogData           -> logData(frameType, line, time)   a line of the driver's log
//   OnTx, OnRx          -> tx(text), rx(text)               a frame sent / received (log text)
//   OnStatusMonitor     -> statusMonitor()                  timer step or reported change
//   OnTransceiverState  -> transceiverState(open, id)       link open flag or transceiver ID changed
// Everything runs on the window thread and the signals are meant for direct connections (the
// kernel is the sender: Kernel()). Create it after the kernel's events are bound; it may be
// destroyed before or after the kernel.
#pragma once

#include "link/CommunicationKernel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

class TComKernelSignals : public QObject {
    Q_OBJECT
public:
    explicit TComKernelSignals(TRF868ComKernel &kernel, QObject *parent = nullptr);

    TRF868ComKernel &Kernel() const { return kernel_; }

signals:
    void status(int32_t state, int32_t errCode);
    void receipt(int frameType, const QByteArray &frame, uint32_t msgTime);
    void logData(int frameType, const QByteArray &line, uint32_t msgTime);
    void tx(const QString &text);
    void rx(const QString &text);
    void statusMonitor();
    void transceiverState(bool linkOpen, int32_t transceiverID);

private:
    TRF868ComKernel &kernel_;
};
