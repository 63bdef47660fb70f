// The floor-heating thermostat's setup window (TJvRegSetupForm) without a window: the shadow of
// the relay/regulator object's configuration (NastaveniObjJvReg), the device name, byte 27 and the
// 24-bit retransmission word, the regulator's state rows and the relay commands. Nothing is
// written before OK (Apply); reads and relay commands go out at once.
//
// Relay/regulator configuration (object type 17), multi-byte values big-endian:
//   1      bit 5 keep the relay state after a power failure; other bits kept
//   3-4    offline time, seconds (1200-7200; from 60 in debug mode)
//   5-6    floor temperature limit, signed, 0.01 °C (0-100.0 °C in steps of 0.1 °C)
//   7-8    offline temperature, signed, 0.01 °C: with firmware 0x0101 or later the floor limit
//          used while offline, before it the wanted temperature while offline
//   9      hysteresis, 0.01 °C (0-2.5 °C in steps of 0.1 °C)
//   10     heating load, 100 W (0-2300 W)
//   11-12  floor-failure period, seconds (1 min - 18 h in whole minutes)
//   13     bits 6-0 heating duty while the floor sensor has failed (0-100 %), bit 7 kept
//   0, 2, 14 kept
//
// Regulator state (relay object state byte 4): bit 6 FloorError, 5 DutyCycle, 4 OffRegOut,
// 3 RelayOut, 2 Offline, 1 FloorOver (relay forced off), 0 RegOut (heat asked for). Temperature
// and humidity objects (types 80, 81): state bytes 1-4 an IEEE single, byte 1 most significant;
// byte 0 bit 5 sensor invalid, bit 1 floor over its limit.
#pragma once

#include "devconfig/BaseSetupChoices.h"

#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;

// The seven track bars of the parameter groups.
enum class TJvRegBar { Load, OfflineTime, FloorLimit, OfflineTemp, Hysteresis, FloorErr, DutyCycle };

class TJvRegSetupModel {
public:
    static constexpr int32_t ShadowSize = 16; // byte 0 the count, bytes 1-15 configuration 0-14
    static constexpr int32_t LightFromVersion = 0x0020;
    static constexpr int32_t TFOfflineFromVersion = 0x0101;

    TJvRegSetupModel(TZRF8Element *Prvek, bool Online);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    bool JvRegLight() const { return light_; }
    bool JvRegTFOffline() const { return tfOffline_; }
    static bool DebugMode();

    // ---- Names, byte 27, retransmission ----
    QString DeviceName;
    void SetDeviceName(const QString &name);
    // Byte 27 and the retransmission word (bytes 29-31, byte 29 most significant); manual
    // control is not shown and goes back as read. The setters also mark the base memory changed.
    TBaseSetupChoices Base;
    void SetManProg(bool on);
    void SetSearchIndex(int32_t index);
    bool RetrActive() const { return Base.RetrWordActive(); }
    void SetRetrActive(bool on);
    // A retransmission combo item's value (bits 17-0).
    void SetRetrItem(int32_t value);

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeObjConfig = false;

    // ---- The regulator's configuration ----
    bool HasRegulator() const { return !regulators_.empty(); }
    const std::array<uint8_t, ShadowSize> &NastaveniObjJvReg() const { return shadow_; }
    // Configuration byte i of the shadow (0 beyond what the object has).
    int32_t CfgByte(int32_t i) const;
    int32_t Load() const { return CfgByte(10); }
    int32_t OfflineTime() const { return (CfgByte(3) << 8) | CfgByte(4); }
    int32_t FloorLimit() const { return int16_t((CfgByte(5) << 8) | CfgByte(6)); }
    int32_t OfflineTemp() const { return int16_t((CfgByte(7) << 8) | CfgByte(8)); }
    int32_t Hysteresis() const { return CfgByte(9); }
    int32_t FloorErrPeriod() const { return (CfgByte(11) << 8) | CfgByte(12); }
    int32_t DutyCycle() const { return CfgByte(13) & 0x7F; }

    // A track bar's range and the position the shadow gives it (kept within the range).
    std::pair<int32_t, int32_t> BarRange(TJvRegBar bar) const;
    int32_t BarPosition(TJvRegBar bar) const;
    // The user moved a bar: the shadow takes its value.
    void SetBar(TJvRegBar bar, int32_t position);
    // The value labels of the groups.
    QString LoadText() const { return QString::number(Load() * 100) + QStringLiteral(" W"); }
    QString OfflineTimeText() const { return QString::number(OfflineTime()) + QStringLiteral(" s"); }
    QString FloorLimitText() const { return TempText(FloorLimit()); }
    QString OfflineTempText() const { return TempText(OfflineTemp()); }
    QString HysteresisText() const { return TempText(Hysteresis()); }
    // "JVREG/Config/HeatUpToOverPeriod" with %1 the duty, %2 the heating time and %3 the period.
    QString FloorFailureText(const QString &pattern) const;
    // A temperature in 0.01 °C as "25.5 °C", "25.55 °C", "25.0 °C", "-0.5 °C".
    static QString TempText(int32_t hundredths);

    // Which parameter groups show.
    bool OfflineTempVisible() const { return tfOffline_; }
    bool FloorFailureVisible() const { return light_; }
    bool LoadVisible() const { return DebugMode(); }

    // The power-on box: configuration byte 1 bit 5 of the relay (object 0).
    bool PwrOnRele1 = false;
    void SetPwrOn(bool on);

    // ---- State and control ----
    struct TStateRow {
        QString CaptionPath;
        QString Value; // "?" until read
    };
    // The rows of the state list: required and actual relay state, floor temperature and, in the
    // full variant, room temperature and humidity. Texts of the language document doc.
    std::vector<TStateRow> StateRows() const;
    // "JvRegState = 0x.. (FloorError=..)" of the debug label; empty before the state is read.
    QString DebugText() const;
    // The state group's click: a read of every object not waiting for one. False offline.
    bool ReadStates();
    // The read, on and off buttons.
    enum class TControl { Read, On, Off };
    bool Control(TControl c);
    // The poll timer runs from the first read or command until the window closes.
    bool PollRunning() const { return pollRunning_; }

    // OK: the device name, the relay configuration (state 16), byte 27 and bytes 29-31; redraw.
    void Apply();

private:
    TZRF8Object *Obj(int32_t index) const;
    TZRF8Object *Relay() const;
    TZRF8Object *FloorObject() const;
    void SetCfgByte(int32_t i, int32_t v);

    TZRF8Element *prvek_;
    bool online_;
    bool light_ = false;
    bool tfOffline_ = false;
    bool pollRunning_ = false;
    std::vector<TZRF8Object *> regulators_;
    std::array<uint8_t, ShadowSize> shadow_{};
};
