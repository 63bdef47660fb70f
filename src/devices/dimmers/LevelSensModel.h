// What the older dimmer link window and the valve link window share without a window: the
// action table walk (which choices the sender allows and which row the chosen one means), the
// validity test of OK, typed times in tenths of a second with their bounds and spin steps, and
// the write of bytes 7-15 on OK. Each kind (TDimmSensModel, TValveSensModel) gives its table, its
// parameter page, how it reads and parses its times and its bytes 9-15.
//
// Times in these links are counts of 0.1 s. A typed time is seconds, minutes:seconds or
// hours:minutes:seconds, rounded to the nearest tenth and clamped to the field's bounds; a text
// that does not parse is refused (the window selects it and OK writes nothing).
#pragma once

#include "devconfig/LinkWindow.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TZRF8Element;
class TZRF8TxRec;

class TLevelSensModel {
public:
    // The typed time edits: the timer (or maximum timer), the delay (or added time) and the
    // reduced level's time.
    enum TTimeEdit : int32_t { TimerEdit = 0, DelayEdit = 1, Time2Edit = 2, TimeEditCount = 3 };
    // How one time edit shows: its label's language path, its text, and whether the edit (with
    // its label and spin button) is enabled and shown.
    struct TTimeView {
        QString LabelPath;
        QString Text;
        bool Enabled = false;
        bool Visible = true;
        bool SpinVisible = true;
    };
    using TTimeTexts = std::array<QString, TimeEditCount>;

    virtual ~TLevelSensModel() = default;
    TLevelSensModel(const TLevelSensModel &) = delete;
    TLevelSensModel &operator=(const TLevelSensModel &) = delete;

    virtual const std::vector<TSensSet> &ActionTable() const = 0;
    // The action choices in their order (captions from the language file).
    virtual std::vector<TSensSetChoice> Choices() const = 0;
    // The number of choices.
    virtual int32_t ItemCount() const = 0;

    // ---- Sender and actions ----
    // The sender panel's report: its input-type word and button mask; the enabling pass follows.
    void SensInputChanged(uint32_t inputType, uint32_t btnMask);
    uint32_t SensInputType() const { return sensInputType_; }
    uint32_t SensBtns() const { return sensBtns_; }
    // A click on a choice (or on an output box: item unchanged); the enabling pass follows.
    void ActionGroupClick(int32_t item);
    // The enabling pass: a choice is enabled when its first row whose SITMask shares a bit with
    // the sender's input type exists; the chosen enabled choice's row becomes the current row (a
    // chosen choice that is disabled leaves it as it was); then the kind's page.
    void UpdateActions();
    bool ItemEnabled(int32_t item) const;
    int32_t Selected() const { return selected_; }
    const TSensSet *CurSensSet() const { return cur_ >= 0 ? &ActionTable()[size_t(cur_)] : nullptr; }
    // The current row's parameter bits (0 without one).
    uint32_t P() const;
    // A current row the sender allows, a chosen choice that is enabled, and an output ticked
    // where the kind needs one.
    bool IsLinkValid(bool outputTicked) const;
    // Whether OK needs a ticked output (the dimmer's does; the valve's link may name none).
    virtual bool NeedsOutput() const { return true; }

    // ---- Times ----
    // Reads the enabled edits into the times; false at the first text that does not parse (bad:
    // which edit), the times read before it kept. Without a current row nothing can be read.
    virtual bool ParseTimes(const TTimeTexts &texts, TTimeEdit *bad = nullptr) = 0;
    // A spin button of an edit: steps its time (growing steps), within its bounds.
    virtual void StepTime(TTimeEdit edit, bool up) = 0;
    virtual TTimeView TimeView(TTimeEdit edit) const = 0;

    // ---- OK ----
    // Bytes 9-15 for the current row.
    virtual std::array<uint8_t, 7> ParamBytes() const = 0;
    // Writes the frame's byte 3 flags and byte 7, byte 8 (the current row's action), bytes 9-15
    // and the record's edited state; false (nothing written) while the link is not valid.
    bool Apply(TZRF8TxRec &rec, const TLinkRecordEdit &frame) const;

    // A text as the edits show a time in tenths: seconds with one decimal.
    static QString TenthsText(uint32_t tenths);
    // A typed time in tenths (rounded to the nearest), or none when it does not parse.
    static std::optional<uint64_t> ParseTenths(const QString &text);
    // One spin step of a time in tenths (growing steps), kept within lo .. hi.
    static uint32_t StepTenths(uint32_t value, bool up, uint32_t lo, uint32_t hi);
    static uint32_t Clamp(uint64_t value, uint32_t lo, uint32_t hi);

protected:
    explicit TLevelSensModel(TZRF8Element *Prvek) : prvek_(Prvek) {}
    // Chooses the first row whose action is the record's byte 8 (none when no row has it).
    void SelectByFnc(int32_t fnc);
    // The kind's page after the enabling pass.
    virtual void Refresh() = 0;
    QString Text(const QString &path) const;

    TZRF8Element *prvek_ = nullptr;
    uint32_t sensInputType_ = SensInput::AllAllowed;
    uint32_t sensBtns_ = 15;
    int32_t selected_ = -1;
    int32_t cur_ = -1;
    std::vector<bool> enabled_;
};
