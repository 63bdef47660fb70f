// The channel priority window (TPriorityForm) without a window: which channels it shows, the
// level each shows, the highest level that may be set, and the requests it marks in the model.
// The window sends nothing: reading and setting a level mark the object's Priority word and the
// command engine carries the request out; the window polls the model every 200 ms.
//
// Priority word of an object: bits 0-7 the level read (unknown when the word is 0 or 0xFFFF or
// bit 7 is set), bits 16-23 the level to write, bits 24-31 the transfer state (0x02 read
// requested, 0x20 write requested, 0x08 the device's answer is in).
#pragma once

#include "model/DeviceAnswer.h"

#include <QString>
#include <array>
#include <cstdint>

class TZRF8Element;
class TZRF8Object;

class TPriorityModel {
public:
    static constexpr int32_t MaxChannels = 8;
    static constexpr int32_t BaseMaxPriority = 15;
    static constexpr int32_t PrivilegedMaxPriority = 20;
    static constexpr uint32_t ReadRequested = 0x02000000;
    static constexpr uint32_t WriteRequested = 0x20000000;
    static constexpr uint32_t AnswerIn = 0x08;

    enum class TLevelColour { Normal, Pending, Failed };

    // What one channel group shows.
    struct TChannelView {
        bool Shown = false;
        QString Caption;
        int32_t Level = -2; // -1 unknown, -2 no object
        bool NewEnabled = false;
        bool SetEnabled = false;
        TLevelColour Colour = TLevelColour::Pending;
        // The device refused a read or set of this window's (the level then shows what the
        // device holds, read again after a refused set), or answered that it has no priority on
        // the channel (the engine then marks the word 0xFFFF: the level stays unknown for good).
        bool Refused = false;
        // A read or set of this window's was not answered: the device is silent, or the link to
        // the radio interface was lost or closed.
        bool NotAnswered = false;
        // Why, of both, in words ("the priority of channel 1 is read only"); empty otherwise.
        QString Reason;
        // Once, when the level the device holds after a refused set has come: the new level
        // chosen goes back to it, so that the bar shows what the device holds, not the refused.
        bool ChosenBackToHeld = false;
    };

    // privileged: developer, beta or debug functions are on (levels up to 20).
    TPriorityModel(TZRF8Element *Prvek, bool Online, int32_t ObjIndex, bool privileged);

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    int32_t ObjIndex() const { return objIndex_; }
    int32_t MaxPriority() const { return maxPriority_; }

    // Channel i (0-7) as its group shows it now; a known level above the maximum raises it.
    TChannelView Channel(int32_t i);
    // The level chosen in the spin edit of channel i.
    int32_t NewValue(int32_t i) const { return newValue_[size_t(i)]; }
    void SetNewValue(int32_t i, int32_t v);
    // The set button: the chosen level (at most MaxPriority) is to be written.
    void SetLevel(int32_t i);
    // A level was set through this window (a read alone changes nothing the project keeps).
    bool LevelSet() const { return levelSet_; }
    // The read button: the levels of every channel taken are to be read (one multi-object
    // command when the device knows them).
    void ReadLevels();

private:
    TZRF8Object *Obj(int32_t i) const;
    bool Taken(int32_t i) const { return objIndex_ < 0 || objIndex_ == i; }
    // A device that lost its session or has its menu open gets another try.
    void RetrySession();

    TZRF8Element *prvek_;
    bool online_;
    int32_t objIndex_;
    int32_t maxPriority_;
    std::array<int32_t, MaxChannels> newValue_{};
    // The channels this window asked the device about (a read or a write), and how that ended.
    std::array<bool, MaxChannels> asked_{};
    std::array<TDeviceWorkFollow, MaxChannels> follow_{};
    // A set the device refused whose level was asked again: the channel shows what it holds.
    std::array<bool, MaxChannels> readBack_{};
    std::array<bool, MaxChannels> heldShown_{};
    bool levelSet_ = false;
};
