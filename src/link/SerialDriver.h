// Serial transceiver driver ("COM " setup strings) and the POSIX serial port under it.
#pragma once

#include "link/Driver.h"

#include <QStringList>
#include <memory>
#include <stdexcept>

// Raised by TSerial when the port cannot be opened; caught inside the driver.
class TSerialException : public std::runtime_error {
public:
    explicit TSerialException(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// A serial port in raw mode: no echo, no line-ending mapping, no flow control, reads never block.
class TSerial final : public TByteLink {
public:
    // Opens the device exclusively at the rate, 8 data bits, no parity, iStopBits (0 one,
    // 2 two); throws TSerialException("Port <path> není k dispozici") when it cannot.
    TSerial(const QString &path, int ABaudRate, int stopBits = 0);
    ~TSerial() override;

    int InQueue() override { return GetInQueue(); }
    int WaitHandle() const override { return hCom; }
    int Read(char *buf, int max) override;
    int Write(const char *buf, int n) override;
    void ClearInBuffer() override;
    void ClearOutBuffer() override;
    bool SetRTS(bool Value) override;
    bool SetDTR(bool Value) override;

    bool ReadByte(uint8_t &AByte);
    bool WriteByte(uint8_t AByte);
    int GetBaudRate() const { return baud; }
    bool SetBaudRate(int Value);
    bool SetStopBits(int Value);
    int GetInQueue();
    int GetOutQueue();
    bool GetCTS();
    bool GetDSR();
    bool GetRING();
    bool GetRLSD();

private:
    bool ModemBit(int bit);
    bool SetModemLine(int bit, bool on);
    int hCom = -1;
    int iStopBits = 0;
    int baud = 57600;
};

// Serial devices present: /dev/serial/by-id links first, then ttyUSB*, ttyACM*, ttyS* that no
// link already names. Returns the number of entries; the list is left as it was when the device
// folder cannot be read. devRoot is "/dev" except in tests.
int ListComPorts(QStringList &list, const QString &devRoot = QStringLiteral("/dev"));

class TRF868ComDrvSerial : public TRF868ComDrv {
public:
    using TPortFactory = std::function<std::unique_ptr<TByteLink>(const QString &path, int baud)>;

    TRF868ComDrvSerial(TRF868ComDrvData *aDrvData, int32_t nDrvIndex);
    ~TRF868ComDrvSerial() override;

    bool DrvLock() override;
    bool DrvUnlock() override;
    void DrvWakeUpProcess(uint32_t lastSleepTime) override;
    void DrvRxProcess() override;
    void DrvTxProcess() override;
    int32_t VerifyDrvSetup() override;
    const void *GetInterfaceAddress() const override { return ComPort.get(); }
    int WaitHandle() const override { return ComPort ? ComPort->WaitHandle() : -1; }

    // Port number of the setup string (a bare number n names the n-th entry of the port list),
    // or 0 when it names a device path.
    int32_t Port = 0;
    QString PortPath;
    int UserComSpeed = 57600;
    // Creates the port; tests put an in-memory stream here. Returns null when it cannot.
    TPortFactory PortFactory;

protected:
    int32_t CreateInterface() override;
    int32_t FreeInterface() override;
    int32_t SendToInterface(int FT, bool control) override;

private:
    std::unique_ptr<TByteLink> ComPort;
};
