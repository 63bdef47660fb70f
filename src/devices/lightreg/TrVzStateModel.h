// The state page of the first-generation light sensor's setup window without a window: the
// motion sensor's and the regulator's state bytes as the page shows them, the settle rule that
// confirms every read by a second one at least 3 s later, the regulator control command with
// its controls, and the commands the page's buttons leave in the regulator's command buffer.
//
// Regulator control command (ControlRegliCmd, 13 bytes): 0x0C 0x01, button code, 0xC5 0x00,
// function code, own light level (light code 16-248), own output level (half percent), control
// byte (bits 2-0 regulator mode, 3 use the own levels, 5-4 low-time action, 7-6 normal-time
// action: 0 none, 1 reset, 2 set, 3 new time), 0x00, new low time, new normal time (time codes),
// 0x00.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

class TTrVzSetupModel;

class TTrVzStateModel {
public:
    static constexpr int32_t TimerMs = 200;         // the state timer
    static constexpr int32_t ControlTimerMs = 1000; // typed control values are taken after this pause
    static constexpr int64_t ConfirmMs = 3000;      // a read is confirmed by another this much later
    static constexpr int64_t ReadTimeoutMs = 15000; // a read not answered by then is given up
    static constexpr int64_t Never = std::numeric_limits<int64_t>::min() / 2;
    static constexpr int32_t Objects = 3;

    explicit TTrVzStateModel(TTrVzSetupModel &setup);

    // ---- Reading and settling ----
    // Every object's state is asked for (online only).
    void ReadStates(int64_t nowMs);
    // The timer's settle step: an object read more than 3 s ago counts one more confirmation and,
    // below two, is read again. A read that stays unanswered past the time-out is given up, so
    // the buttons come back for another try.
    void Tick(int64_t nowMs);
    // Read, command and switch buttons: online and every object confirmed twice (or given up).
    bool ButtonsEnabled() const;
    // An object whose last read was given up (its state may be old).
    bool ReadGivenUp(int32_t obj) const { return givenUp_[size_t(obj)]; }
    std::array<int64_t, Objects> ReadStateTime{};
    std::array<int32_t, Objects> ReadStateStable{};

    // ---- The state display ----
    struct TPirState {
        QString DebugText; // "Pir.State[]= " and the bytes (empty below 5 bytes)
        std::array<bool, 3> SensorFailed{};
        bool LightSensorFailed = false;
        bool TimeLeftVisible = false;
        int32_t TimeLeftCode = 0;
        QString TimeLeftHint;
        // The developer grid: name and value of each row.
        std::vector<std::pair<QString, QString>> Grid;
    };
    TPirState PirState() const;
    QString LightDebugText() const;
    struct TRegliState {
        bool Valid = false; // at least 10 state bytes
        QString DebugText;
        bool Motion = false, LightHigh = false;
        bool Dimm = false, Auto = false;
        int32_t Level = 0; // 0 off, 1 low, 2 normal
        std::array<int32_t, 2> Out{};
        std::array<QString, 2> OutText;
        int32_t MinLevel = 0; // the bars mark the range from the minimum level
        QString DimmText;
        bool PirControlForbidden = false, OffsetForbidden = false;
        QString NormalTimeText, LowTimeText;
        bool WantedVisible = false;
        int32_t Wanted = 0;
        QString WantedText;
        QString ActualText;
        int32_t ActualCode = 0;
        // Switch buttons by sensor-module version.
        bool PirControlBoxVisible = false, PirRegDisabledOnVisible = false, PirRegDisabledOffVisible = false,
             OffsetButtonsVisible = false;
    };
    TRegliState RegliState() const;

    // ---- The control group ----
    std::array<int32_t, 13> ControlRegliCmd{};
    void ResetControl();
    struct TControl {
        bool Enabled = false;
        int32_t Mode = -1; // -1 no item (offline)
        bool UserVal = false;
        int32_t Light = 0;
        QString LightText, OutText;
        std::array<int32_t, 2> TimeItem{-1, -1}; // low, normal
        std::array<bool, 2> TimeEditVisible{};
        std::array<QString, 2> TimeText;
    };
    TControl Control() const;
    void ControlBoxClick(int32_t mode, int32_t lowItem, int32_t highItem, bool userVal, int32_t lightBar);
    void ApplyControlEdits(const QString &out, const QString &light, const QString &lowTime, const QString &highTime);
    enum class TControlValue { Out, Light, LowTime, HighTime };
    void StepControl(TControlValue which, int32_t dir);
    // The developer combos: the two hexadecimal digits after "0x" of the item text (the default
    // for no item).
    void SetFunctionCode(const QString &item);
    void SetButtonCode(const QString &item);

    // ---- Commands into the regulator's buffer ----
    enum class TButton { IdentGo, IdentStop, PirRegDisabledOn, PirRegDisabledOff, OffsetAllowed, OffsetForbidden, Go };
    TBytes CommandBytes(TButton button, int32_t identSeconds) const;
    // False offline or without the regulator object.
    bool Send(TButton button, int32_t identSeconds, int64_t nowMs);
    QString LastCommandText; // "CMD:" and the bytes

private:
    TTrVzSetupModel &s_;
    std::array<bool, Objects> givenUp_{};
    std::array<int64_t, Objects> pendingSince_{}; // since when a read has been waited for
};
