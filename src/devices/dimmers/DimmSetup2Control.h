// The state side of the newer dimmer setup window's model: TDimmSetup2Model owns one and hands it
// out as Control(). What the state groups show of each channel's state (level, target or colour
// temperature, the status text by channel kind), the level to send with the track bar and typed
// percentages, the set-level command, and the read-back after a command or a read until two
// readings a second apart agree (the receivers' shared TReceiverStateFollow, which the DALI part's
// addressing also sends through). Commands and reads only online.
#pragma once

#include "devconfig/ReceiverState.h"
#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TDimmSetup2Model;

// Colours of a status text.
enum class TDimmStatusColour { HotLight, Error, WindowText };

class TDimmSetup2Control {
public:
    // The channels, their objects and the shadows' mode bits come from model.
    explicit TDimmSetup2Control(TDimmSetup2Model &model);
    TDimmSetup2Control(const TDimmSetup2Control &) = delete;
    TDimmSetup2Control &operator=(const TDimmSetup2Control &) = delete;

    // At showing: the level to send starts at each device level, and the states are shown.
    void Open();
    TReceiverStateFollow &Follow() { return follow_; }

    // A channel's settling as the shared state follow keeps it, and the level to send.
    struct TChannelState {
        int32_t StateInit = -1;
        int32_t ReadStateStable = 2;
        int32_t NewLevel = 0; // the track bar
    };
    struct TStateView {
        QString Level;      // label 12
        int32_t SelEnd = 0; // the device's level on the track bar
        bool StatusVisible = false;
        bool StatusTitle = false;
        QString Status;
        TDimmStatusColour Colour = TDimmStatusColour::HotLight;
        bool ControlsEnabled = false;
        bool GroupVisible = false; // on the all-states page
        QString DebugState;        // the state bytes in hex
    };
    TChannelState State(int32_t c) const;
    // Refreshes what the state groups show (and follows the device's level into the track bar
    // once after showing, a read or a command settled).
    void ShowChannelState(int32_t c);
    const TStateView &View(int32_t c) const { return view_[size_t(c & 3)]; }

    // The track bar moved: the level to send (0-200).
    void SetNewLevel(int32_t c, int32_t level);
    // The typed percentage: the smallest level whose percentage is not below it, at most 200;
    // false (unchanged) when the text is not a number. note (when given) gets what is told of a
    // percentage outside 0-100 (what was typed, what was set), else empty.
    bool TypedLevel(int32_t c, const QString &text, QString *note = nullptr);
    static QString LevelEditText(int32_t level);
    // The level a double click on a label sends (label tags 10, 11, 12, 13).
    int32_t LabelLevel(int32_t c, int32_t tag) const;
    // The set-level command; false offline or without the channel object.
    bool SendLevel(int32_t c, int32_t level);
    static std::vector<uint8_t> LevelCommand(bool v3, int32_t level);
    void ReadState(int32_t c);
    bool ReadEnabled(int32_t c) const;
    // Every channel that can be read, and the DALI controller's state.
    void ReadAllStates();
    // One tick of the state timer for the channels: their states shown, a due read-back asked
    // for, or the addressing poll of a channel giving itself a DALI address.
    void Tick();
    // How often Tick ran (the debug label's counter).
    int32_t Ticks() const { return ticks_; }

    // Reads the configuration memory again (the power stage's diagnostic data).
    void DimmReload();

private:
    QString statusText(int32_t c, const TBytes &st, int32_t k);

    TDimmSetup2Model &m_;
    TReceiverStateFollow follow_;
    int32_t ticks_ = 0;
    std::array<int32_t, 4> newLevel_{};
    std::array<TStateView, 4> view_{};
};
