/*
 * Edits a 16-byte copy of a link record and writes it back on request. The constructor fills the
 * copy, finds the PIR object and looks up the table row of the stored action. From then on a
 * choice of action or a change of sender runs through UpdateActions, which may move to another row
 * and adjust the timer and flag bytes to it. The setters change the same bytes and keep remembered
 * values for a later action. Result derives the final bytes without touching the copy, and Apply
 * hands them to the record once IsLinkValid agrees.
 */
#include "devices/lightreg/TrVzSensModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/LightRegElement.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <algorithm>

using namespace TrVzSens;

namespace {

// The LED item needs a radio firmware above 2.01.
constexpr int32_t kLedFirmware = 0x0201;

// Bits 7-4 of byte 9 for an action.
uint8_t actionClass(int32_t fnc)
{
    switch (fnc) {
    case 0x60:
        return 0xC0;
    case 0x61:
        return 0xD0;
    case 0x62:
    case 0x63:
        return 0xE0;
    // 0x64 and 0x65 end here. The LED action does not reach this function, because Result gives
    // its byte 9 a fixed value.
    default:
        return 0xF0;
    }
}

} // namespace

namespace TrVzSens {

// Rows that share a position stand with the narrower sender mask first, because UpdateActions
// takes the first row that matches. For position 2 an input type of 0x01 gives 0x63, while 0x10
// misses the mask 0x0F and falls through to 0x62. The tables are static because the model keeps a
// reference to one and a pointer to its current row.
const std::vector<TSensSet> &ActionTable(TGeneration generation)
{
    static const std::vector<TSensSet> first = {
        {0x60, 0, 0, 0xFF, 0xC1}, {0x61, 1, 0, 0xFF, 0xD0}, {0x63, 2, 0, 0x0F, 0xE6},
        {0x62, 2, 0, 0xFF, 0xE4}, {0x65, 3, 0, 0x0F, 0xF6}, {0x64, 3, 0, 0xFF, 0xF4},
    };
    static const std::vector<TSensSet> second = {
        {0x60, 0, 0, 0xFF, 0xC1}, {0x61, 1, 0, 0xFF, 0xD8}, {0x63, 2, 0, 0x0F, 0xEE},   {0x62, 2, 0, 0xFF, 0xE4},
        {0x65, 3, 0, 0x0F, 0xFE}, {0x64, 3, 0, 0xFF, 0xF4}, {FncLed, 4, 0, 0xFF, PLed},
    };
    return generation == TGeneration::First ? first : second;
}

QString TimeCodeText(int32_t code)
{
    return code == 0 ? QStringLiteral("-") : SecondsToTimeStr(0, true, RegliTimeSeconds(code));
}

std::vector<TListItem> TimerItems()
{
    std::vector<TListItem> out;
    for (int32_t c = MaxTimeCode; c >= MinTimeCode; --c)
        out.push_back({TimeCodeText(c), c});
    return out;
}

std::vector<TListItem> OffTimeItems()
{
    std::vector<TListItem> out;
    for (int32_t c = MaxOffTimeCode; c >= 0; --c)
        out.push_back({TimeCodeText(c), c});
    return out;
}

std::vector<TListItem> LedTimeItems()
{
    return {{QStringLiteral("OFF"), 0}, {QStringLiteral("10 minut"), 600}, {QStringLiteral("trvale"), LedPermanent}};
}

std::vector<TListItem> LedPatternItems()
{
    return {{QStringLiteral("R=PirOff, G=AdcActivity, 500ms"), 0x19800F},
            {QStringLiteral("R=AdcLow, G=AdcHigh, 500ms"), 0x190A05},
            {QStringLiteral("R=AdcActivity, G=PirOn, 500ms"), 0x190F40}};
}

} // namespace TrVzSens

TTrVzSensModel::TTrVzSensModel(TGeneration generation, TZRF8Element *Prvek, TZRF8TxRec *TxRec)
    : generation_(generation), table_(ActionTable(generation)), prvek_(Prvek)
{
    if (Prvek) {
        // The versions come from two sources. The second generation takes them from the element's
        // firmware fields after GetFWParams; the first reads them from raw memory, and only when
        // both blocks are long enough. Otherwise both stay -1.
        if (SecondGeneration()) {
            Prvek->GetFWParams(true);
            verzeMaster_ = Prvek->FWVer;
            verzeSlave_ = Prvek->FW2Ver >> 4;
            features_ = LightRegFeatures(Prvek);
        } else if (Prvek->MemBase.Length >= 16 && int32_t(Prvek->MemBase.Mem.size()) >= 16 &&
                   Prvek->MemConfig.Length >= 31 && Prvek->MemConfig.Mem.size() >= 31) {
            // High byte first: bytes 2 and 1 give 0x0201.
            verzeMaster_ = Prvek->MemBase.Mem[14] * 256 + Prvek->MemBase.Mem[15];
            verzeSlave_ = Prvek->MemConfig.Mem[30];
        }
        // The first PIR object ends the search. Only indexes 0-7 are tried, which matches the
        // single target byte where each index is one bit.
        for (int32_t i = 0; i < 8 && !pir_; ++i) {
            TZRF8Object *o = Prvek->ObjectOfIndex(i);
            if (o && o->ObjType == LightRegObj::Pir)
                pir_ = o;
        }
    }
    if (!TxRec)
        return;
    for (int32_t i = 0; i < 16; ++i)
        shadow_[size_t(i)] = uint8_t(TxRec->GetRecData(i, 0xFF));
    Flags = TLinkRecordEdit::Load(*TxRec);
    // A PIR object at index 2 counts as the target only if byte 7 has 0x04 set.
    targetChecked_ = pir_ && ((shadow_[7] >> pir_->Index) & 1);
    const int32_t fnc = shadow_[8];
    // Without the debug switch the item appears only for a record that already holds the LED
    // action, so such a link can still be shown and edited.
    ledItem_ = SecondGeneration() && verzeMaster_ > kLedFirmware && (features_ & LightReg::FeatRecordsR2) &&
               (IsDbgFcnEnabled() || fnc == FncLed);
    // In an LED record bytes 10 and 11 are a time, not flags and a timer: 0x58 and 0x02 give 600
    // s. They move to their own fields and bytes 9-11 are cleared, otherwise a later switch to a
    // PIR action would read the LED time as flags, lock time and timer.
    if (SecondGeneration() && fnc == FncLed) {
        ledTime_ = shadow_[11] * 256 + shadow_[10];
        ledPattern_ = uint32_t(shadow_[13]) << 8 | shadow_[12] | uint32_t(shadow_[14]) << 16;
        shadow_[9] = shadow_[10] = shadow_[11] = 0;
        timeTag_ = DefaultTimeCode;
    } else {
        longOffTag_ = (shadow_[10] & 2) != 0;
        pirLigTag_ = (shadow_[10] & 1) != 0;
        const int32_t code = shadow_[11] & 0x7F;
        // A stored code below 5 is not worth remembering, so an action chosen later starts from
        // the default instead.
        timeTag_ = code < MinTimeCode ? DefaultTimeCode : code;
    }
    cur_ = FindSensSetByFnc(table_, fnc);
    // An action whose item is not offered leaves the position at -1, and the link then stays
    // invalid until another action is selected.
    if (cur_ && cur_->Index < ChoiceCount())
        position_ = cur_->Index;
    // This may move a loaded 0x62 to the row of 0x63, which stands first for the same position.
    // With LongOff clear, Result turns it back into 0x62.
    UpdateActions();
}

std::vector<TSensSetChoice> TTrVzSensModel::Choices() const
{
    std::vector<TSensSetChoice> out;
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(
            {LngText(prvek_ ? prvek_->lngSoubor : nullptr, QStringLiteral("RxPir/Control/Action/A%1").arg(i)), i, 0});
    // Added last so that its place in the list equals LedItemPosition.
    if (ledItem_)
        out.push_back({QStringLiteral("PIRLED"), LedItemPosition, 0});
    return out;
}

bool TTrVzSensModel::ChoiceEnabled(int32_t position) const
{
    // The range test comes first because the second-generation table has the LED row even when the
    // item is not offered; position 4 then fails against a count of 4.
    return position >= 0 && position < ChoiceCount() && SensSetChoiceEnabled(table_, position, sensInputType_);
}

void TTrVzSensModel::UpdateActions()
{
    if (!ChoiceEnabled(position_))
        return; // a disabled choice leaves the action as it was
    const TSensSet *row = nullptr;
    for (const TSensSet &r : table_)
        if (r.Index == position_ && (r.SITMask & sensInputType_)) {
            row = &r;
            break;
        }
    // An unchanged row keeps its parameters, so repeated calls do not overwrite what was edited.
    if (!row || row == cur_)
        return;
    cur_ = row;
    // The parameters follow the new action: a timer action keeps its timer or takes the
    // remembered one, an action without a timer clears it; the flags take their remembered state.
    if (!(row->Param & PTime))
        shadow_[11] = 0;
    else if (shadow_[11] == 0)
        shadow_[11] = uint8_t(timeTag_);
    if (row->Param & PPirLig)
        shadow_[10] = uint8_t((shadow_[10] & ~1) | (pirLigTag_ ? 1 : 0));
    if (row->Param & PLongOff)
        shadow_[10] = uint8_t((shadow_[10] & ~2) | (longOffTag_ ? 2 : 0));
}

void TTrVzSensModel::SelectAction(int32_t position)
{
    // The position is stored even if the choice is disabled. The current row then stays behind,
    // and IsLinkValid reports the mismatch.
    position_ = position;
    UpdateActions();
}

void TTrVzSensModel::SensInputChanged(uint32_t inputType, uint32_t btnMask)
{
    sensInputType_ = inputType;
    sensBtns_ = btnMask;
    // The same position can lead to another action for the new sender, for example 0x62 instead of
    // 0x63.
    UpdateActions();
}

QString TTrVzSensModel::TargetCaption() const { return prvek_ && pir_ ? prvek_->Nazev(pir_->Index, false) : QString(); }

TFlagBoxState TTrVzSensModel::AckBox() const
{
    return CapabilityBoxState(sensInputType_, SensInput::AckAble, Flags.Ack);
}

TFlagBoxState TTrVzSensModel::SecurityBox() const
{
    return CapabilityBoxState(sensInputType_, SensInput::SecureAble, Flags.Security);
}

QString TTrVzSensModel::TimeLabelPath() const
{
    // PAddTime is a four-bit value, not a flag, so it is compared whole: 0xE4 shares three of its
    // bits but is a plain timer, while 0xF4 matches.
    return (Param() & PAddTime) == PAddTime ? QStringLiteral("RxPir/Control/AddTime")
                                            : QStringLiteral("RxPir/Control/Time");
}

int32_t TTrVzSensModel::TimeCode() const { return TimeEnabled() ? shadow_[11] & 0x7F : -1; }

void TTrVzSensModel::SetTimeCode(int32_t code)
{
    if (!TimeEnabled())
        return;
    // Code 3 on a byte of 0x8A is raised to 5 and stored as 0x85, with bit 7 kept.
    code = std::clamp(code, MinTimeCode, MaxTimeCode);
    shadow_[11] = uint8_t(code | (shadow_[11] & 0x80));
    timeTag_ = code;
}

void TTrVzSensModel::StepTime(int32_t direction)
{
    // A direction of 0 counts as up. SetTimeCode stops the step at either end.
    if (TimeEnabled())
        SetTimeCode((shadow_[11] & 0x7F) + (direction < 0 ? -1 : 1));
}

bool TTrVzSensModel::SetTypedTime(const QString &text, QString *note)
{
    if (!TimeEnabled())
        return false;
    const std::optional<double> seconds = EditTimeToSeconds(text);
    if (!seconds)
        return false;
    SetTimeCode(RegliSecondsToCode(*seconds, MinTimeCode));
    // The note is built after the code is set, because TimeText has to show the value that was
    // really stored.
    if (note)
        *note = TypedRangeNote(LngText(prvek_ ? prvek_->lngSoubor : nullptr, TimeLabelPath()), text, *seconds,
                               RegliTimeSeconds(MinTimeCode), RegliTimeSeconds(MaxTimeCode), TimeText());
    return true;
}

QString TTrVzSensModel::TimeText() const
{
    const int32_t code = TimeCode();
    return code < 0 ? QString() : SecondsToTimeStr(1, false, RegliTimeSeconds(code));
}

bool TTrVzSensModel::OffTimeShown() const
{
    // The device keeps a lock time only with configuration records (feature bit 29), so it is
    // offered only there: on other devices a chosen lock time would be dropped on OK.
    const uint32_t p = Param();
    // An action with LongOff offers the lock time only while that flag is set; 0x61 has no such
    // flag and needs only the device feature.
    return !LedShown() && (p & POffTime) && (!(p & PLongOff) || (shadow_[10] & 2)) &&
           (features_ & LightReg::FeatRecordsR2);
}

void TTrVzSensModel::SetOffTimeCode(int32_t code)
{
    if (!OffTimeShown())
        return;
    // The code sits above the two flag bits: code 10 with both flags set gives 0x2B.
    shadow_[10] = uint8_t((shadow_[10] & 3) | (std::clamp(code, 0, MaxOffTimeCode) << 2));
}

void TTrVzSensModel::SetPirLig(bool on)
{
    if (!PirLigEnabled())
        return;
    shadow_[10] = uint8_t((shadow_[10] & ~1) | (on ? 1 : 0));
    pirLigTag_ = on;
}

void TTrVzSensModel::SetLongOff(bool on)
{
    if (!LongOffEnabled())
        return;
    shadow_[10] = uint8_t((shadow_[10] & ~2) | (on ? 2 : 0));
    longOffTag_ = on;
}

void TTrVzSensModel::SetByte9(int32_t coupling, int32_t offset)
{
    // Coupling 2 with offset 1 gives a low half of 9, and the class bits above stay. The pattern
    // 11 reads back as index 0, so changing one field also rewrites such a pattern in the other as
    // 00.
    static constexpr uint8_t couplingBits[] = {0, 4, 8}, offsetBits[] = {0, 1, 2};
    shadow_[9] =
        uint8_t((shadow_[9] & 0xF0) | couplingBits[std::clamp(coupling, 0, 2)] | offsetBits[std::clamp(offset, 0, 2)]);
}

void TTrVzSensModel::SetCoupling(int32_t index) { SetByte9(index, Offset()); }

void TTrVzSensModel::SetOffset(int32_t index) { SetByte9(Coupling(), index); }

void TTrVzSensModel::SetLedTime(int32_t seconds)
{
    ledTime_ = seconds & 0xFFFF;
    // Result stores a zero pattern for a switched-off LED, so a record loaded in that state needs
    // a usable pattern again.
    if (ledPattern_ == 0)
        ledPattern_ = DefaultLedPattern;
}

std::vector<TListItem> TTrVzSensModel::LedTimeList() const
{
    std::vector<TListItem> items = LedTimeItems();
    if (std::none_of(items.begin(), items.end(), [this](const TListItem &i) { return i.Value == ledTime_; }))
        items.push_back({QString::number(ledTime_) + QStringLiteral(" s"), ledTime_});
    return items;
}

std::vector<TListItem> TTrVzSensModel::LedPatternList() const
{
    std::vector<TListItem> items = LedPatternItems();
    if (std::none_of(items.begin(), items.end(),
                     [this](const TListItem &i) { return i.Value == int32_t(ledPattern_); }))
        items.push_back(
            {QStringLiteral("0x") + QStringLiteral("%1").arg(ledPattern_, 6, 16, QLatin1Char('0')).toUpper(),
             int32_t(ledPattern_)});
    return items;
}

bool TTrVzSensModel::IsLinkValid() const
{
    // The row must also belong to the selected position, since a disabled choice leaves the
    // previous row in place.
    return cur_ && (cur_->SITMask & sensInputType_) && position_ >= 0 && ChoiceEnabled(position_) &&
           cur_->Index == position_ && targetChecked_ && pir_ != nullptr;
}

std::array<uint8_t, 16> TTrVzSensModel::Result() const
{
    std::array<uint8_t, 16> b = shadow_;
    // Without a known action the loaded bytes are returned as they are.
    if (!cur_)
        return b;
    int32_t fnc = cur_->FNC;
    b[7] = targetChecked_ && pir_ ? uint8_t(1u << pir_->Index) : 0;
    if (fnc == FncLed) {
        b[9] = 0xFB;
        const int32_t t = ledTime_ & 0xFFFF;
        b[10] = uint8_t(t & 0xFF);
        b[11] = uint8_t(t >> 8);
        // An LED time of 0 forces the pattern to 0 whatever is selected.
        const uint32_t p = t == 0 ? 0 : (ledPattern_ < 1 ? DefaultLedPattern : ledPattern_);
        // The pattern 0x19800F becomes 0F 80 19 00.
        for (int32_t i = 0; i < 4; ++i)
            b[size_t(12 + i)] = uint8_t(p >> (8 * i));
    } else {
        // The class is set before the action can change below. That is harmless, as 0x62 and 0x63
        // share a class, and so do 0x64 and 0x65.
        b[9] = uint8_t((b[9] & 0x0F) | actionClass(fnc));
        switch (fnc) {
        case 0x60:
            b[10] &= uint8_t(~2);
            break;
        case 0x63:
        case 0x65:
            b[10] &= uint8_t(~1);
            // Without LongOff the timer action is the plain one.
            if (!(b[10] & 2))
                fnc = fnc == 0x63 ? 0x62 : 0x64;
            break;
        default:
            b[10] &= uint8_t(~3);
            break;
        }
        // This tests the action after the change above, so a 0x63 that became 0x62 loses its lock
        // time. In the first generation bits 7-2 stay as loaded.
        const bool keepsLockTime = (fnc == 0x61 || fnc == 0x63 || fnc == 0x65) && (features_ & LightReg::FeatRecordsR2);
        if (SecondGeneration() && !keepsLockTime)
            b[10] &= 3;
    }
    b[8] = uint8_t(fnc);
    return b;
}

bool TTrVzSensModel::Apply(TZRF8TxRec &rec) const
{
    if (!IsLinkValid())
        return false;
    const std::array<uint8_t, 16> b = Result();
    // The limits go into a copy, so the ticks in Flags survive for a sender that supports them.
    TLinkRecordEdit edit = Flags;
    // A flag the sender cannot set is not written.
    edit.Security = Flags.Security && SecurityBox().Enabled;
    edit.Ack = Flags.Ack && AckBox().Enabled;
    edit.Outputs = b[7];
    edit.Fnc = b[8];
    ApplyLinkRecordEdit(rec, edit);
    for (int32_t i = 9; i <= 15; ++i)
        rec.SetRecData(i, b[size_t(i)]);
    return true;
}
