// The motion (PIR) link editor of both light-sensor generations, without a window: which sender
// telegram excites the PIR channel, switches it off, starts or extends its timer or (second
// generation) drives its indicator LED; the timer, the lock time after switching off, the PirLig
// and LongOff flags, and whether the link lets the PIR control the regulator and offset its
// second output. The first generation (TTrVzSensForm) has six actions and a typed timer; the
// second (TTrVz2SensForm) adds the LED action, the lock time and a timer list.
//
// Link record bytes this editor owns:
//   3  bit 7 enabled, 6 locked, 5 security, 4 acknowledgement;  7  1 << the PIR object's index;
//   8  the action code;
//   PIR actions 0x60-0x65:
//     9  bits 7-4 the action class (0xC excite, 0xD off, 0xE timer, 0xF add to the timer),
//        bits 3-2 regulator coupling to the PIR, bits 1-0 offset of the regulator's second
//        output (each 00 no influence, 01 allow, 10 forbid);
//     10 bits 7-2 lock time after switching off (time code 0-63; second generation with
//        configuration records only), bit 1 LongOff, bit 0 PirLig;
//     11 bits 6-0 the timer (time code 5-127), bit 7 kept; 0 for an action without a timer;
//     12-15 kept as loaded.
//   LED action 0x6F: 9 = 0xFB; 10-11 the LED time in seconds, low byte first (0 off, 0xFFFF
//     permanently); 12-15 the LED pattern, low byte first (0 while the LED is off).
#pragma once

#include "devconfig/LinkWindow.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

namespace TrVzSens {
enum class TGeneration { First, Second };

// Param bits of the action tables.
constexpr uint32_t PPirLig = 0x01, PLongOff = 0x02, PTime = 0x04, POffTime = 0x08, PAddTime = 0xF0, PLed = 0x100;
constexpr int32_t FncLed = 0x6F;
constexpr int32_t MinTimeCode = 5, MaxTimeCode = 127, MaxOffTimeCode = 63;
constexpr int32_t DefaultTimeCode = 75; // 15 min
constexpr uint32_t DefaultLedPattern = 0x19800F;
constexpr int32_t LedPermanent = 0xFFFF;
constexpr int32_t LedItemPosition = 4;

const std::vector<TSensSet> &ActionTable(TGeneration generation);

struct TListItem {
    QString Text;
    int32_t Value = 0;
    bool operator==(const TListItem &) const = default;
};
// The text of a time code in the lists: its time with the seconds suffix, "-" for code 0.
QString TimeCodeText(int32_t code);
// The timer list (codes 127 down to 5) and the lock-time list (codes 63 down to 0).
std::vector<TListItem> TimerItems();
std::vector<TListItem> OffTimeItems();
// The LED time and pattern lists.
std::vector<TListItem> LedTimeItems();
std::vector<TListItem> LedPatternItems();
} // namespace TrVzSens

class TTrVzSensModel {
public:
    TTrVzSensModel(TrVzSens::TGeneration generation, TZRF8Element *Prvek, TZRF8TxRec *TxRec);

    TrVzSens::TGeneration Generation() const { return generation_; }
    bool SecondGeneration() const { return generation_ == TrVzSens::TGeneration::Second; }
    int32_t VerzeMaster() const { return verzeMaster_; }
    int32_t VerzeSlave() const { return verzeSlave_; }
    uint32_t DeviceFeatures() const { return features_; }
    TZRF8Object *PirObject() const { return pir_; }
    uint8_t Shadow(int32_t i) const { return shadow_[size_t(i & 15)]; }

    // ---- actions ----
    // Items 0-3 and, on second-generation devices that have it, the LED item.
    std::vector<TSensSetChoice> Choices() const;
    int32_t ChoiceCount() const { return ledItem_ ? 5 : 4; }
    bool ChoiceEnabled(int32_t position) const;
    int32_t SelectedPosition() const { return position_; }
    void SelectAction(int32_t position);
    const TSensSet *CurSensSet() const { return cur_; }
    uint32_t Param() const { return cur_ ? cur_->Param : 0; }
    void SensInputChanged(uint32_t inputType, uint32_t btnMask);
    uint32_t SensInputType() const { return sensInputType_; }

    // ---- target and flags ----
    QString TargetCaption() const;
    bool TargetChecked() const { return targetChecked_; }
    // The PIR box cannot be unticked: a click ticks it again.
    void ClickTarget() { targetChecked_ = pir_ != nullptr; }
    TLinkRecordEdit Flags;
    TFlagBoxState AckBox() const;
    TFlagBoxState SecurityBox() const;

    // ---- timer ----
    QString TimeLabelPath() const;
    bool TimeEnabled() const { return !LedShown() && (Param() & TrVzSens::PTime) != 0; }
    // The timer's code (bits 6-0 of byte 11) while the action has one, else -1.
    int32_t TimeCode() const;
    void SetTimeCode(int32_t code);
    // One code up or down, within 5-127.
    void StepTime(int32_t direction);
    // A typed time: the first code from 5 up whose time is not below it; false (nothing
    // changed) when the text is no time. note (when given) gets what is told of a time outside
    // the codes' times (what was typed, what was set), else empty.
    bool SetTypedTime(const QString &text, QString *note = nullptr);
    // The timer as the first generation's edit shows it ("h:mm:ss", one decimal); empty without.
    QString TimeText() const;

    // ---- lock time after switching off (second generation) ----
    bool OffTimeShown() const;
    int32_t OffTimeCode() const { return (shadow_[10] >> 2) & TrVzSens::MaxOffTimeCode; }
    void SetOffTimeCode(int32_t code);

    // ---- flags of byte 10 ----
    bool PirLigEnabled() const { return !LedShown() && (Param() & TrVzSens::PPirLig) != 0; }
    bool PirLigChecked() const { return PirLigEnabled() ? (shadow_[10] & 1) != 0 : true; }
    void SetPirLig(bool on);
    bool LongOffEnabled() const { return !LedShown() && (Param() & TrVzSens::PLongOff) != 0; }
    bool LongOffChecked() const { return LongOffEnabled() && (shadow_[10] & 2) != 0; }
    void SetLongOff(bool on);

    // ---- regulator coupling and second-output offset (index 0 none, 1 allow, 2 forbid) ----
    int32_t Coupling() const { return twoBits(shadow_[9] >> 2); }
    int32_t Offset() const { return twoBits(shadow_[9]); }
    void SetCoupling(int32_t index);
    void SetOffset(int32_t index);
    bool CouplingShown() const { return verzeSlave_ > 66 || Coupling() != 0; }
    bool OffsetShown() const { return verzeSlave_ > 66 || Offset() != 0; }

    // ---- LED (second generation, action 0x6F) ----
    bool LedShown() const { return (Param() & TrVzSens::PLed) != 0; }
    int32_t LedTime() const { return ledTime_; }
    uint32_t LedPattern() const { return ledPattern_; }
    void SetLedTime(int32_t seconds);
    void SetLedPattern(uint32_t pattern) { ledPattern_ = pattern; }
    // The lists with the stored value added when they lack it.
    std::vector<TrVzSens::TListItem> LedTimeList() const;
    std::vector<TrVzSens::TListItem> LedPatternList() const;

    // ---- OK ----
    bool IsLinkValid() const;
    // The bytes 9-15 and the action code OK writes (the action may become 0x62 or 0x64).
    std::array<uint8_t, 16> Result() const;
    // Bytes 3 and 7-15 and the record's state; false (nothing written) when the link is not valid.
    bool Apply(TZRF8TxRec &rec) const;

private:
    static int32_t twoBits(int32_t v) { return (v & 3) == 1 ? 1 : (v & 3) == 2 ? 2 : 0; }
    void UpdateActions();
    void SetByte9(int32_t coupling, int32_t offset);

    TrVzSens::TGeneration generation_;
    const std::vector<TSensSet> &table_;
    TZRF8Element *prvek_;
    TZRF8Object *pir_ = nullptr;
    int32_t verzeMaster_ = -1, verzeSlave_ = -1;
    uint32_t features_ = 0;
    bool ledItem_ = false;
    std::array<uint8_t, 16> shadow_{};
    uint32_t sensInputType_ = SensInput::AllAllowed;
    uint32_t sensBtns_ = 0xF;
    int32_t position_ = -1;
    const TSensSet *cur_ = nullptr;
    bool targetChecked_ = false;
    // Remembered values an action takes when it is chosen again.
    bool pirLigTag_ = false, longOffTag_ = false;
    int32_t timeTag_ = TrVzSens::DefaultTimeCode;
    int32_t ledTime_ = 0;
    uint32_t ledPattern_ = TrVzSens::DefaultLedPattern;
};
