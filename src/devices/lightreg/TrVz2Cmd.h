// The regulator command composer (TTRVZ2CmdForm) without a window: it builds one control command
// for one second-generation light regulator (type 20): the regulator's mode (automatic, off, low,
// normal, dimming), a new wanted value, its automatic timers, the PIR coupling and the offset of
// the second output. The window only shows these choices; the caller copies the bytes into the
// regulator's command buffer.
//
// Command bytes (ControlCmd[0] the count of the bytes that follow):
//   mode command     8, 0x40 (0x50 from the off button), wanted value, dimming-time selector,
//                    byte 4 (bits 2-0 mode, bit 3 new wanted value, bits 5-4 low-time and 7-6
//                    normal-time selector), byte 5 (0 composed, 0x02 quick button, 0x0D dimming
//                    pop-up), low-time, normal-time and dimming-time codes;
//   coupling/offset  2, 0xA4 coupling on, 0xA8 off, 0xA1 offset on, 0xA2 off, 0.
// A first-generation regulator (type 19) takes none of these: the composer offers nothing for it.
// The wanted value sent is the one the window showed: the output level when a level list was
// offered (dimming, or a low or normal wanted value that the regulator keeps as a level),
// otherwise the light value.
#pragma once

#include "devices/lightreg/LightRegCoding.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Object;

class TTrVz2CmdModel {
public:
    // The time lists, in the order of the window's rows.
    enum TTimeList { LowTime = 0, NormalTime = 1, DimmTime = 2 };
    // One quick button: its caption and hint paths and its command word (bits 23-16 byte 1,
    // 15-8 byte 4, 7-0 byte 5, 27-24 byte 3).
    struct TQuick {
        const char *Name, *Caption, *Hint;
        uint32_t Tag;
    };
    static const std::vector<TQuick> &QuickButtons();
    // The dimming pop-up: caption and output level (half percents).
    static const std::vector<std::pair<QString, int32_t>> &DimmItems();
    // The mode list: caption path and mode value.
    static const std::vector<std::pair<const char *, int32_t>> &ModeItems();

    TTrVz2CmdModel();

    // Set by the caller before each showing.
    TZRF8Object *Kanal = nullptr;
    int32_t VerzeSlave = 0;
    uint32_t DeviceFeatures = 0;

    int32_t ShadowLightLevel = 169;
    int32_t ShadowDimmLevel = 100;
    std::array<int32_t, 13> ControlCmd{};
    // The bytes the caller copies into the regulator's command buffer (ControlCmd[0] + 1).
    std::vector<uint8_t> CommandBytes() const;

    // A showing: the lists filled and the kept choices selected again.
    void Show();
    bool Regli2Used() const { return regli2_; }
    // The controls take commands only for a second-generation regulator.
    bool Enabled() const { return regli2_; }
    bool PirRegVisible() const;
    bool OffsetVisible() const;
    bool DimmTimeVisible() const { return regli2_; }

    // ---- time lists ----
    const TRegliItems &TimeItems(TTimeList list) const { return time_[list]; }
    int32_t TimeIndex(TTimeList list) const { return timeIndex_[list]; }
    void SetTimeIndex(TTimeList list, int32_t index);
    // The "<--" button: through the no-change, reset and configured items, then to 1 min.
    void StepTime(TTimeList list);

    // ---- mode and wanted value ----
    int32_t ModeIndex() const { return modeIndex_; }
    void SetMode(int32_t index);
    // 0 no wanted value, 1 the device's own only, 2 a light value, 3 an output level.
    int32_t SetPointKind() const { return kind_; }
    bool SetPointVisible() const { return kind_ != 0; }
    bool NewValueVisible() const { return kind_ >= 2; }
    bool NewValueTicked() const { return kind_ >= 2 && newTicked_; }
    void SetNewValue(bool ticked);
    const TRegliItems &SetPointItems() const { return setPoint_; }
    int32_t SetPointIndex() const;
    void SetSetPointIndex(int32_t index);
    int32_t BarMax() const { return int32_t(setPoint_.size()) - 1; }
    int32_t BarPos() const { return BarMax() - SetPointIndex(); }
    void SetBarPos(int32_t pos) { SetSetPointIndex(BarMax() - pos); }

    // ---- building ----
    // CmdGoButton: the composed command.
    void BuildGo();
    // A quick button's command word.
    void BuildQuick(uint32_t tag);
    // A dimming pop-up item: dimming at this level.
    void BuildDimm(int32_t level);

private:
    void ModeChange();
    void Build(uint32_t w, bool composed);
    int32_t RegliCfg3Kind(int bitShift) const;

    bool regli2_ = false;
    std::array<TRegliItems, 3> time_;
    std::array<int32_t, 3> timeIndex_{-1, -1, -1};
    std::array<int32_t, 3> timeTag_{0, 0, 0}; // the item value last used
    int32_t modeIndex_ = 0;
    int32_t kind_ = 0;
    int32_t listKind_ = -1; // the kind the wanted-value list was filled for
    bool newTicked_ = false;
    TRegliItems setPoint_;
};
