/*
 * Keeps the sender's input type, the chosen choice and the current action-table row in step. A
 * sender report or a click stores its value and then runs the same enabling pass, which rebuilds
 * the enabled flags, may move the current row and ends in the kind's Refresh. Apply relies on that
 * state and leaves the record alone unless IsLinkValid holds.
 */
#include "devices/dimmers/LevelSensModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/TimeQuantize.h"
#include "model/Element.h"
#include "model/LinkRecord.h"

#include <algorithm>

void TLevelSensModel::SelectByFnc(int32_t fnc)
{
    const auto &t = ActionTable();
    cur_ = -1;
    selected_ = -1;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].FNC == fnc) {
            cur_ = int32_t(i);
            break;
        }
    // A row whose Index lies outside the choices still becomes current, but nothing is selected,
    // so IsLinkValid stays false.
    if (cur_ >= 0) {
        const int32_t item = t[size_t(cur_)].Index;
        if (item >= 0 && item < ItemCount())
            selected_ = item;
    }
}

QString TLevelSensModel::Text(const QString &path) const { return LngText(prvek_ ? prvek_->lngSoubor : nullptr, path); }

void TLevelSensModel::SensInputChanged(uint32_t inputType, uint32_t btnMask)
{
    sensInputType_ = inputType;
    sensBtns_ = btnMask;
    UpdateActions();
}

void TLevelSensModel::ActionGroupClick(int32_t item)
{
    if (item >= 0)
        selected_ = item;
    UpdateActions();
}

void TLevelSensModel::UpdateActions()
{
    const auto &t = ActionTable();
    const size_t count = size_t(ItemCount());
    enabled_.assign(count, false);
    for (size_t item = 0; item < count; ++item) {
        for (size_t r = 0; r < t.size(); ++r) {
            if (t[r].Index != int32_t(item) || (t[r].SITMask & sensInputType_) == 0)
                continue;
            enabled_[item] = true;
            // With two rows for one choice, masks 1 and 2, an input type of 2 skips the first and
            // makes the second current.
            if (int32_t(item) == selected_)
                cur_ = int32_t(r);
            break;
        }
    }
    Refresh();
}

bool TLevelSensModel::ItemEnabled(int32_t item) const
{
    return item >= 0 && item < int32_t(enabled_.size()) && enabled_[size_t(item)];
}

uint32_t TLevelSensModel::P() const
{
    const TSensSet *row = CurSensSet();
    return row ? row->Param : 0;
}

bool TLevelSensModel::IsLinkValid(bool outputTicked) const
{
    const TSensSet *row = CurSensSet();
    return row && (row->SITMask & sensInputType_) != 0 && ItemEnabled(selected_) && (outputTicked || !NeedsOutput());
}

bool TLevelSensModel::Apply(TZRF8TxRec &rec, const TLinkRecordEdit &frame) const
{
    const TSensSet *row = CurSensSet();
    if (!row || !IsLinkValid(frame.Outputs != 0))
        return false;
    TLinkRecordEdit edit = frame;
    edit.Fnc = row->FNC;
    const std::array<uint8_t, 7> b = ParamBytes();
    for (int32_t i = 0; i < 7; ++i)
        rec.SetRecData(9 + i, b[size_t(i)]);
    ApplyLinkRecordEdit(rec, edit);
    return true;
}

QString TLevelSensModel::TenthsText(uint32_t tenths) { return SecondsToTimeStr(1, false, double(tenths) / 10.0); }

std::optional<uint64_t> TLevelSensModel::ParseTenths(const QString &text)
{
    const std::optional<double> s = EditTimeToSeconds(text);
    if (!s)
        return std::nullopt;
    return QuantizeSeconds(*s, TTimeQuant::RoundHalfEven, 10.0);
}

uint32_t TLevelSensModel::StepTenths(uint32_t value, bool up, uint32_t lo, uint32_t hi)
{
    // The cap keeps the cast from turning negative; a step below zero is raised to 0 before
    // widening, or it would wrap and clamp to hi.
    int32_t v = int32_t(std::min<uint32_t>(value, 0x7FFFFFFF));
    TimeValueStep(v, 10, up);
    return Clamp(uint64_t(std::max<int32_t>(v, 0)), lo, hi);
}

uint32_t TLevelSensModel::Clamp(uint64_t value, uint32_t lo, uint32_t hi)
{
    // Clamping in 64 bits before narrowing makes an oversized typed time end at hi instead of
    // wrapping.
    return uint32_t(std::clamp<uint64_t>(value, lo, hi));
}
