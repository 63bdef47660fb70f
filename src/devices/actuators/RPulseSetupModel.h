// The pulse relay's setup window (TRPulseSetupForm) without a window: the device and channel
// names, each channel's pulse width (1..M tenths, M the device's longest pulse, at most 255) and
// delay (0..255 tenths), manual programming and control, search visibility, retransmission (base
// bytes 27, 29-31), the channels' states followed until they settle, the test pulse, and the
// device's diagnostic values for the developer. OK marks only what changed.
//
// A typed pulse width or delay takes the smallest tenth that falls at most 0.04 s short of the
// typed time (0.55 s is 6 tenths).
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TZRF8Element;
class TZRF8Object;

namespace RPulseSetup {
// The typed pulse width (in 1..max) or delay (in 0..255) in tenths; none when the text does not
// parse.
std::optional<int32_t> TypedWidth(const QString &text, int32_t max);
std::optional<int32_t> TypedDelay(const QString &text);
// The test command: 06 C7 00 00 width 00 delay.
std::vector<uint8_t> TestCommand(int32_t width, int32_t delay);
// The twelve lines of the diagnostic list for a configuration memory and firmware version;
// lines of values the memory does not hold are "?".
QStringList DiagnosticLines(const std::vector<uint8_t> &cfg, int32_t firmware);
} // namespace RPulseSetup

class TRPulseSetupModel {
public:
    static constexpr int32_t Channels = 2;
    // A channel's shadow: its configuration's length and bytes 0-4.
    struct TChannel {
        bool Present = false;
        int32_t Length = 0;
        std::array<uint8_t, 5> Bytes{};
        QString Name;
        // The state poll: time of the last check (ms), equal readings in a row, last byte 1.
        uint32_t ReadStateTime = 0;
        int32_t ReadStateStable = 2;
        int32_t ReadStateLastLevel = -1;
    };

    TRPulseSetupModel(TZRF8Element *Prvek, bool Online);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    const TChannel &Channel(int32_t i) const { return ch_[size_t(i == 1 ? 1 : 0)]; }
    // The longest pulse the windows allow (tenths, at most 255).
    int32_t MaxWidth() const { return maxWidth_; }

    int32_t Width(int32_t i) const { return Channel(i).Bytes[2]; }
    int32_t Delay(int32_t i) const { return Channel(i).Bytes[3]; }
    void SetWidth(int32_t i, int32_t tenths);
    void SetDelay(int32_t i, int32_t tenths);
    void StepWidth(int32_t i, bool up) { SetWidth(i, Width(i) + (up ? 1 : -1)); }
    void StepDelay(int32_t i, bool up) { SetDelay(i, Delay(i) + (up ? 1 : -1)); }
    // Typed texts of a channel; an edit that cannot be read keeps its value. False when one
    // could not be read. notes (when given) gets a line for each text not taken as typed: a
    // time beyond what the device allows (set to its longest) or a text that is not a time.
    bool TakeTyped(int32_t i, const QString &width, const QString &delay, QStringList *notes = nullptr);
    // The edits' text of tenths: seconds with one decimal, no unit.
    static QString TenthsText(int32_t tenths);

    // ---- Names ----
    QString DeviceName;
    void SetDeviceName(const QString &name);
    void SetChannelName(int32_t i, const QString &name);

    // ---- Byte 27 and retransmission ----
    // Byte 27 and retransmission, shown by the shared group of controls (manual control hidden and written back as loaded).
    TBaseSetupChoices Base;

    bool ChangeLabels = false;
    bool ChangeConfig = false;
    std::array<bool, Channels> ChangeObjConfig{};

    // ---- States and commands (not undone by Cancel) ----
    // State byte 0 bit 0 of a state of at least 4 bytes.
    bool ChannelOn(int32_t i) const;
    // Every channel read, the configuration memory read again (it holds the diagnostic values).
    void ReadAllStates();
    // The test pulse with the width and delay shown now (saved or not); polling starts as soon
    // as the command is done.
    bool TestPulse(int32_t i);
    // The 200 ms step: each channel whose state is in is read again each second until byte 1 has
    // been the same three times in a row.
    void PollStates();
    QStringList DiagnosticLines() const;

    // OK: names, changed channels' configuration bytes 0-4 (state 16), bytes 27 and 29-31.
    void Apply();

private:
    TZRF8Object *Obj(int32_t i) const;
    void ResetCmdiState();

    TZRF8Element *prvek_;
    bool online_;
    std::array<TChannel, Channels> ch_{};
    int32_t maxWidth_ = 50;
};
