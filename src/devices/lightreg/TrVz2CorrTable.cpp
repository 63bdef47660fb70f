/*
 * Shows, edits and fills an eleven-entry light-correction record through the setup model, and
 * holds the choices that feed a formula fill. TTrVz2CorrTable keeps no copy of the data: its
 * methods look the record up afresh, and Layout decides which entry a grid row stands for, so
 * display and editing agree. Writing goes through SetEntry, which marks the record itself, and the
 * table then sets ChangeCfgRec on the model. TTrVz2CorrGen does not touch the record; its GenType
 * and NewValue have the form that Generate takes as mode and value text.
 */
#include "devices/lightreg/TrVz2CorrTable.h"

#include "base/Codings.h"
#include "devconfig/CfgRecord.h"

#include <cmath>

namespace TrVz2Corr {

const TCorrPairs &BuiltInPairs()
{
    static const TCorrPairs pairs{{
        {0x0000, 0x0000},
        {0x8DC2, 0xA366},
        {0x927A, 0xA766},
        {0x948F, 0xA968},
        {0x9DAE, 0xB0D5},
        {0xA48A, 0xB868},
        {0xABD4, 0xBF7F},
        {0xB30B, 0xC656},
        {0xB9F9, 0xCCC0},
        {0xC004, 0xD227},
        {0xC4A5, 0xD804},
    }};
    return pairs;
}

namespace {
// A signed correction as one value and one zero: a positive one on the reference side, a
// negative one (by magnitude) in the device.
TCorrPair Signed(double v) { return v > 0 ? TCorrPair{0, DoubleToFloat16(v)} : TCorrPair{DoubleToFloat16(-v), 0}; }

// The logarithmic dimming curve: 0.1 % at level 1, 100 % at level 254.
double LogCurvePercent(double level) { return std::pow(10.0, (level - 1.0) / (253.0 / 3.0) - 1.0); }
} // namespace

// Builds the whole set before anything is stored, so an unknown mode leaves the record untouched.
// The built-in mode can fill both sides of a pair; the other modes put the correction on one side
// only.
std::optional<TCorrPairs> FormulaPairs(int32_t mode, double p)
{
    TCorrPairs out{};
    for (int32_t e = 0; e < EntryCount; ++e) {
        switch (mode) {
        case CorrGenLinear:
            // p belongs to entry 10, so each entry adds a tenth of it: p = 400 gives 200 at entry
            // 5, stored as device 0 and reference 200.
            out[size_t(e)] = Signed(p * e / 10.0);
            break;
        case CorrGenLog:
        case CorrGenLog55: {
            // Entry 0 keeps its zero pair, because the curve does not reach zero and would leave a
            // small correction at 0 % output.
            if (e == 0)
                break;
            // Both scales end at level 254, where the curve gives 100 % and so the full p. In
            // between they differ: entry 5 is level 127 (about 3.1 %) on the first and level 154
            // (about 6.5 %) on the second.
            const double level = mode == CorrGenLog ? 25.4 * e : 20.0 * e + 54.0;
            const uint16_t code = DoubleToFloat16(LogCurvePercent(level) * std::fabs(p) / 100.0);
            out[size_t(e)] = p > 0 ? TCorrPair{0, code} : TCorrPair{code, 0};
            break;
        }
        case CorrGenDefault:
            out[size_t(e)] = BuiltInPairs()[size_t(e)];
            break;
        case CorrGenParametric: {
            const TCorrPair &b = BuiltInPairs()[size_t(e)];
            // Dividing by the built-in correction at entry 10 makes that entry come out close to
            // p, while the others keep the proportions of the built-in curve.
            out[size_t(e)] = Signed((Float16ToDouble(b.Ref) - Float16ToDouble(b.Dev)) / 411.8 * p);
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<TCorrPair> EntryOf(const TZRF8CfgRecord &rec, int32_t e)
{
    // Testing the last of the four bytes covers the other three: a 40-byte record has entries 0 to
    // 9, since entry 10 needs bytes 40 to 43.
    if (e < 0 || e >= EntryCount || 4 * e + 3 >= int32_t(rec.iData.size()))
        return std::nullopt;
    auto word = [&rec](int32_t i) { return uint16_t(rec.iData[size_t(i)] | (rec.iData[size_t(i + 1)] << 8)); };
    return TCorrPair{word(4 * e), word(4 * e + 2)};
}

bool SetEntry(TZRF8CfgRecord &rec, int32_t e, const TCorrPair &pair)
{
    if (e < 0 || e >= EntryCount || 4 * e + 3 >= int32_t(rec.iData.size()))
        return false;
    // The byte order must match the one EntryOf reads: code 0xA366 is stored as 0x66, then 0xA3.
    rec.SetData(4 * e, pair.Dev & 0xFF);
    rec.SetData(4 * e + 1, pair.Dev >> 8);
    rec.SetData(4 * e + 2, pair.Ref & 0xFF);
    rec.SetData(4 * e + 3, pair.Ref >> 8);
    rec.Change = true;
    return true;
}

bool FillRecord(TZRF8CfgRecord &rec, int32_t mode, const QString &valueText)
{
    if (mode < 1 || mode > MaxGenType)
        return false;
    // The fixed text gets mode 4 past the near-zero test below whatever was typed; FormulaPairs
    // does not use the number in that mode.
    const QString text = mode == CorrGenDefault ? QString::fromLatin1(DefaultCorr100Text) : valueText;
    double p = 0;
    if (!TextToFloat(text, p))
        p = 0;
    if (std::fabs(p) <= 0.001)
        return false;
    const std::optional<TCorrPairs> pairs = FormulaPairs(mode, p);
    if (!pairs)
        return false;
    bool wrote = false;
    // The operator does not short-circuit, so a short record still gets every entry that fits, and
    // one success is enough to report a change.
    for (int32_t e = 0; e < EntryCount; ++e)
        wrote |= SetEntry(rec, e, (*pairs)[size_t(e)]);
    return wrote;
}

} // namespace TrVz2Corr

using namespace TrVz2Corr;

TTrVz2CorrTable::TTrVz2CorrTable(TTrVz2SetupModel &model) : TTrVz2CorrTable(model, model.DaliSensor) {}

TTrVz2CorrTable::TTrVz2CorrTable(TTrVz2SetupModel &model, bool daliWindow) : m_(model), dali_(daliWindow) {}

bool TTrVz2CorrTable::Applies() const { return dali_ ? m_.Regli2Used : m_.UsesRegli2Config(false); }

// May be null when the list has no such record, so callers test the result before using it.
TZRF8CfgRecord *TTrVz2CorrTable::Record() const { return TZRF8CfgRecList::GetRecOfIndex(m_.CfgRec, RecType, RecIndex); }

TTrVz2CorrTable::TLayout TTrVz2CorrTable::Layout() const
{
    TLayout l;
    l.TwoColumns = l.FirstHidden = m_.HasFeature(TrVz2Light::FeatLightCorr1);
    if (l.TwoColumns) {
        // Light configuration bytes 3-4 (shadow bytes 4-5): exactly 1.0 needs no second column.
        const uint8_t hi = m_.NastaveniLight[4], lo = m_.NastaveniLight[5];
        // These bytes come high byte first, unlike the codes in the record. At the default
        // multiplier only the second delta column goes; FirstHidden stays set, so entry 0 remains
        // out of the grid.
        if (((hi << 8) | lo) == TrVz2Light::MulDefault) {
            l.TwoColumns = false;
        } else {
            const double m = HalfSingleToFloat(uint16_t((hi << 8) | lo));
            l.M = m < 0.1 ? 1.0 : m;
        }
    }
    l.RowCount = l.FirstHidden ? EntryCount : EntryCount + 1;
    return l;
}

int32_t TTrVz2CorrTable::EntryOfRow(int32_t row) const
{
    const TLayout l = Layout();
    if (row < 1 || row >= l.RowCount)
        return -1;
    // With 12 rows, row 1 is entry 0 and row 11 is entry 10; with 11 rows the row number is the
    // entry number.
    return l.FirstHidden ? row : row - 1;
}

QString TTrVz2CorrTable::LevelTextOfRow(int32_t row) const
{
    const int32_t e = EntryOfRow(row);
    // Levels count in half percents, so entry 5 passes 100 and reads as 50 %.
    return e < 0 ? QString() : LevelToStr(20 * e);
}

TTrVz2CorrTable::TView TTrVz2CorrTable::View() const
{
    TView v;
    v.Layout = Layout();
    v.Rows.resize(size_t(v.Layout.RowCount));
    v.SecondDeltaShown = v.Layout.TwoColumns;
    const TZRF8CfgRecord *rec = Record();
    v.HasRecord = rec != nullptr;
    if (!rec)
        return v;
    for (int32_t e = 0; e < EntryCount; ++e) {
        const std::optional<TCorrPair> pair = EntryOf(*rec, e);
        if (!pair)
            continue;
        TRow r;
        r.Entry = e;
        r.DevCode = pair->Dev;
        r.RefCode = pair->Ref;
        r.Dev = Float16ToDouble(pair->Dev);
        r.Ref = Float16ToDouble(pair->Ref);
        r.Delta = e == 0 && m_.HasFeature(TrVz2Light::FeatLightCorr1) ? 0.0 : r.Ref - r.Dev;
        r.Delta2 = v.Layout.TwoColumns ? r.Delta * v.Layout.M : r.Delta;
        r.DevText = FloatToStrAuto6(r.Dev);
        r.RefText = FloatToStrAuto6(r.Ref);
        r.DeltaText = FloatToStrAuto6(r.Delta);
        if (v.Layout.TwoColumns)
            r.DeltaText += QStringLiteral(" / ") + FloatToStrAuto6(r.Delta2);
        const double x = 10.0 * e;
        v.Series[0].emplace_back(x, r.Dev);
        v.Series[1].emplace_back(x, r.Ref);
        v.Series[2].emplace_back(x, r.Delta);
        v.Series[3].emplace_back(x, r.Delta2);
        const int32_t row = v.Layout.FirstHidden ? e : e + 1;
        // A hidden entry 0 maps to row 0, the header, and is dropped here after its chart points
        // have been added.
        if (row >= 1 && row < v.Layout.RowCount)
            v.Rows[size_t(row)] = r;
    }
    return v;
}

std::optional<uint16_t> TTrVz2CorrTable::CellCode(int32_t row, int32_t col) const
{
    const TZRF8CfgRecord *rec = Record();
    const int32_t e = EntryOfRow(row);
    if (!rec || e < 0 || (col != ColDev && col != ColRef))
        return std::nullopt;
    const std::optional<TCorrPair> pair = EntryOf(*rec, e);
    if (!pair)
        return std::nullopt;
    return col == ColDev ? pair->Dev : pair->Ref;
}

bool TTrVz2CorrTable::CellEditable(int32_t row, int32_t col) const
{
    return Applies() && (col == ColDev || col == ColRef) && EntryOfRow(row) >= 0 && Record() != nullptr;
}

bool TTrVz2CorrTable::SetCellValue(int32_t row, int32_t col, const QString &answer, const QString &cellText)
{
    if (!CellEditable(row, col) || answer.isEmpty() || answer == cellText)
        return false;
    double value = -10;
    if (!TextToFloat(answer, value))
        value = -10;
    // The preset -10 makes text that is not a number fail this range test. Zero fails too, so a
    // cell cannot be cleared by typing 0.
    if (!(value > 0.001 && value < 32000))
        return false;
    TZRF8CfgRecord *rec = Record();
    const int32_t e = EntryOfRow(row);
    std::optional<TCorrPair> pair = EntryOf(*rec, e);
    if (!pair)
        return false;
    (col == ColDev ? pair->Dev : pair->Ref) = DoubleToFloat16(value);
    // The pair was read first so that the side not being edited is written back unchanged.
    SetEntry(*rec, e, *pair);
    m_.ChangeCfgRec = true;
    return true;
}

bool TTrVz2CorrTable::Generate(int32_t mode, const QString &valueText)
{
    TZRF8CfgRecord *rec = Record();
    if (mode <= 0 || !Applies() || !rec)
        return false;
    if (!FillRecord(*rec, mode, valueText))
        return false;
    m_.ChangeCfgRec = true;
    return true;
}

// ---------------------------------------------------------------------------------------
// Generator choice

namespace {
double NumberOr(const QString &text, double def)
{
    double v = 0;
    return TextToFloat(text, v) ? v : def;
}
} // namespace

// MeasText is assigned directly because SetValueText then runs CheckValEdit, which reads all three
// texts again.
void TTrVz2CorrGen::Show()
{
    MeasText = ActMeasure;
    if (InitValue100.isEmpty())
        InitValue100 = QStringLiteral("0");
    SetValueText(InitValue100);
    SelectType(CorrGenLog55);
}

void TTrVz2CorrGen::SelectType(int32_t type)
{
    if (type >= 1 && type <= MaxGenType)
        GenType = type;
}

void TTrVz2CorrGen::SetValueText(const QString &text)
{
    ValueText = text;
    NewValue = text;
    CheckValEdit(0);
}

void TTrVz2CorrGen::SetRefText(const QString &text)
{
    RefText = text;
    CheckValEdit(1);
}

void TTrVz2CorrGen::SetMeasText(const QString &text)
{
    MeasText = text;
    CheckValEdit(1);
}

void TTrVz2CorrGen::SwitchToMeasured()
{
    Measured = true;
    SetValueText(QString());
}

// aMode 0 only reads the texts; 1 means the reference or measurement changed, which in measured
// mode also recomputes the value.
void TTrVz2CorrGen::CheckValEdit(int32_t aMode)
{
    rMeasValue = NumberOr(MeasText, NoNumber);
    rRefValue = NumberOr(RefText, NoNumber);
    rDeltaValue = NumberOr(ValueText, NoNumber);
    if (aMode > 0 && Measured) {
        RefValid = rRefValue >= NumberLimit;
        MeasValid = rMeasValue >= NumberLimit;
        // With reference 500 and measurement 120 the value text becomes 380. SetValueText calls
        // back with aMode 0, so the recursion ends there and has already set rDeltaValue, which is
        // why this call returns at once.
        if (rRefValue > NumberLimit && rMeasValue > NumberLimit) {
            // The value edit shows the difference as text and is read back from it, as typing
            // would be.
            SetValueText(FloatToStrAuto6(rRefValue - rMeasValue));
            return;
        }
        // Dropping the old difference makes OkEnabled false until both numbers can be read.
        rDeltaValue = NoNumber;
        ValueText.clear();
        NewValue.clear();
    }
}
