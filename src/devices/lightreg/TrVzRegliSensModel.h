// The regulator link editor of the light sensors, without a window: what a sender's telegram makes
// a constant-light regulator do. On and off each choose a regulation mode (no change, automatic,
// off, low level, normal level, dimming), what happens to the three timers (dimming, normal level,
// low level) and whether the level given in the link is used; further actions take a light
// set-point or an output level from the sent value, limit the sender's buttons to the modes they
// may command, or run the regulator's special functions.
//
// Both sensor generations share it: the first generation has twelve actions, one regulator and
// only the first parameter layout; the second has fourteen actions, up to four regulators, and
// regulators of the second kind (object type 20, or feature bit 29) that also read the second
// layout.
//
// Link record bytes this editor owns:
//   3  bit 7 enabled, 6 locked, 5 security, 4 acknowledgement;  7  the regulators addressed;
//   8  the action code 0x70-0x7F;
//   12 (on) and 13 (off) the action bytes: bits 2-0 the mode, bit 3 use the link's level, bits 5-4
//      the low-level timer action, bits 7-6 the normal-level timer action (timer action 0 no
//      change, 1 reset, 2 start with the configured time, 3 start with the link's time code);
//   14 the low-level time code, 15 the normal-level time code (shared by on and off);
//   first layout (byte 9 bits 7-6 not both set):
//     9 bits 7-4 by action, bits 3-2 the motion-sensor coupling, bits 1-0 the second-output offset
//       (each 0 no change, 1 enable, 2 disable);  10 the light set-point (8-bit light code);
//     11 the initial level (half percent 0-200);
//   second layout (byte 9 bits 7-6 = 11):
//     9 bit 4 by action, bits 3-0 the dimm-time action at on (1-0) and off (3-2);
//     10 the initial level when the link dims to its own level (on byte 0x?D, or an on byte
//        without bit 3 and off byte 0x?D), else the light set-point;  11 the dimm time code.
// Actions 0x79 and 0x7A hand bytes 9-15 to the special part (TRegliSpecialPart) in both layouts.
#pragma once

#include "devconfig/LinkWindow.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;
class TTrVz2RegliSensModel;

namespace TrVzRegli {
enum class TGeneration { First, Second };

// Param bits of the action tables.
constexpr uint32_t POn = 0x001;         // the on group is edited
constexpr uint32_t POff = 0x002;        // the off group is edited
constexpr uint32_t PRewrite = 0x004;    // controllers may overwrite the levels (the rewrite box)
constexpr uint32_t PLightValue = 0x008; // light set-point from the sent value
constexpr uint32_t PDirect = 0x010;     // output level from the sent value
constexpr uint32_t PUni = 0x020;        // one caption for both groups
constexpr uint32_t POnOff = 0x040;      // toggle captions
constexpr uint32_t PAllowed = 0x080;    // the sender's buttons limit the modes
constexpr uint32_t PDimmFixed = 0x100;  // on and off fixed to dimming with the link's level
constexpr uint32_t PSpecial = 0x200;    // special functions
constexpr uint32_t PSpecialOff = 0x400; // special functions with an off side
constexpr uint32_t PNoParams = 0x800;   // no parameters

constexpr int32_t FncAllowed = 0x70, FncSpecial = 0x79, FncSpecialOnOff = 0x7A, FncNoParams = 0x7D,
                  FncLightValue = 0x7E, FncDirect = 0x7F;
constexpr bool IsSpecialFnc(int32_t fnc) { return fnc == FncSpecial || fnc == FncSpecialOnOff; }

// Regulation modes of the action bytes.
constexpr int32_t ModeNone = 0, ModeAuto = 1, ModeOff = 2, ModeLow = 3, ModeNormal = 4, ModeDimm = 5;
// The three timers; a time item's value is the timer action shl 8, plus the time code for action 3.
enum class TTimer { Dimm, Normal, Low };
constexpr int32_t TimeItem(int32_t action, int32_t code) { return action << 8 | (action == 3 ? code & 0xFF : 0); }

constexpr int32_t DefaultLevel = 200;
constexpr int32_t MinLightStep = 16, MaxLightCode = 248;

const std::vector<TSensSet> &ActionTable(TGeneration generation);
// The light code a typed lux value gives: the first code 0-247 whose light is not below it, 248
// above them all.
int32_t LuxToLightCode(double lux);
} // namespace TrVzRegli

// The special functions of actions 0x79 and 0x7A. They own bytes 9-15 of those actions in both
// layouts: Load reads the record as loaded (whatever its action, so that a special action chosen
// later starts from the record's coupling and offset), Store writes the bytes on OK. The model
// keeps the on and off special bytes of the other actions (SpecialOn, SpecialOff), which Load may set.
class TRegliSpecialPart {
public:
    virtual ~TRegliSpecialPart() = default;
    virtual void Load(TTrVz2RegliSensModel &model, const std::array<uint8_t, 16> &record) = 0;
    // Bytes 9-15 for the model's current action (0x79 or 0x7A) into b; the rest of b is the model's.
    virtual void Store(const TTrVz2RegliSensModel &model, std::array<uint8_t, 16> &b) const = 0;
    // The sender's panel reported another input type.
    virtual void InputChanged(uint32_t /*inputType*/) {}
};

// The part over the special functions' editor TTrVzRegliSpecial, which the window's special
// groups edit: the second generation's two layouts, the first generation's older 0x79.
class TTrVzRegliSpecial;
class TTrVzRegliSpecialPart : public TRegliSpecialPart {
public:
    TTrVzRegliSpecialPart();
    ~TTrVzRegliSpecialPart() override;
    TTrVzRegliSpecial &Special() { return *special_; }
    const TTrVzRegliSpecial &Special() const { return *special_; }
    void Load(TTrVz2RegliSensModel &model, const std::array<uint8_t, 16> &record) override;
    void Store(const TTrVz2RegliSensModel &model, std::array<uint8_t, 16> &b) const override;
    void InputChanged(uint32_t inputType) override;

private:
    std::unique_ptr<TTrVzRegliSpecial> special_;
};

// One check box as the window shows it.
struct TRegliBoxState {
    bool Visible = true;
    bool Enabled = false;
    bool Checked = false;
    bool operator==(const TRegliBoxState &) const = default;
};

// The on or the off group: caption, mode, the three timers and the level-from-link box.
struct TRegliSideState {
    bool Visible = false;
    bool Enabled = false;
    QString CaptionPath;
    int32_t Mode = -1; // the mode item shown, -1 none
    bool ModeEnabled = false;
    // Time item values (TrVzRegli::TimeItem), -1 none selected.
    int32_t DimmTime = -1, NormalTime = -1, LowTime = -1;
    TRegliBoxState Level;
    QString LevelPath; // the level box's caption
};

// The parameter page as the window shows it, computed from the model's state.
struct TRegliPage {
    TRegliSideState On, Off;
    bool DimmRowsVisible = false;
    // The sender's buttons as the modes they may command (action 0x70): shown in the off group's place.
    bool AllowedVisible = false;
    std::array<bool, 5> Allowed{}; // automatic, off, low, normal, dimming
    // Level rows.
    bool LevelGroupVisible = false;
    bool LightInUse = false, InitInUse = false;
    bool LightVisible = false, InitVisible = false;
    bool InitInLightRow = false; // the initial-level list takes the light row, with its slider and "<"
    bool RadiosVisible = false;  // light value: take the sent value or decode a set-point from it
    QString LightText;           // the set-point in lux, empty when not in use
    QString InitText;            // the initial level in percent, empty when not in use
    TRegliBoxState Rewrite{false, false, false};
    // The motion coupling and second-output offset of the first layout.
    bool CouplingVisible = false;
    // The offset list alone (the first generation shows each list by its own value).
    bool OffsetVisible = false;
    int32_t Coupling = 0, Offset = 0; // item indexes, -1 for a value no item stands for
    // First generation: the typed normal-level and low-level times are in use (a side starts
    // its timer with the link's time) and their texts; empty when not in use.
    bool NormalTimeInUse = false, LowTimeInUse = false;
    QString NormalTimeText, LowTimeText;
    bool SpecialVisible = false, SpecialOffVisible = false;
};

// One regulator output box.
struct TRegliOutput {
    int32_t ObjIndex = 0;
    QString Caption;
    bool Checked = false;
};

class TTrVz2RegliSensModel {
public:
    // special: the special functions' part; without one, actions 0x79 and 0x7A are not offered
    // and a record of them opens read-only.
    TTrVz2RegliSensModel(TrVzRegli::TGeneration generation, TZRF8Element *Prvek, TZRF8TxRec *TxRec,
                         std::unique_ptr<TRegliSpecialPart> special = nullptr);
    ~TTrVz2RegliSensModel();

    TrVzRegli::TGeneration Generation() const { return generation_; }
    bool SecondGeneration() const { return generation_ == TrVzRegli::TGeneration::Second; }
    TZRF8Element *Element() const { return prvek_; }
    int32_t VerzeMaster() const { return verzeMaster_; }
    int32_t VerzeSlave() const { return verzeSlave_; }
    uint32_t DeviceFeatures() const { return features_; }
    bool Regli2Used() const { return regli2Used_; }
    bool Regli29Used() const { return regli29Used_; }
    // 0 no second-kind regulator; 1 one, firmware below 0x113; 2 one, firmware 0x113 or above.
    int32_t SpecialVersion() const { return specialVersion_; }
    // The record was loaded in the first layout; kept for the whole showing.
    bool Regli1Mode() const { return regli1Mode_; }
    // OK writes the second layout.
    bool SecondLayout() const { return regli2Used_ && !regli1Mode_; }
    // The record cannot be shown or written faithfully (a second-layout record on a device whose
    // regulators do not read it, or a special action without the special part): shown, never written.
    bool ReadOnly() const { return readOnly_; }
    TRegliSpecialPart *Special() const { return special_.get(); }

    // ---- shadows ----
    uint8_t Shadow(int32_t i) const { return shadow_[size_t(i & 15)]; }
    const std::array<uint8_t, 16> &Loaded() const { return loaded_; }
    uint8_t STDx() const { return stdx_; }
    uint8_t TMDV() const { return tmdv_; }
    uint8_t LCV() const { return lcv_; }
    uint8_t DOSV() const { return dosv_; }
    uint8_t SpecialOn() const { return specialOn_; }
    uint8_t SpecialOff() const { return specialOff_; }
    void SetSpecialOn(uint8_t v) { specialOn_ = v; }
    void SetSpecialOff(uint8_t v) { specialOff_ = v; }

    // ---- actions ----
    std::vector<TSensSetChoice> Choices() const;
    bool ChoiceEnabled(int32_t position) const;
    int32_t SelectedPosition() const { return position_; }
    void SelectAction(int32_t position);
    const TSensSet *CurSensSet() const { return cur_; }
    uint32_t Param() const { return cur_ ? cur_->Param : 0; }
    int32_t Fnc() const { return cur_ ? cur_->FNC : -1; }
    void SensInputChanged(uint32_t inputType, uint32_t btnMask);
    uint32_t SensInputType() const { return sensInputType_; }
    uint32_t SensBtns() const { return sensBtns_; }

    // ---- outputs and flags ----
    const std::vector<TRegliOutput> &Outputs() const { return outputs_; }
    void SetOutput(int32_t box, bool checked);
    TLinkRecordEdit Flags;
    TFlagBoxState AckBox() const;
    TFlagBoxState SecurityBox() const;

    // ---- the page ----
    TRegliPage Page() const;
    // The level box of a side shows its byte's bit 3 (only while enabled); a mode clears bit 3
    // unless it is dimming.
    void SetMode(bool on, int32_t mode);
    void SetLevelFromLink(bool on, bool checked);
    // A time item chosen on a side's timer (TrVzRegli::TimeItem value).
    void SetTime(bool on, TrVzRegli::TTimer timer, int32_t item);
    // The initial level from the list, the slider or the popup (while in use).
    void SetInitLevel(int32_t level);
    // "<": 200, 160, 100, 20, 0 and back to 200; another value goes to 200.
    void NextInitLevel();
    void StepInitLevel(int32_t direction);
    void StepLight(int32_t direction);
    // Typed values (while in use): false when the text is no number (nothing changes). note
    // (when given) gets what is told of a value held to what the field allows, named by field
    // (what was typed, what was set), else empty.
    bool SetTypedLight(const QString &text, const QString &field = QString(), QString *note = nullptr);
    bool SetTypedInitLevel(const QString &text, const QString &field = QString(), QString *note = nullptr);
    // First generation: the normal-level (byte 15) and low-level (byte 14) times typed as
    // seconds, m:ss or h:mm:ss (the first code whose time is not below them, 127 beyond the
    // table) or stepped by one code within 0-127; bit 7 of the byte is kept. False (nothing
    // changes) when the time is not in use or the text is no time.
    bool SetTypedTime(TrVzRegli::TTimer timer, const QString &text, const QString &field = QString(),
                      QString *note = nullptr);
    void StepTime(TrVzRegli::TTimer timer, int32_t direction);
    void SetRewrite(bool checked) { rewriteTag_ = checked ? 0 : 1; }
    void SetUseLCV(bool lcv) { useLCV_ = lcv; }
    bool UseLCV() const { return useLCV_; }
    // Item index 0 no change, 1 enable, 2 disable.
    void SetCoupling(int32_t index);
    void SetOffset(int32_t index);

    // ---- OK ----
    bool IsLinkValid() const;
    // Bytes 7-15 as OK writes them (byte 7 the outputs, byte 8 the action).
    std::array<uint8_t, 16> Result() const;
    // Bytes 3 and 7-15 and the record's state; false (nothing written) when the link is not valid.
    bool Apply(TZRF8TxRec &rec) const;

private:
    void Load(TZRF8TxRec *TxRec);
    void UpdateActions();
    void FixBytes();
    bool OnLevelChecked() const;
    bool OffLevelChecked() const;
    bool ZeroLevel() const;
    bool LevelBoxEnabledFor(int32_t mode) const;
    bool LightInUse() const;
    bool InitInUse() const;
    bool RewriteEnabled() const;
    bool TimeInUse(TrVzRegli::TTimer timer) const;
    uint8_t AllowedBits() const;
    // The steps of Page(): captions, the on and off groups, the level rows, the rest.
    std::pair<QString, QString> SideCaptionPaths(uint32_t param) const;
    void ShowOnSide(TRegliPage &g, uint32_t param, const QString &onPath) const;
    void ShowOffSide(TRegliPage &g, uint32_t param, const QString &offPath) const;
    void ShowLevelRows(TRegliPage &g, uint32_t param) const;
    void ShowRewriteAndCoupling(TRegliPage &g, uint32_t param) const;
    bool ByteTenIsLevel(uint8_t on, uint8_t off) const;
    QString ChoiceCaption(const TSensSet &row) const;
    bool ChoiceOffered(const TSensSet &row) const;

    TrVzRegli::TGeneration generation_;
    const std::vector<TSensSet> &table_;
    TZRF8Element *prvek_;
    std::unique_ptr<TRegliSpecialPart> special_;
    int32_t verzeMaster_ = -1, verzeSlave_ = -1;
    uint32_t features_ = 0;
    bool regli2Used_ = false, regli29Used_ = false, regli1Mode_ = false, readOnly_ = false;
    int32_t specialVersion_ = 0;
    std::vector<TRegliOutput> outputs_;
    std::array<uint8_t, 16> loaded_{}, shadow_{};
    uint8_t stdx_ = 0, tmdv_ = 0, lcv_ = 0, dosv_ = TrVzRegli::DefaultLevel, specialOn_ = 0, specialOff_ = 0;
    int32_t rewriteTag_ = 0;
    bool useLCV_ = false;
    uint32_t sensInputType_ = SensInput::AllAllowed;
    uint32_t sensBtns_ = 0xF;
    int32_t position_ = -1;
    const TSensSet *cur_ = nullptr;
};
