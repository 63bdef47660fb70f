// The calibration window's 100 ms machine without widgets: it drives the channel's measuring
// memory through object commands of the analog object (the command engine carries each out and
// sets the object's MemStateState back to 8, the machine's only signal), reads the raw words and
// coefficients, puts the device into a locked reference measurement, takes a test point when
// the installer confirms the applied reference, and writes the new coefficients.
//
// States: 0 idle; 32 read everything, then 17 and 0; per reference kind four states x00-x03
// (x = 1 voltage, 2 current, 3 resistance, 4 resistance with voltmeter, 5 current with
// voltmeter): set the locked measurement, wait for the device's confirmation and the installer's
// values, read once more, take the point; 21760 and 21761 the coefficient write.
#pragma once

#include "devices/sensors/AnalogCalibration.h"
#include "model/DeviceAnswer.h"

#include <QString>
#include <cstdint>

class TZRF8Object;

// One reference kind as the window offers it.
struct TAnalogRefKind {
    int32_t Kind;       // AnalogCal::Kind...
    int32_t FirstState; // x00
    int32_t TypeItem;   // measurement type: 0x21 U, 0x82 I, 0x43 R
    uint8_t Switch;     // SwLoad 0x80, SwUp 0x40 or none
    uint16_t Confirm;   // (slave word 128 and 0xF0C0) when the device has locked the measurement
    double RefMin, RefMax, VoltMin, VoltMax;
    int32_t Prompt; // prompt kind of the value step
    static const TAnalogRefKind *OfState(int32_t state);
    static const TAnalogRefKind *OfKind(int32_t kind);
};

class TAnalogCalibMachine {
public:
    static constexpr int32_t TickMs = 100;
    static constexpr int32_t StRead = 32, StReadDone = 17, StWrite1 = 21760, StWrite2 = 21761;

    TAnalogCalibration Calib;
    int32_t AState = 0;
    int32_t Elapsed = 0; // ms since the last command that restarted it
    QString MEASCmdString;
    bool MEASWaitToDataReady = false;
    bool MEASWaitToReadData = false;
    bool RepeatRead = false;

    // The measurement controls (what "Write" sends).
    int32_t MeasType = 0x21;
    int32_t TrigDelay = 2;      // 0.1 s units; -1 none chosen
    int32_t LockDelay = 0xFFFF; // seconds; -1 none chosen
    bool MeasStart = false, MeasLock = false, SwLoad = false, SwUp = false, SwDown = false;

    // The reference panel: type -1 hidden, 0 all kinds offered, else the kind; its prompt kind
    // and whether the value fields show.
    int32_t PanelType = -1;
    int32_t PanelPrompt = 0;
    bool PanelValues = false;
    // The typed reference and voltmeter values (-1 invalid).
    double TestInputRefFloat = -1, TestInputRefFloat2 = -1;
    std::array<uint16_t, 4> LastRAWData{};

    // Opening: the slave image made whole, the test points loaded, a read at once.
    void Open(TZRF8Object &obj);
    // One tick with the object (its slave image, command and state).
    void Tick(TZRF8Object &obj);
    // The installer's actions.
    void AddClick();
    void KindClick(int32_t kind);
    // The reference values typed (as text): kept when valid for the running kind.
    void SetReferenceTexts(const QString &ref, const QString &volt);
    bool ReferenceValid() const;
    bool VoltValid() const;
    // "Insert": the point is taken (true) when the values are valid in the value step.
    bool FinClick();
    void CancelClick();
    void ReadClick()
    {
        AState = StRead;
        writing_ = false;
        reading_ = true;
    }
    // "Write into the device": block 8, then block 9, then everything read again. A block the
    // device refuses ends the write there (the device's coefficients are read again) and its
    // reason waits in Failure.
    void WriteClick();
    // "Write" (measurement controls): the command text, sent by the next tick.
    void MeasWriteClick() { MEASCmdString = MeasCommand(); }
    QString MeasCommand() const;
    // What closing sends: the measurement stopped, the setup kept.
    static void StopMeasurement(TZRF8Object &obj);
    // The object command of a hex text with a block mask (negative: kept).
    static void SendSlaveCmd(TZRF8Object &obj, const QString &hex, int32_t mask);
    // The measurement block of the slave image as a status line (control byte 128, setup byte
    // 129, trigger and lock delays and the timer); empty without a whole image.
    static QString MeasStatusText(const TBytes &slave);
    // The kind of the running reference states, 0 when none.
    int32_t RunningKind() const;
    // What the machine ran and the device refused or did not answer (silent, or the link to the
    // radio interface lost or closed): the coefficient write, their read, or the measurement.
    enum class TFailed { None, NotWritten, NotRead, Measurement };
    TFailed Failed = TFailed::None;
    // Why, in the installer's words ("The calibration coefficients were not written: …"); empty
    // when nothing failed. Stays until the next write or read. A coefficient write that fails
    // leaves the device's coefficients read again where the device answers, and sends nothing
    // more of it; a refused measurement is not asked for again; work not answered is given up
    // (nothing of it goes out later) and the machine rests.
    QString Failure;
    // Once: true when the work has just failed so.
    bool TakeFailure();
    // Something of the machine's is on its way or waited for (a window shows it working).
    bool Busy(const TZRF8Object &obj) const;
    // The live value of the running kind with the new coefficients, in its unit.
    double LiveValue() const;

private:
    void Send(TZRF8Object &obj, const QString &hex, int32_t mask, bool restart);
    void StateStep(TZRF8Object &obj);
    // The device's refusal of a block of the running coefficient write, noted since it began.
    bool WriteWasRefused(const TZRF8Object &obj);
    // The machine's command on its way was not answered: it is given up and told.
    void GiveUp(TZRF8Object &obj, const TWorkOutcome &outcome);
    // A measurement (started, or locked for a reference) the device refused: told, not asked again.
    bool MeasurementRefused(const TZRF8Object &obj);
    void Fail(TFailed what, const QString &text);
    // Nothing runs or waits any more.
    void Rest();
    // The machine's commands, and the coefficient write on its own.
    TDeviceWorkFollow follow_;
    TDeviceWorkFollow writeFollow_;
    bool writing_ = false;
    bool reading_ = false; // the coefficients are being read (StRead, StReadDone)
    bool failureToTell_ = false;
};
