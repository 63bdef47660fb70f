/*
 * Edits the part of a link record that lets a sender drive the DATA object of a data transceiver.
 * The free functions convert the packed value byte and the fixed values to text and back. The
 * class unpacks record bytes 7 to 15 into plain fields in its constructor, the setters change
 * those fields, and Apply packs them again. In between, the chosen position and the sender's input
 * type pick one table row, cur_, through UpdateActions, and Apply lets that row's parameter bits
 * decide what the bytes mean. Lists and captions are built anew on each call.
 */
#include "devices/datatrx/TRDataSensModel.h"

#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace TrDataSens;

namespace {

constexpr int32_t kScale100Firmware = 0x0113;  // fixed-point values x 100 from here on, x 128 before
constexpr int32_t kByte9VarsFirmware = 0x0102; // byte 9 may name a variable's value
constexpr int32_t kRotateFirmware = 0x0102;

// Codes whose bytes 11 and 12 hold the repeat count and timer. For 0x88 to 0x8A the same two bytes
// are the upper half of a 32-bit value, so they must not be read as repeats.
bool hasRepeatBytes(int32_t fnc) { return (fnc >= 0x80 && fnc <= 0x87) || fnc == 0x8C || fnc == 0x8D; }

// "#" followed by hex digits: their value (none when the text is not of that form).
std::optional<uint64_t> hexValue(const QString &text, int32_t maxDigits)
{
    if (!text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    const QString digits = text.mid(1).trimmed();
    // The callers pass 8 digits, so a result always fits 32 bits and their casts lose nothing. A
    // lone "#" counts as no hex number and falls through to the caller's decimal path.
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    bool ok = false;
    const uint64_t v = digits.toULongLong(&ok, 16);
    return ok ? std::optional<uint64_t>(v) : std::nullopt;
}

double numberOf(const QString &text)
{
    QString t = text.trimmed();
    // Both decimal separators are accepted, "1,5" and "1.5" alike. Unreadable or infinite input
    // gives 0, so callers never scale or clamp a NaN.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString hex(uint32_t v, int32_t digits)
{
    return QStringLiteral("#") + QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

namespace TrDataSens {

const std::vector<TSensSet> &ActionTable()
{
    // Code 0x83 has six rows at position 5 with masks that do not overlap; the one for 0x200
    // carries 0x60D instead of 0x609. UpdateActions takes the first row whose mask meets the input
    // type, so the row order decides if an input type has several bits set. Bits 0x1000 and 0x8000
    // are in none of the six, so neither resolves this action alone.
    static const std::vector<TSensSet> table = {
        {0x80, 0, 0, 0x0000FFFF, 0x608},  {0x82, 1, 0, 0x0000000F, 0x720}, {0x8C, 2, 0, 0x0000000F, 0x740},
        {0x81, 3, 1, 0x000000EE, 0x710},  {0x8D, 4, 1, 0x0000000E, 0x680}, {0x83, 5, 0, 0x000000FF, 0x609},
        {0x83, 5, 0, 0x00000100, 0x609},  {0x83, 5, 0, 0x00000200, 0x60D}, {0x83, 5, 0, 0x00000C00, 0x609},
        {0x83, 5, 0, 0x00002000, 0x609},  {0x83, 5, 0, 0x00004000, 0x609}, {0x84, 6, 0, 0x0000FFFF, 0x60B},
        {0x85, 7, 0, 0x0000FFFF, 0x60B},  {0x88, 8, 0, 0x0000FFFF, 0x20B}, {0x89, 9, 0, 0x0000FFFF, 0x20B},
        {0x8A, 10, 0, 0x0000FFFF, 0x20B},
    };
    return table;
}

TValueByte DecodeValueByte(uint8_t b15)
{
    TValueByte v;
    // Bit 7 decides the layout. 0xA3 is operation 0x80 on index 3 with rotate, because bit 5 is
    // the flag there; 0x63 is operation 0x40 on index 35, because bit 5 still belongs to the
    // index.
    if (b15 & 0x80) {
        v.Index = b15 & 0x1F;
        v.Op = uint8_t(b15 & 0xC0);
        v.Rotate = (b15 & RotateBit) != 0;
    } else {
        v.Index = b15 & 0x3F;
        v.Op = uint8_t(b15 & 0xC0);
    }
    return v;
}

std::optional<uint8_t> EncodeValueByte(int32_t index, uint8_t op, bool rotate)
{
    op &= 0xC0;
    // The inverse of DecodeValueByte. An index too large for the operation's field yields nothing
    // instead of being cut, since a cut index would silently name another variable; the setters
    // then leave the byte as it was.
    const int32_t max = (op & 0x80) ? MaxStepVarIndex : MaxVarIndex;
    if (index < 0 || index > max)
        return std::nullopt;
    return uint8_t(op | index | ((op & 0x80) && rotate ? RotateBit : 0));
}

uint32_t FixedValueStep(int32_t fnc, int32_t firmware)
{
    // One unit in the raw form of the action: 1.0 is 100 or 128 in fixed point, the bit pattern
    // 0x3F800000 as a float, and plain 1 otherwise. FixedValue sends it as the step through an
    // enumeration.
    switch (fnc) {
    case 0x85:
        return firmware >= kScale100Firmware ? 100 : 128;
    case 0x89: {
        const float one = 1.0f;
        uint32_t bits;
        std::memcpy(&bits, &one, 4);
        return bits;
    }
    default:
        return 1;
    }
}

QString FixedValueText(int32_t fnc, uint32_t value, int32_t firmware)
{
    switch (fnc) {
    case 0x84:
        return QString::number(int16_t(value & 0xFFFF));
    case 0x85:
        // The raw value is signed 16 bits: 250 reads 2.50 from firmware 0x0113 on, but 1.95 before
        // it. The same raw value therefore means different numbers on different devices, and the
        // firmware must be passed along.
        return QString::number(int16_t(value & 0xFFFF) / (firmware >= kScale100Firmware ? 100.0 : 128.0), 'f', 2);
    case 0x88:
        return QString::number(int32_t(value));
    case 0x89: {
        float f;
        std::memcpy(&f, &value, 4);
        // Eight significant digits let 0.1 held as a float read back as 0.1; nine would show
        // 0.100000001.
        return QString::number(double(f), 'g', 8);
    }
    case 0x8A: {
        QString s;
        for (int32_t shift = 24; shift >= 0; shift -= 8) {
            const uint8_t c = uint8_t(value >> shift);
            // Characters are packed from the top byte down, and a zero byte ends a text shorter
            // than four.
            if (c == 0)
                break;
            s += QChar(QLatin1Char(char(c)));
        }
        return s;
    }
    default:
        return QString();
    }
}

QString FixedValueHex(int32_t fnc, uint32_t value)
{
    switch (fnc) {
    case 0x84:
    case 0x85:
        return hex(value & 0xFFFF, 4);
    case 0x88:
    case 0x89:
        return hex(value, 8);
    case 0x8A: {
        int32_t n = 0;
        while (n < 4 && uint8_t(value >> (24 - 8 * n)) != 0)
            ++n;
        // Shows just the characters in use: "AB" is stored as 0x41420000, so n is 2 and the text
        // is #4142. The test for n == 0 also avoids a shift by 32, which C++ leaves undefined.
        return n == 0 ? QString() : hex(value >> (32 - 8 * n), 2 * n);
    }
    default:
        return QString();
    }
}

uint32_t ParseFixedValue(int32_t fnc, const QString &typed, int32_t firmware, int32_t *held)
{
    const QString text = typed.trimmed();
    int32_t scratch = 0;
    int32_t &side = held ? *held : scratch;
    // Cleared before any branch, so paths that do not clamp, such as the hex input of 0x85, 0x88
    // and 0x89, report that nothing was held.
    side = 0;
    // The value held to lo..hi, with the side it was held to.
    auto hold = [&side](double v, double lo, double hi) {
        side = v > hi ? 1 : v < lo ? -1 : 0;
        return std::clamp(v, lo, hi);
    };
    switch (fnc) {
    case 0x84: {
        double v = 0;
        if (auto h = hexValue(text, 8)) {
            // The hex digits are taken as a signed 32-bit number before the clamp, so #FFFFFFFF
            // gives -1.
            v = double(int32_t(uint32_t(*h)));
        } else {
            bool ok = false;
            const qlonglong whole = text.toLongLong(&ok);
            // A number too long for 64 bits is as large as it reads.
            v = ok ? double(whole) : numberOf(text);
        }
        // Clamping comes before the narrowing: 40000 becomes 32767, where a bare cast would wrap
        // it to -25536. A fraction such as 12.7 is cut to 12. Going through uint16_t keeps the
        // upper half zero for negative values, so -1 is 0x0000FFFF.
        return uint32_t(uint16_t(int64_t(hold(v, -32768, 32767))));
    }
    case 0x85: {
        if (text.isEmpty())
            return 0;
        if (auto h = hexValue(text, 8))
            return uint32_t(*h & 0xFFFF);
        // Rounding is needed because 0.29 * 100 comes out just below 29 in floating point, and the
        // integer cast alone would store 28. The limit applies to the scaled number: with factor
        // 100 the largest value is 327.67.
        const double scaled = std::round(numberOf(text) * (firmware >= kScale100Firmware ? 100.0 : 128.0));
        return uint32_t(uint16_t(int64_t(hold(scaled, -32768, 32767))));
    }
    case 0x88: {
        if (auto h = hexValue(text, 8))
            return uint32_t(*h);
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        if (!ok)
            return 0;
        // A double holds every 32-bit integer exactly, so the detour through hold changes nothing
        // within the range.
        return uint32_t(int32_t(
            int64_t(hold(double(v), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))));
    }
    case 0x89: {
        if (text.isEmpty())
            return 0;
        if (auto h = hexValue(text, 8))
            return uint32_t(*h);
        const float f = float(numberOf(text));
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    case 0x8A: {
        if (text.isEmpty())
            return 0;
        uint32_t v = 0;
        if (text.startsWith(QLatin1Char('#'))) {
            const QString digits = text.mid(1);
            // Digits are read in pairs from the left, and a missing or unreadable pair becomes 0.
            // "#4142" gives 0x41420000, the inverse of FixedValueHex.
            for (int32_t i = 0; i < 4; ++i) {
                bool ok = false;
                const uint32_t b = digits.mid(2 * i, 2).toUInt(&ok, 16);
                v |= (ok ? b : 0) << (24 - 8 * i);
            }
            return v;
        }
        // Takes the low byte of the first four characters, the first into the top byte. Further
        // characters are ignored, and held stays 0.
        for (int32_t i = 0; i < 4 && i < text.size(); ++i)
            v |= uint32_t(text.at(i).unicode() & 0xFF) << (24 - 8 * i);
        return v;
    }
    default:
        return 0;
    }
}

} // namespace TrDataSens

// ---- the model ----

TTrDataSensModel::TTrDataSensModel(TZRF8Element *Prvek, TZRF8TxRec *TxRec) : prvek_(Prvek)
{
    if (Prvek) {
        firmware_ = Prvek->FWVer;
        // The first DATA object among indices 0 to 7 is the target. The range matches byte 7 of
        // the record, which has one bit for each object index.
        for (int32_t i = 0; i < 8 && !dataObject_; ++i) {
            TZRF8Object *o = Prvek->ObjectOfIndex(i);
            if (o && TrDataObjTypeOf(*o) == TrDataObjType::Data)
                dataObject_ = o;
        }
        TZRF8CfgRecList::DeCodeCfgMem(chain_, Prvek, 0);
        // The notes live on the DATA object, so without one the records are only numbered.
        if (dataObject_)
            TrDataLoadNotes(chain_, *dataObject_);
        else
            TrDataRenumber(chain_);
    }
    const TTrDataLimits limits = TrDataReadLimits(chain_);
    // A missing header record reads 255, so the limits are capped at what the model can address.
    // The variable limit has to fit the index bits of the value byte.
    msgLimit_ = std::min<int32_t>(limits.MaxTxMsg, MaxMsgNumber);
    varLimit_ = std::min<int32_t>(limits.MaxVar, MaxVarIndex);
    // A new link keeps the fields' defaults. No table row is looked up here; that happens once
    // SelectAction or SensInputChanged is called.
    if (!TxRec)
        return;
    const auto b = [TxRec](int32_t i) { return TxRec->GetRecData(i, 0xFF) & 0xFF; };
    Flags = TLinkRecordEdit::Load(*TxRec);
    recId_ = TxRec->GetID();
    targetChecked_ = dataObject_ && ((b(7) >> dataObject_->Index) & 1);
    const int32_t fnc = b(8);
    if (hasRepeatBytes(fnc)) {
        repeatCnt_ = b(11);
        repeatTimer_ = b(12);
    }
    delay_ = b(10);
    // Byte 13 is a second message for these four codes alone. For others it belongs to the fixed
    // value or the size, so it must not leak into msgIdOff_.
    int32_t off = (fnc == 0x81 || fnc == 0x82 || fnc == 0x8C || fnc == 0x8D) ? b(13) : 0;
    if (fnc == 0x83) {
        valSize_ = b(13);
        valSel_ = b(14);
    }
    // Two flags travel in bit 7 of the message bytes: value 1 from byte 9 and value 2 from byte
    // 13. For 0x8C with bytes 0x85 and 0x06 the messages are 5 and 6 and the flags are 1. Other
    // codes start with both flags set, so switching to an action that uses them begins at 3.
    shortMsgUse_ = (fnc == 0x8C || fnc == 0x8D) ? 0 : 3;
    int32_t on = b(9);
    shortMsgUse_ |= (on & 0x80) ? 1 : 0;
    shortMsgUse_ |= (off & 0x80) ? 2 : 0;
    msgIdOn_ = on & 0x7F;
    msgIdOff_ = off & 0x7F;
    // The wide value takes bytes 11 to 14, most significant first. The 16-bit actions use 13 and
    // 14 alone, because 11 and 12 hold their repeat settings.
    if (fnc >= 0x88 && fnc <= 0x8B)
        fixVal32_ = uint32_t(b(11)) << 24 | uint32_t(b(12)) << 16 | uint32_t(b(13)) << 8 | uint32_t(b(14));
    else if (fnc >= 0x84 && fnc <= 0x87)
        fixVal32_ = uint32_t(b(13)) << 8 | uint32_t(b(14));
    valueByte_ = uint8_t(b(15));
    // A code that is not in the table leaves position_ at its default, while the other fields
    // still keep what was read.
    if (const TSensSet *row = FindSensSetByFnc(ActionTable(), fnc))
        position_ = row->Index;
    UpdateActions();
}

QString TTrDataSensModel::Lng(const char *path) const
{
    return LngText(prvek_ ? prvek_->lngSoubor : nullptr, QLatin1String(path));
}

std::vector<TSensSetChoice> TTrDataSensModel::Choices() const
{
    std::vector<TSensSetChoice> out;
    for (int32_t pos = 0; pos < ActionCount; ++pos) {
        const TSensSet *row = FindSensSetByIndex(ActionTable(), pos);
        if (!row)
            break;
        // The code as two upper-case hex digits completes the path of the caption: 0x8C reads
        // ObjData/Control/Action/A8C.
        const QString code = QStringLiteral("%1").arg(row->FNC, 2, 16, QLatin1Char('0')).toUpper();
        out.push_back({QStringLiteral("      ") + LngText(prvek_ ? prvek_->lngSoubor : nullptr,
                                                          QStringLiteral("ObjData/Control/Action/A") + code),
                       pos, row->IconIndex});
    }
    return out;
}

bool TTrDataSensModel::ChoiceEnabled(int32_t position) const
{
    return SensSetChoiceEnabled(ActionTable(), position, sensInputType_);
}

void TTrDataSensModel::UpdateActions()
{
    // Finds the row that fits both the position and the sender, or leaves cur_ null, which makes
    // IsLinkValid refuse the link. The pointer goes into a static table and so stays valid. Call
    // this after any change of position_ or sensInputType_.
    cur_ = nullptr;
    for (const TSensSet &row : ActionTable())
        if (row.Index == position_ && (row.SITMask & sensInputType_)) {
            cur_ = &row;
            break;
        }
}

void TTrDataSensModel::SelectAction(int32_t position)
{
    // The position is kept even if the sender cannot use it, so a later change of input type can
    // make it resolve. The fixed value and value byte are not converted either: their raw bits are
    // then read in the new action's format.
    position_ = position;
    UpdateActions();
}

void TTrDataSensModel::SensInputChanged(uint32_t inputType, uint32_t btnMask)
{
    // The receiver's own local push button reports as input kind 4.
    if (recId_ == 0x040000)
        inputType = (inputType & ~0xFu) | 0x10u;
    sensInputType_ = inputType;
    sensBtns_ = btnMask;
    UpdateActions();
}

QString TTrDataSensModel::TargetCaption() const
{
    return prvek_ && dataObject_ ? prvek_->Nazev(dataObject_->Index, true) : QString();
}

TFlagBoxState TTrDataSensModel::AckBox() const
{
    return CapabilityBoxState(sensInputType_, SensInput::AckAble, Flags.Ack);
}

TFlagBoxState TTrDataSensModel::SecurityBox() const
{
    return CapabilityBoxState(sensInputType_, SensInput::SecureAble, Flags.Security);
}

// ---- variable ----

QString TTrDataSensModel::VariableText(int32_t m) const
{
    const TZRF8CfgRecord *rec = TrDataRecOfIndex(chain_, TrDataRecType::Variable, m);
    const int32_t type = rec ? TrDataVarTypeOf(*rec) : 0;
    // Parentheses mark an index without a usable record, such as "(7) - ". The record is tested
    // before its type is used, so a missing variable never reaches the name lookup.
    if (!rec || !(TrDataIsNumericType(type) || TrDataIsStringType(type)))
        return QStringLiteral("(") + QString::number(m) + QStringLiteral(") - ") +
               Lng("ObjData/Control/ValueIndexNoDef");
    QString name = TrDataVarName(*rec);
    if (name.isEmpty())
        name = rec->Note;
    return QString::number(m) + QStringLiteral(" - ") + name + QStringLiteral(" (") +
           TrDataVarTypeName(prvek_ ? prvek_->lngSoubor : nullptr, type) + QLatin1Char(')');
}

std::vector<TTrDataListItem> TTrDataSensModel::VariableItems() const
{
    std::vector<TTrDataListItem> items{{Lng("ObjData/Control/ValueIndexNone"), 0}};
    for (int32_t m = 1; m <= varLimit_; ++m)
        items.push_back({VariableText(m), m});
    const int32_t index = VarIndex();
    // An index read from a record can exceed this device's limit. Its extra entry lets the list
    // still show it, instead of the selection having no matching item.
    if (index > varLimit_)
        items.push_back({QStringLiteral("(") + QString::number(index) + QStringLiteral(") - ") +
                             Lng("ObjData/Control/ValueIndexNoDef"),
                         index});
    return items;
}

// 0 stands for no variable, also when the action does not use one; VarType and PrevNextMode rely
// on it to skip the record lookup.
int32_t TTrDataSensModel::VarIndex() const { return VariableUsed() ? DecodeValueByte(valueByte_).Index : 0; }

int32_t TTrDataSensModel::VarType() const
{
    const int32_t index = VarIndex();
    const TZRF8CfgRecord *rec = index > 0 ? TrDataRecOfIndex(chain_, TrDataRecType::Variable, index) : nullptr;
    return rec ? TrDataVarTypeOf(*rec) : 0;
}

uint8_t TTrDataSensModel::Operation() const { return VariableUsed() ? DecodeValueByte(valueByte_).Op : OpSet; }

void TTrDataSensModel::SetVariable(int32_t index)
{
    // A new variable starts with the set operation.
    if (auto b = EncodeValueByte(index, OpSet, false))
        valueByte_ = *b;
}

void TTrDataSensModel::SetOperation(uint8_t op)
{
    const TValueByte v = DecodeValueByte(valueByte_);
    // The index is carried over as an index: the rotate flag of a subtract or add never becomes
    // index bit 5 of a set.
    if (auto b = EncodeValueByte(v.Index, op, v.Rotate && (op & 0x80)))
        valueByte_ = *b;
}

bool TTrDataSensModel::RotateVisible() const
{
    return VariableUsed() && firmware_ >= kRotateFirmware && (Operation() & 0x80);
}

// Both bits are needed: in a set of variable 35 the byte is 0x23, where bit 5 is part of the index
// and not a flag.
bool TTrDataSensModel::RotateChecked() const { return (valueByte_ & 0xA0) == 0xA0; }

void TTrDataSensModel::SetRotate(bool on)
{
    // Without this guard, setting bit 5 on a set operation would turn variable 3 into variable 35.
    if (!RotateVisible())
        return;
    const bool set = on && firmware_ > 0x0101;
    valueByte_ = uint8_t(set ? (valueByte_ | RotateBit) : (valueByte_ & ~RotateBit));
}

// ---- fixed value ----

bool TTrDataSensModel::PrevNextMode() const
{
    const int32_t index = VarIndex();
    const TZRF8CfgRecord *rec = index > 0 ? TrDataRecOfIndex(chain_, TrDataRecType::Variable, index) : nullptr;
    // With an enumeration, a step operation moves through the listed values instead of adding a
    // typed amount. The value field is then hidden and FixedValue supplies a single step, while
    // fixVal32_ keeps what was typed.
    return rec && !TrDataVarEnum(*rec).empty() && (Operation() & 0x80);
}

std::vector<TTrDataListItem> TTrDataSensModel::OperationItems() const
{
    std::vector<TTrDataListItem> items{{Lng("ObjData/Control/NewData"), OpSet},
                                       {Lng("ObjData/Control/InitValue"), OpInit}};
    // Subtract and add carry the index in five bits.
    if (VarIndex() > MaxStepVarIndex)
        return items;
    const bool numeric = TrDataIsNumericType(VarType());
    const bool prevNext = numeric && PrevNextMode();
    items.push_back({Lng(prevNext ? "ObjData/Control/SetPreviousValue" : "ObjData/Control/SubbValue"), OpSub});
    items.push_back({Lng(prevNext ? "ObjData/Control/SetNextValue" : "ObjData/Control/IncValue"), OpAdd});
    return items;
}

bool TTrDataSensModel::OperationEnabled() const
{
    if (!FixedUsed())
        return false;
    // For a variable that is not numeric the choice stays enabled as long as the operation is
    // something other than set, so it can be put back to set; after that it locks. ValueFieldRed
    // marks this same state.
    return TrDataIsNumericType(VarType()) || Operation() != OpSet;
}

bool TTrDataSensModel::ValueFieldRed() const
{
    return FixedUsed() && !TrDataIsNumericType(VarType()) && Operation() != OpSet;
}

bool TTrDataSensModel::ValueFieldVisible() const { return FixedUsed() && !PrevNextMode() && Operation() != OpInit; }

uint32_t TTrDataSensModel::FixedValue() const
{
    if (!FixedUsed())
        return fixVal32_;
    return PrevNextMode() ? FixedValueStep(cur_->FNC, firmware_) : fixVal32_;
}

QString TTrDataSensModel::ValueText() const
{
    return cur_ && FixedUsed() ? FixedValueText(cur_->FNC, FixedValue(), firmware_) : QString();
}

QString TTrDataSensModel::ValueHex() const
{
    return cur_ && FixedUsed() ? FixedValueHex(cur_->FNC, FixedValue()) : QString();
}

void TTrDataSensModel::SetValueText(const QString &text, QString *note)
{
    if (note)
        note->clear();
    if (!cur_ || !FixedUsed())
        return;
    int32_t held = 0;
    // Stored before the note is built, because ValueText renders the new value: typing 40000 for
    // action 0x84 reports it against 32767.
    fixVal32_ = ParseFixedValue(cur_->FNC, text, firmware_, &held);
    if (note && held != 0)
        *note =
            TypedClampedNote(LngText(prvek_ ? prvek_->lngSoubor : nullptr, QStringLiteral("ObjData/Control/SetValue")),
                             text, ValueText(), held < 0);
}

// ---- messages ----

QString TTrDataSensModel::MessageLabelPath(bool second) const
{
    const uint32_t p = Param();
    // The order of these tests sets the priority: on/off wins over short/hold, which wins over
    // hold/after, and the last line serves what remains.
    if (p & (POnOff | POnOffShort))
        return second ? QStringLiteral("ObjData/Control/MsgSendOffIndex")
                      : QStringLiteral("ObjData/Control/MsgSendOnIndex");
    if (p & PShortHold)
        return second ? QStringLiteral("ObjData/Control/MsgSendHoldIndex")
                      : QStringLiteral("ObjData/Control/MsgSendShortIndex");
    if (p & PHoldAfter)
        return second ? QStringLiteral("ObjData/Control/MsgSendAfterHoldIndex")
                      : QStringLiteral("ObjData/Control/MsgSendHoldIndex");
    return second ? QStringLiteral("ObjData/Control/MsgSendOffIndex") : QStringLiteral("ObjData/Control/MsgSendIndex");
}

std::vector<TTrDataListItem> TTrDataSensModel::MessageItems(bool second) const
{
    const pugi::xml_document *doc = prvek_ ? prvek_->lngSoubor : nullptr;
    std::vector<TTrDataListItem> items{{Lng("ObjData/Control/MsgSendIndexNone"), 0}};
    for (int32_t n = 1; n <= msgLimit_; ++n)
        items.push_back({dataObject_
                             ? TrDataTxMsgText(doc, chain_, n)
                             : QString::number(n) + QStringLiteral(" - ") + Lng("ObjData/Control/MsgUnknownIndex"),
                         n});
    if (firmware_ >= kByte9VarsFirmware) {
        // Variable j travels as 128 - j: only where that is above every message number.
        for (int32_t j = 1; j <= varLimit_ && 128 - j > msgLimit_; ++j)
            items.push_back({Lng("ObjData/Config/TxVarNo") + QLatin1Char(' ') + VariableText(j), 128 - j});
    }
    const auto addMissing = [&](int32_t value) {
        const bool known = std::any_of(items.begin(), items.end(), [value](const auto &i) { return i.Value == value; });
        if (!known)
            items.push_back({QStringLiteral("(") + QString::number(value) + QStringLiteral(") - ") +
                                 Lng("ObjData/Control/MsgUnknownIndex"),
                             value});
    };
    // Also done for the second list, so that the first message is present for the search below.
    addMissing(msgIdOn_);
    if (!second)
        return items;
    // Choosing the first message again as the second means stop, so its entry is retitled and
    // moved to just below "none". It is copied before the erase, which invalidates the iterator.
    if ((Param() & PStop) && msgIdOn_ != 0) {
        auto it = std::find_if(items.begin(), items.end(), [this](const auto &i) { return i.Value == msgIdOn_; });
        if (it != items.end() && it - items.begin() > 1) {
            TTrDataListItem stop = *it;
            stop.Text = Lng("ObjData/Control/MsgSendIndexStop");
            // Variable indices end at 63, so their codes start at 65. A value up to 64 is
            // therefore a message number and can be shown as one.
            if (msgIdOn_ <= 64)
                stop.Text += QLatin1Char(' ') + QString::number(msgIdOn_);
            items.erase(it);
            items.insert(items.begin() + 1, stop);
        }
    }
    addMissing(msgIdOff_);
    return items;
}

void TTrDataSensModel::SetMessage(bool second, int32_t value)
{
    value &= 0x7F;
    if (second) {
        msgIdOff_ = value;
        return;
    }
    // A second message that stopped the first follows it.
    if ((Param() & PStop) && msgIdOff_ == msgIdOn_)
        msgIdOff_ = value;
    msgIdOn_ = value;
}

bool TTrDataSensModel::MessageChosen() const
{
    // Hidden fields keep their numbers, so a message counts only while its field is visible.
    if (FirstMessageVisible() && msgIdOn_ != 0)
        return true;
    return SecondMessageVisible() && msgIdOff_ != 0;
}

bool TTrDataSensModel::ShortVisible() const { return MessageChosen() && (Param() & PShortUse); }

std::vector<TTrDataListItem> TTrDataSensModel::ShortItems() const
{
    std::vector<TTrDataListItem> items{{Lng("ObjData/Control/MsgSendIndexNone"), 0},
                                       {Lng("ObjData/Control/MsgSendShortOnce"), 3}};
    // Values 1 and 2 arise when a loaded record has just one of the two flags. They are listed so
    // that the selection can show them, but are not offered otherwise.
    if (shortMsgUse_ != 0 && shortMsgUse_ != 3)
        items.push_back({QStringLiteral("(") + QString::number(shortMsgUse_) + QLatin1Char(')'), shortMsgUse_});
    return items;
}

std::vector<TTrDataListItem> TTrDataSensModel::TxParamItems(int32_t param) const
{
    const pugi::xml_document *doc = prvek_ ? prvek_->lngSoubor : nullptr;
    std::vector<TTrDataListItem> items;
    items.reserve(256);
    items.push_back({Lng("ObjData/Control/MsgSendByCfg"), 255});
    for (int32_t v = 0; v <= 254; ++v)
        items.push_back({TrDataTxParamText(doc, param, v, true), v});
    return items;
}

// 255 is the value TxParamItems lists as "by configuration". The stored count is kept, so
// returning to an action with repeats brings it back.
int32_t TTrDataSensModel::RepeatCnt() const { return (Param() & PRepeat) ? repeatCnt_ : 255; }

int32_t TTrDataSensModel::RepeatTimer() const { return (Param() & PRepeat) ? repeatTimer_ : 255; }

// ---- OK ----

bool TTrDataSensModel::IsLinkValid() const
{
    return cur_ && (cur_->SITMask & sensInputType_) && ChoiceEnabled(position_) && targetChecked_ &&
           dataObject_ != nullptr;
}

bool TTrDataSensModel::Apply(TZRF8TxRec &rec) const
{
    // Refuses before anything is written, so a false result leaves the record untouched. It also
    // guarantees that cur_ and dataObject_ are not null below.
    if (!IsLinkValid())
        return false;
    const uint32_t p = cur_->Param;
    TLinkRecordEdit edit = Flags;
    // A flag the sender cannot set is not written.
    edit.Security = Flags.Security && SecurityBox().Enabled;
    edit.Ack = Flags.Ack && AckBox().Enabled;
    edit.Outputs = uint8_t(1u << dataObject_->Index);
    edit.Fnc = cur_->FNC;
    // Indexed by record byte number and zeroed, so bytes 9 to 15 that the action does not use are
    // written as 0 and keep nothing from an earlier action.
    uint8_t b[16] = {};
    b[9] = uint8_t(msgIdOn_ & 0x7F);
    b[10] = uint8_t(delay_);
    if (p & PRepeat) {
        b[11] = uint8_t(repeatCnt_);
        b[12] = uint8_t(repeatTimer_);
    }
    if (p & PTwoMsgs)
        b[13] = uint8_t(msgIdOff_ & 0x7F);
    if (p & PShortUse) {
        // Has to follow the message numbers above, which assign the whole bytes and would clear
        // bit 7.
        if (shortMsgUse_ & 1)
            b[9] |= 0x80;
        if (shortMsgUse_ & 2)
            b[13] |= 0x80;
    }
    if (p & PKeepSize) {
        b[13] = uint8_t(valSize_);
        b[14] = uint8_t(valSel_);
    }
    const TValueByte v = DecodeValueByte(valueByte_);
    if (p & PFixed) {
        const uint32_t value = FixedValue();
        b[13] = uint8_t(value >> 8);
        b[14] = uint8_t(value);
        // The upper half is written only where no repeat settings occupy bytes 11 and 12. For
        // action 0x88, -2 becomes FF FF FF FE in bytes 11 to 14.
        if (!(p & PRepeat)) {
            b[11] = uint8_t(value >> 24);
            b[12] = uint8_t(value >> 16);
        }
        b[15] = valueByte_;
    } else {
        // Without a value the operation is "set": the index alone, all six bits of it.
        b[15] = uint8_t(v.Index & MaxVarIndex);
    }
    ApplyLinkRecordEdit(rec, edit);
    for (int32_t i = 9; i <= 15; ++i)
        rec.SetRecData(i, b[i]);
    return true;
}
