/*
 * Supplies the decisions behind windows that edit link records. Table lookups turn TSensSet rows
 * and the input type's bits into choices and box states. Typed times pass through seconds into
 * device units and back to text. A record is unpacked into TLinkRecordEdit by Load and packed
 * again by ApplyLinkRecordEdit, while the big-endian helpers handle numbers that span several
 * record bytes.
 */
#include "devconfig/LinkWindow.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"

#include <QStringList>
#include <cmath>

const TSensSet *FindSensSetByFnc(const std::vector<TSensSet> &table, int32_t fnc)
{
    // The first matching row wins, and callers must expect null when there is none.
    for (const TSensSet &s : table)
        if (s.FNC == fnc)
            return &s;
    return nullptr;
}

const TSensSet *FindSensSetByIndex(const std::vector<TSensSet> &table, int32_t index)
{
    for (const TSensSet &s : table)
        if (s.Index == index)
            return &s;
    return nullptr;
}

bool SensSetChoiceEnabled(const std::vector<TSensSet> &table, int32_t index, uint32_t inputType)
{
    // Rows sharing an index count together: one whose mask meets the input type is enough, even if
    // it is not the row FindSensSetByIndex returns.
    for (const TSensSet &s : table)
        if (s.Index == index && (s.SITMask & inputType) != 0)
            return true;
    return false;
}

QString SensSetCaption(const QString &pathPrefix, int32_t fnc)
{
    // The text key uses the low byte as two upper-case hex digits, so function 10 ends in TxFnc0A.
    const QString code = QStringLiteral("%1").arg(uint32_t(fnc) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("    ") + LngText(pathPrefix + QStringLiteral("TxFnc") + code);
}

std::vector<TSensSetChoice> SensSetChoicesAppend(const std::vector<TSensSet> &table, const QString &pathPrefix)
{
    std::vector<TSensSetChoice> choices;
    for (int32_t pos = 0; pos <= 16; ++pos) {
        const TSensSet *row = FindSensSetByIndex(table, pos);
        // The list ends at the first missing index; rows behind a gap are not offered.
        if (!row)
            break;
        choices.push_back({SensSetCaption(pathPrefix, row->FNC), pos, row->IconIndex});
    }
    return choices;
}

std::vector<TSensSetChoice> SensSetChoicesOverwrite(const std::vector<TSensSet> &table, int32_t count,
                                                    const QString &pathPrefix)
{
    std::vector<TSensSetChoice> choices;
    // Placeholders come first so that an entry's position equals its index even where the table
    // has gaps.
    for (int32_t pos = 0; pos < count; ++pos)
        choices.push_back({QStringLiteral("-"), pos, -1});
    for (const TSensSet &row : table) {
        // Rows without a positive function or outside the count leave the placeholder standing. Of
        // several rows with one index the last wins.
        if (row.FNC <= 0 || row.Index < 0 || row.Index >= count)
            continue;
        choices[size_t(row.Index)] = {SensSetCaption(pathPrefix, row.FNC), row.Index, row.IconIndex};
    }
    return choices;
}

TFlagBoxState CapabilityBoxState(uint32_t inputType, uint32_t capabilityBit, bool checked)
{
    if (inputType & capabilityBit)
        return {true, true};
    // A flag that is already set gets its own answer although the input type lacks the capability,
    // so it is not treated like an absent one.
    if (checked)
        return {true, false};
    return {false, false};
}

std::optional<double> EditTimeToSeconds(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    double seconds = 0;
    for (const QString &part : parts) {
        double v = 0;
        // A part is a plain decimal number: no sign, no exponent, no blanks inside.
        const QString p = part.trimmed();
        // Rejects empty text as well as a doubled or trailing colon.
        if (p.isEmpty())
            return std::nullopt;
        for (QChar c : p)
            if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(','))
                return std::nullopt;
        if (!TextToFloat(p, v) || !std::isfinite(v) || v < 0)
            return std::nullopt;
        // Each further part multiplies what came before by 60: "1:02:03" gives 1, 62, then 3723
        // seconds. A lone number is seconds, and parts above 59 are accepted.
        seconds = seconds * 60.0 + v;
    }
    return seconds;
}

bool TLinkTime::Parse(const QString &text, double *typedUnits)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    // Text that does not parse leaves both the stored value and typedUnits untouched.
    if (!s)
        return false;
    const uint64_t units = QuantizeSeconds(*s, quant_, unitsPerSecond_);
    Set(units);
    if (typedUnits)
        *typedUnits = *s < 0 ? -1.0 : double(units);
    return true;
}

QString TLinkTime::Text() const { return SecondsToTimeStr(1, false, double(value_) / unitsPerSecond_); }

TActionImagesModel::TActionImagesModel(int32_t legendMask)
{
    // A zero mask enables all five legend entries when debugging functions are on; 31 is bits 0-4.
    legendEnabled_ = legendMask == 0 && IsDbgFcnEnabled() ? 31 : legendMask;
    // -1 marks an item without an action, which UpdateItem skips.
    tags_.fill(-1);
}

int32_t TActionImagesModel::SetAction(int32_t item, int32_t kind)
{
    if (item < 0 || item >= MaxItems)
        return -1;
    if (kind < 0)
        return kind;
    // 128 is a multiple of 8, so tag % 8 still yields kinds 0 to 7, yet the tag differs from every
    // value UpdateItem stores. The first update therefore always reports a change: kind 2 goes
    // from 130 to 2, or to 10 when disabled.
    tags_[size_t(item)] = kind + 128;
    return kind;
}

bool TActionImagesModel::UpdateItem(int32_t item, bool enabled)
{
    if (item < 0 || item >= MaxItems || tags_[size_t(item)] < 0)
        return false;
    const int32_t tag = tags_[size_t(item)];
    const int32_t wanted = tag % 8 + (enabled ? 0 : 8);
    if (wanted == tag)
        return false;
    tags_[size_t(item)] = wanted;
    return true;
}

uint32_t TActionImagesModel::LegendMask(int32_t i)
{
    static constexpr uint32_t masks[5] = {0x11, 0x22, 0x44, 0x300, 0xC00};
    return i >= 0 && i < 5 ? masks[i] : 0;
}

int32_t TActionImagesModel::LegendEntry(int32_t i, uint32_t inputType)
{
    // The offset of 8 selects the disabled variant, as in UpdateItem.
    return (inputType & LegendMask(i)) != 0 ? i : i + 8;
}

QString TActionImagesModel::HintPath(int32_t kind)
{
    static const char *const paths[5] = {"Control/Action/ActionOneBtnHint", "Control/Action/ActionTwoBtnHint",
                                         "Control/Action/ActionThreeBtnHint", "Control/Action/ActionPercentHint",
                                         "Control/Action/ActionAnalogHint"};
    return kind >= 0 && kind < 5 ? QString::fromLatin1(paths[kind]) : QString();
}

TLinkRecordEdit TLinkRecordEdit::Load(const TZRF8TxRec &rec)
{
    TLinkRecordEdit e;
    const int32_t b3 = rec.GetRecData(3, 0xFF);
    e.Enabled = b3 & LinkFlag::Enabled;
    e.Locked = b3 & LinkFlag::Locked;
    e.Security = b3 & LinkFlag::Security;
    e.Ack = b3 & LinkFlag::Ack;
    e.Outputs = uint8_t(rec.GetRecData(7, 0xFF));
    e.Fnc = rec.GetRecData(8, 0xFF);
    return e;
}

void ApplyLinkRecordEdit(TZRF8TxRec &rec, const TLinkRecordEdit &edit)
{
    // Only the low four bits are taken from the record, so a flag cleared in the edit does not
    // linger from the old upper half.
    int32_t b3 = rec.GetRecData(3, 0xFF) & 0x0F;
    b3 |= edit.Enabled ? LinkFlag::Enabled : 0;
    b3 |= edit.Locked ? LinkFlag::Locked : 0;
    b3 |= edit.Security ? LinkFlag::Security : 0;
    b3 |= edit.Ack ? LinkFlag::Ack : 0;
    rec.SetRecData(3, b3);
    rec.SetRecData(7, edit.Outputs);
    rec.SetRecData(8, edit.Fnc & 0xFF);
    // The record is marked as edited even when the bytes written equal the old ones.
    rec.State = TXREC_EDIT;
}

uint32_t RecBigEndian(const TZRF8TxRec &rec, int32_t first, int32_t count)
{
    uint32_t v = 0;
    // Bytes 01 02 03 give 0x010203. With more than four bytes the first ones are shifted out.
    for (int32_t i = 0; i < count; ++i)
        v = (v << 8) | uint32_t(rec.GetRecData(first + i, 0xFF) & 0xFF);
    return v;
}

void SetRecBigEndian(TZRF8TxRec &rec, int32_t first, int32_t count, uint32_t value)
{
    // Fills from the last byte backwards and drops what does not fit: 0x012345 in two bytes is
    // stored as 23 45.
    for (int32_t i = count - 1; i >= 0; --i) {
        rec.SetRecData(first + i, int32_t(value & 0xFF));
        value >>= 8;
    }
}
