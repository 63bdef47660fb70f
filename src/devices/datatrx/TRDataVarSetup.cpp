/*
 * Edits one variable record through working copies. The constructor reads the record into the
 * fields, the editing methods change only those fields, and Apply builds a variable from them and
 * writes it back. EnumMode decides whether minimum and maximum or the list of values count, and
 * StoredValueCount, NameRoom and Apply follow that split. Methods that add, remove or overwrite
 * list entries finish with NormaliseEnum, because the index arithmetic elsewhere relies on a
 * non-empty list and a valid selection.
 */
#include "devices/datatrx/TRDataVarSetup.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"

#include <algorithm>

namespace {

// Turns a value group into the first of its limit kinds. The step of ten leaves room for Preset's
// button number: minimum (2) with button 3 asks for 20 + 3 = 23, which cannot meet maximum,
// starting at 30.
int32_t KindOf(int32_t group) { return group * 10; }

} // namespace

std::vector<TTrDataTxItem> TrDataMsgIdItems(const pugi::xml_document *doc, const TZRF8CfgRecList &records,
                                            const TTrDataLimits &limits)
{
    std::vector<TTrDataTxItem> items;
    items.emplace_back(LngText(doc, QStringLiteral("ObjData/Variables/EnumSelectValue")), -1);
    items.emplace_back(QStringLiteral("0 - ") + LngText(doc, QStringLiteral("ObjData/Control/MsgSendIndexNone")), 0);
    // Message n lands at position n + 1, behind the two fixed entries. With MaxTxMsg at 32,
    // entries 1 to 32 carry message texts and 33 to 255 bare numbers.
    for (int32_t n = 1; n <= 255; ++n)
        items.emplace_back(n <= limits.MaxTxMsg ? TrDataTxMsgText(doc, records, n) : QString::number(n), n);
    return items;
}

// rec is kept by reference and doc as a pointer, so both must outlive the model.
TTrDataVarSetupModel::TTrDataVarSetupModel(TZRF8CfgRecord &rec, int32_t maxVarLen, int32_t deviceFw,
                                           const pugi::xml_document *doc)
    : rec_(rec), maxVarLen_(maxVarLen), deviceFw_(deviceFw), doc_(doc)
{
    const TTrDataVariable v = TrDataReadVariable(rec);
    openedType_ = type_ = v.Type;
    InitValue = v.Initial;
    MinValue = v.Minimum;
    MaxValue = v.Maximum;
    Name = v.Name;
    Enum = v.Enum;
    // Taken before NormaliseEnum appends its placeholder; afterwards even a record without an
    // enumeration would have a non-empty list.
    EnumChecked = !Enum.empty();
    Selected = 0;
    NormaliseEnum();
}

int32_t TTrDataVarSetupModel::RecIndex() const { return rec_.Index; }

QString TTrDataVarSetupModel::Caption() const
{
    return LngText(doc_, QStringLiteral("ObjData/Variables/VarEditConfigTitle"))
        .replace(QLatin1Char('%'), QString::number(rec_.Index));
}

void TTrDataVarSetupModel::ChooseType(int32_t type)
{
    type_ = type;
    InitValue = TrDataVarLimit(type, TrDataLimitKind::Initial);
    MinValue = TrDataVarLimit(type, TrDataLimitKind::Minimum);
    MaxValue = TrDataVarLimit(type, TrDataLimitKind::Maximum);
    NormaliseEnum();
}

bool TTrDataVarSetupModel::Numeric() const { return TrDataIsNumericType(type_); }

std::vector<TTrDataTxItem> TTrDataVarSetupModel::StringLengthItems() const
{
    std::vector<TTrDataTxItem> items;
    for (int32_t n = 2; n <= TrDataVarType::StringMax; ++n) {
        QString text = LngText(doc_, QStringLiteral("ObjData/Variables/VarType%1").arg(n));
        if (text.isEmpty() || text == QLatin1String("???"))
            text = LngText(doc_, QStringLiteral("ObjData/Variables/VarTypeStringN"))
                       .replace(QLatin1Char('%'), QString::number(n));
        if (!text.isEmpty() && n <= maxVarLen_)
            items.emplace_back(text, n);
    }
    return items;
}

// The firmware comparison is strict: 0x0101 itself hides the enumeration, 0x0102 shows it.
bool TTrDataVarSetupModel::EnumVisible() const { return Numeric() && deviceFw_ > EnumFirmware; }

// ---- value groups ----

uint32_t TTrDataVarSetupModel::Value(int32_t group) const
{
    switch (group) {
    case GroupInit:
        return InitValue;
    case GroupMin:
        return MinValue;
    case GroupMax:
        return MaxValue;
    default:
        return Selected >= 0 && Selected < int32_t(Enum.size()) ? Enum[size_t(Selected)] : Placeholder;
    }
}

void TTrDataVarSetupModel::SetValue(int32_t group, uint32_t value)
{
    switch (group) {
    case GroupInit:
        InitValue = value;
        break;
    case GroupMin:
        MinValue = value;
        break;
    case GroupMax:
        MaxValue = value;
        break;
    default:
        if (Selected >= 0 && Selected < int32_t(Enum.size()))
            Enum[size_t(Selected)] = value;
        // Filling the trailing placeholder leaves the list without one, so a new one is added
        // behind it while Selected stays on the value just written.
        NormaliseEnum();
        break;
    }
}

QString TTrDataVarSetupModel::ValueText(int32_t group) const { return TrDataValue32ToText(Value(group), type_, false); }

QString TTrDataVarSetupModel::ValueHint(int32_t group) const
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(Value(group), 8, 16, QLatin1Char('0')).toUpper();
}

bool TTrDataVarSetupModel::InRange(int32_t group) const
{
    if (group == GroupInit)
        return TrDataValueInRange(type_, InitValue, MinValue, false, MaxValue);
    // The initial value is not passed here: 0 takes its place, so changing it cannot alter the
    // result for minimum or maximum.
    return TrDataValueInRange(type_, 0, MinValue, true, MaxValue);
}

TTrDataVarSetupModel::TPreset TTrDataVarSetupModel::Preset(int32_t group, int32_t i) const
{
    TPreset p;
    if (!Numeric() || group < GroupInit || group > GroupMax || i < 0 || i > 4)
        return p;
    p.Value = TrDataVarLimit(type_, KindOf(group) + i);
    p.Text = TrDataValue32ToText(p.Value, type_, false);
    p.Visible = !p.Text.isEmpty();
    p.Enabled = p.Value != Value(group);
    return p;
}

void TTrDataVarSetupModel::TakeValueText(int32_t group, const QString &text)
{
    uint32_t v = 0;
    if (!TrDataTextToValue(v, type_, text, KindOf(group)))
        return;
    SetValue(group, v);
}

// ---- enumeration list ----

void TTrDataVarSetupModel::NormaliseEnum()
{
    // From 31 entries on no placeholder is added: 32 are cut to 31, and 31 stay as they are. Below
    // that a list ending in a value gets one, so 30 values become 31 entries, while a list already
    // ending in a placeholder is left alone.
    if (Enum.size() > size_t(MaxEnumValues - 1)) {
        if (Enum.size() > size_t(MaxEnumValues))
            Enum.resize(size_t(MaxEnumValues));
    } else if (Enum.empty() || Enum.back() != Placeholder) {
        Enum.push_back(Placeholder);
    }
    if (Selected < 0 || Selected >= int32_t(Enum.size()))
        Selected = 0;
}

bool TTrDataVarSetupModel::IsPlaceholder(int32_t i) const
{
    // An index outside the list counts as a placeholder, so a false result also tells callers that
    // Enum may be indexed with i.
    return i < 0 || i >= int32_t(Enum.size()) || Enum[size_t(i)] == Placeholder;
}

QString TTrDataVarSetupModel::EntryText(int32_t i) const
{
    if (i < 0 || i >= int32_t(Enum.size()))
        return QString();
    if (IsPlaceholder(i))
        return LngText(doc_, i + 1 == int32_t(Enum.size()) ? QStringLiteral("Buttons/Insert")
                                                           : QStringLiteral("ObjData/Variables/EnumSelectValue"));
    uint32_t v = Enum[size_t(i)];
    if (type_ == TrDataVarType::MsgId && v > 255)
        v &= 0xFF;
    QString text = TrDataValue32ToText(v, type_, false);
    // Tested before the message lookup, so the initial value keeps its converted text plus the
    // mark instead of the message's text.
    if (v == InitValue)
        return text + QLatin1Char(' ') + LngText(doc_, QStringLiteral("ObjData/Variables/EnumIsInit"));
    if (type_ == TrDataVarType::MsgId)
        for (size_t k = 1; k < MsgIdItems.size(); ++k)
            if (MsgIdItems[k].second == int32_t(v))
                return MsgIdItems[k].first;
    return text;
}

// 7 entries give 0 + 1 = 1 column, 8 give 2, and 31 would give 4 but stop at 3.
int32_t TTrDataVarSetupModel::EnumColumns() const { return std::min(3, int32_t(Enum.size()) / 8 + 1); }

QString TTrDataVarSetupModel::SelectedValueText() const
{
    return IsPlaceholder(Selected) ? QString() : TrDataValue32ToText(Enum[size_t(Selected)], type_, false);
}

int32_t TTrDataVarSetupModel::SelectedListValue() const
{
    return IsPlaceholder(Selected) ? -1 : int32_t(Enum[size_t(Selected)] & 0xFF);
}

bool TTrDataVarSetupModel::CanMoveUp() const { return Selected > 0 && !IsPlaceholder(Selected); }

bool TTrDataVarSetupModel::CanMoveDown() const
{
    // The entry below must be a value as well, otherwise the swap could lift the trailing
    // placeholder from the end of the list.
    return Selected + 1 < int32_t(Enum.size()) && !IsPlaceholder(Selected) && !IsPlaceholder(Selected + 1);
}

bool TTrDataVarSetupModel::CanDelete() const { return Selected >= 0 && Selected + 1 < int32_t(Enum.size()); }

bool TTrDataVarSetupModel::CanInsert() const
{
    return Selected >= 0 && Selected < int32_t(Enum.size()) && !IsPlaceholder(Selected);
}

void TTrDataVarSetupModel::MoveUp()
{
    if (!CanMoveUp())
        return;
    std::swap(Enum[size_t(Selected)], Enum[size_t(Selected - 1)]);
    --Selected;
}

void TTrDataVarSetupModel::MoveDown()
{
    if (!CanMoveDown())
        return;
    std::swap(Enum[size_t(Selected)], Enum[size_t(Selected + 1)]);
    ++Selected;
}

void TTrDataVarSetupModel::Delete()
{
    if (Selected < 0 || Selected >= int32_t(Enum.size()))
        return;
    if (IsPlaceholder(Selected) && Selected + 1 == int32_t(Enum.size()))
        return;
    Enum.erase(Enum.begin() + Selected);
    NormaliseEnum();
    if (Selected >= int32_t(Enum.size()))
        Selected = int32_t(Enum.size()) - 1;
}

void TTrDataVarSetupModel::Insert()
{
    if (Selected < 0 || Selected >= int32_t(Enum.size()))
        return;
    Enum.insert(Enum.begin() + Selected, Placeholder);
    NormaliseEnum();
}

void TTrDataVarSetupModel::SetAsInit()
{
    if (CanSetInit())
        InitValue = Enum[size_t(Selected)];
}

void TTrDataVarSetupModel::DoubleClick(int32_t i)
{
    if (i < 0 || i >= int32_t(Enum.size()))
        return;
    Selected = i;
    if (!IsPlaceholder(i)) {
        InitValue = Enum[size_t(i)];
        return;
    }
    if (i + 1 != int32_t(Enum.size()))
        return;
    // The value after the nearest value before the placeholder; 0 in an empty list.
    uint32_t next = 0;
    for (int32_t k = i - 1; k >= 0; --k)
        if (!IsPlaceholder(k)) {
            next = Enum[size_t(k)] + 1;
            break;
        }
    Enum.insert(Enum.begin() + i, next);
    NormaliseEnum();
    // Selects the trailing placeholder again, ready for the next value. At i = 30 the insertion
    // makes 32 entries, the cut to 31 drops the placeholder, and min keeps the selection at 30,
    // the new value.
    Selected = std::min<int32_t>(i + 1, int32_t(Enum.size()) - 1);
}

void TTrDataVarSetupModel::ChooseListValue(int32_t value)
{
    if (value < 0 || Selected < 0 || Selected >= int32_t(Enum.size()))
        return;
    // Remembered before the entry is overwritten, since afterwards it no longer looks like a
    // placeholder. The selection then moves to the new trailing placeholder, so picks in a row
    // append values; once 31 values fill the list it stays on the last.
    const bool trailing = IsPlaceholder(Selected) && Selected + 1 == int32_t(Enum.size());
    Enum[size_t(Selected)] = uint32_t(value);
    NormaliseEnum();
    if (trailing && IsPlaceholder(int32_t(Enum.size()) - 1))
        Selected = int32_t(Enum.size()) - 1;
}

std::vector<uint32_t> TTrDataVarSetupModel::EnumValues() const
{
    std::vector<uint32_t> values;
    for (uint32_t v : Enum)
        if (v != Placeholder)
            values.push_back(v);
    return values;
}

// ---- OK ----

int32_t TTrDataVarSetupModel::StoredValueCount() const
{
    if (!Numeric())
        return 0;
    int32_t n = InitValue != TrDataVarLimit(type_, TrDataLimitKind::Initial);
    if (!EnumMode()) {
        n += MinValue != TrDataVarLimit(type_, TrDataLimitKind::Minimum);
        n += MaxValue != TrDataVarLimit(type_, TrDataLimitKind::Maximum);
    }
    return n;
}

int32_t TTrDataVarSetupModel::NameRoom() const
{
    // For a numeric type other than MSGID with a changed initial value and three enumeration
    // values, this is 2 + 4 = 6 and the list takes 1 + 3 * 4 = 13, so the name gets
    // TrDataMaxRecordData - 19.
    const int32_t header = 2 + 4 * StoredValueCount();
    int32_t values = 0;
    if (EnumMode()) {
        const int32_t k = int32_t(EnumValues().size());
        if (k > 0)
            values = 1 + k * (type_ == TrDataVarType::MsgId ? 1 : 4);
    }
    return std::max(0, TrDataMaxRecordData - header - values);
}

void TTrDataVarSetupModel::Apply()
{
    TTrDataVariable v;
    v.Type = type_;
    v.Initial = InitValue;
    v.Minimum = MinValue;
    v.Maximum = MaxValue;
    // Outside enumeration mode v.Enum stays empty, so a list left in the editor with EnumChecked
    // off is not written.
    if (EnumMode()) {
        v.Enum = EnumValues();
        // An enumeration stores neither minimum nor maximum, even while it has no value yet.
        v.Minimum = TrDataVarLimit(type_, TrDataLimitKind::Minimum);
        v.Maximum = TrDataVarLimit(type_, TrDataLimitKind::Maximum);
    }
    v.Name = Name;
    TrDataWriteVariable(rec_, v);
}
