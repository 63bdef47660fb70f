// Curve records and the curve editor's point editing.
#include "devconfig/CurveEdit.h"

#include "base/Codings.h"
#include "model/Element.h"

#include <algorithm>
#include <cmath>

// Maps half percent steps 0 to 200 linearly onto the light codes 0x8000 to 0xEC00 and clamps
// everything outside. The + 100 is half the divisor, so the integer division rounds to nearest: p
// = 100 gives 2764900 / 200, cut to 13824, and the code 0xB600.
uint16_t CurvePercentToLight(int32_t p)
{
    if (p <= 0)
        return 0x8000;
    if (p >= 200)
        return 0xEC00;
    return uint16_t(0x8000 + (p * 0x6C00 + 100) / 200);
}

// Inverse of CurvePercentToLight. 6539776 is 0x8000 * 200 less half of 0x6C00, so one subtraction
// removes the offset and makes the division round to nearest: 0xB600 gives 2778624 / 27648, cut to
// 100. One step spans about 138 codes, so percent to light and back is exact, but light to percent
// and back is not: 0xB610 returns as 0xB600.
int32_t CurveLightToPercent(uint16_t x)
{
    if (x <= 0x8000)
        return 0;
    if (x >= 0xEC00)
        return 200;
    return (int32_t(x) * 200 - 6539776) / 0x6C00;
}

int32_t CurveRound(double v) { return int32_t(std::nearbyint(v)); }

namespace {

// A curve record without points: length byte, header byte and the curve header byte.
constexpr int32_t kNewCurveRecordBytes = 3;

} // namespace

// The points, selection and header byte are reset before the first check, so a call that answers
// -1 has already dropped the curve loaded before.
int32_t TCurveEditModel::SetAndLoadCrv(TZRF8Element *nPrvek, TZRF8CfgRecList *nCfgRec, int32_t nCrvIndex,
                                       TCurveEditMode nMode)
{
    Prvek = nPrvek;
    // The argument packs two numbers: 0x23 is curve 3 of record type 2, which lies in record 3 / 2
    // + 1 = 2.
    CrvIndex = nCrvIndex & 0x0F;
    CrvRecType = (nCrvIndex >> 4) & 0x0F;
    if (CrvRecType == 0)
        CrvRecType = 1;
    EditMode = nMode;
    ValuesCount = 0;
    Selected = -1;
    CrvH0 = 0;
    XValues.fill(0);
    Y1Values.fill(0);
    Y2Values.fill(0);
    if (CurveRecIndex(CrvIndex) > CURVE_MAX_RECORDS || CrvRecType > 7)
        return -1;

    // The record and the records that share the memory with it: the list's, or the memory's own.
    const bool fromList = nCfgRec && !nCfgRec->IsEmpty();
    // Lives until the end of the method because records may refer to it, and rec is looked up in
    // records.
    TZRF8CfgRecList fromMemory;
    if (!fromList && Prvek)
        TZRF8CfgRecList::DeCodeCfgMem(fromMemory, Prvek, 0);
    const TZRF8CfgRecList &records = fromList ? *nCfgRec : fromMemory;
    const TZRF8CfgRecord *rec = TZRF8CfgRecList::GetRecOfIndex(records, CrvRecType, CurveRecIndex(CrvIndex));
    // Points offered are points the encoder takes: what is left beside the other records and the
    // framing, less the record's own bytes (length, header byte, curve header byte) and, for a
    // new record, the fillers of the record numbers below it.
    const int32_t cfgLen = Prvek ? Prvek->MemConfig.Length : 0;
    int32_t room = TZRF8CfgRecList::GetWritableBytes(records, cfgLen, rec);
    if (rec)
        room -= 1 + std::max(2, rec->GetHeaderLen());
    else
        room -= kNewCurveRecordBytes + TZRF8CfgRecList::FillerBytesBefore(records, CrvRecType, CurveRecIndex(CrvIndex));
    // Four bytes per point: 37 bytes left give 9 points. A negative room clamps to 0.
    const int32_t pointsThatFit = std::clamp(room / 4, 0, CURVE_MAX_POINTS);
    if (rec) {
        CrvH0 = uint8_t(rec->GetHeaderData(0, 0));
        // One to three bytes after the last whole point are ignored, and points past the sixteenth
        // are not loaded.
        ValuesCount = std::min(CURVE_MAX_POINTS, rec->GetDataLen() / 4);
        // Never below the loaded count, so a curve that already fills the memory keeps its points
        // and CanAdd just answers false.
        ValuesCountMax = std::max(ValuesCount, pointsThatFit);
        for (int32_t i = 0; i < ValuesCount; ++i) {
            const int32_t at = 4 * i;
            XValues[size_t(i)] = uint16_t(rec->GetData(at, 0) | rec->GetData(at + 1, 0) << 8);
            if (twoOutputs()) {
                Y1Values[size_t(i)] = uint16_t(rec->GetData(at + 2, 0));
                Y2Values[size_t(i)] = uint16_t(rec->GetData(at + 3, 0));
            } else {
                Y1Values[size_t(i)] = uint16_t(rec->GetData(at + 2, 0) | rec->GetData(at + 3, 0) << 8);
                Y2Values[size_t(i)] = 0;
            }
        }
    } else {
        if (EditMode & cemOnlyExist)
            return -1;
        ValuesCountMax = pointsThatFit;
    }
    if (!(EditMode & cemInSelect)) {
        ValuesType = (EditMode & cemInPercent) ? TCurveValuesType::Percent : TCurveValuesType::Light;
    } else {
        // With a selectable kind the stored inputs decide. Percent inputs end at 200, so an input
        // of 256 or more marks light codes: 0, 100, 200 load as percent, while a single 0x8000
        // turns the curve to light if the mode allows light. A curve without points starts as
        // percent when the mode allows percent.
        bool large = false;
        for (int32_t i = 0; i < ValuesCount; ++i)
            large = large || XValues[size_t(i)] >= 256;
        ValuesType = (EditMode & cemInPercent) && (!large || !(EditMode & cemInLight16)) ? TCurveValuesType::Percent
                                                                                         : TCurveValuesType::Light;
    }
    // Lux replaces light only; a curve settled as percent stays percent.
    if (ValuesType == TCurveValuesType::Light && (EditMode & cemInLux16))
        ValuesType = TCurveValuesType::Lux;
    if (ValuesCount > 0)
        Selected = 0;
    // Needs the final ValuesType, so it comes after the kind is chosen.
    RefreshRange();
    return ValuesCount;
}

void TCurveEditModel::SetPoints(TCurveEditMode nMode, const std::array<uint16_t, CURVE_MAX_POINTS> &x,
                                const std::array<uint16_t, CURVE_MAX_POINTS> &y, int32_t count, int32_t countMin,
                                int32_t countMax)
{
    Prvek = nullptr;
    CrvIndex = 0;
    CrvRecType = 1;
    EditMode = nMode;
    CrvH0 = 0;
    // The maximum is clamped first because the minimum and the count are then clamped against it:
    // count 5 with countMax 3 keeps 3 points, and a countMax of 20 becomes 16.
    ValuesCountMax = std::clamp(countMax, 0, CURVE_MAX_POINTS);
    ValuesCountMin = std::clamp(countMin, 0, ValuesCountMax);
    ValuesCount = std::clamp(count, 0, ValuesCountMax);
    XValues.fill(0);
    Y1Values.fill(0);
    Y2Values.fill(0);
    for (int32_t i = 0; i < ValuesCount; ++i) {
        XValues[size_t(i)] = x[size_t(i)];
        Y1Values[size_t(i)] = y[size_t(i)];
    }
    ValuesType = (EditMode & cemInPercent) ? TCurveValuesType::Percent : TCurveValuesType::Light;
    if (ValuesType == TCurveValuesType::Light && (EditMode & cemInLux16))
        ValuesType = TCurveValuesType::Lux;
    Selected = ValuesCount > 0 ? 0 : -1;
    RefreshRange();
}

bool TCurveEditModel::WriteCrv(TZRF8CfgRecList &nCfgRec) const
{
    if (nCfgRec.IsEmpty() || CurveRecIndex(CrvIndex) > CURVE_MAX_RECORDS)
        return false;
    TZRF8CfgRecord *rec = TZRF8CfgRecList::AddRecIndex(nCfgRec, CrvRecType, CurveRecIndex(CrvIndex), CURVE_MAX_RECORDS);
    if (!rec)
        return false;
    // The header must be long enough to hold the curve header byte before that byte is stored.
    // SetAndLoadCrv reserves the same two bytes when it works out the room.
    if (rec->GetHeaderLen() < 2)
        rec->SetHeaderLen(2);
    rec->SetHeaderData(0, CrvH0);
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < ValuesCount; ++i) {
        const uint16_t x = XValues[size_t(i)];
        data.push_back(uint8_t(x & 0xFF));
        data.push_back(uint8_t(x >> 8));
        // Must match the layout SetAndLoadCrv reads. Input 0xB600 with outputs 200 and 100 becomes
        // 00 B6 C8 64; with one 16-bit output of 200 it becomes 00 B6 C8 00, and Y2Values is not
        // stored.
        if (twoOutputs()) {
            data.push_back(uint8_t(Y1Values[size_t(i)]));
            data.push_back(uint8_t(Y2Values[size_t(i)]));
        } else {
            data.push_back(uint8_t(Y1Values[size_t(i)] & 0xFF));
            data.push_back(uint8_t(Y1Values[size_t(i)] >> 8));
        }
    }
    rec->WriteData(data.data(), int32_t(data.size()));
    rec->SetRecDisable(0);
    rec->Change = true;
    return true;
}

int32_t TCurveEditModel::Divider() const
{
    // Other modes and kinds ignore the low bits of the header byte and count as undivided.
    if (!(EditMode & cemInLight16DIV) || ValuesType != TCurveValuesType::Light)
        return 1;
    switch (CrvH0 & 0x0F) {
    case 5:
        return 4;
    case 9:
        return 2;
    default:
        return 1;
    }
}

// Halving a stored value is done by taking 2048 off its code: 0xB600 becomes 0xAE00 with divider
// 2, and returns to 0xB600 with divider 1. Other changes, such as to or from 4, do nothing.
// Divider() must be able to report the new state, so this belongs to light inputs in
// cemInLight16DIV mode.
void TCurveEditModel::SetDivider(int32_t divider)
{
    const int32_t now = Divider();
    if (divider == 2 && now == 1) {
        CrvH0 = uint8_t((CrvH0 & 0xF0) | 9);
        for (int32_t i = 0; i < ValuesCount; ++i)
            XValues[size_t(i)] = XValues[size_t(i)] < 2048 ? 0 : uint16_t(XValues[size_t(i)] - 2048);
    } else if (divider == 1 && now == 2) {
        CrvH0 = uint8_t(CrvH0 & 0xF0);
        for (int32_t i = 0; i < ValuesCount; ++i) {
            const uint16_t x = XValues[size_t(i)];
            // Codes below 2048 become 0 instead of moving up, so a zero input stays zero. Above
            // 63487 the sum would pass 0xFFFF and wrap, so it stops there.
            XValues[size_t(i)] = x < 2048 ? 0 : x > 63487 ? 0xFFFF : uint16_t(x + 2048);
        }
    }
}

double TCurveEditModel::InputValue(int32_t i) const
{
    // The index is clamped to the array, not to ValuesCount, so any i can be read.
    const uint16_t x = XValues[size_t(std::clamp(i, 0, CURVE_MAX_POINTS - 1))];
    switch (ValuesType) {
    case TCurveValuesType::Percent:
        return x / 2.0;
    case TCurveValuesType::Lux:
        return x;
    case TCurveValuesType::Light:
        break;
    }
    return Float16ToDouble(x) * Divider();
}

double TCurveEditModel::InputLimit() const
{
    switch (ValuesType) {
    case TCurveValuesType::Percent:
        return 100;
    case TCurveValuesType::Lux:
        return 0x3000;
    case TCurveValuesType::Light:
        break;
    }
    // Doubled even while the divider is still 1, because ApplyInput can change to divider 2 to
    // take a larger value.
    return Float16ToDouble(0xFFFF) * ((EditMode & cemInLight16DIV) ? 2 : 1);
}

bool TCurveEditModel::ApplyInput(double value)
{
    // NaN would pass both range comparisons, so isfinite is tested as well.
    if (Selected < 0 || Selected >= ValuesCount || !std::isfinite(value) || value < 0 || value > InputLimit())
        return false;
    uint16_t code = 0;
    switch (ValuesType) {
    case TCurveValuesType::Percent:
        // Halves go to the even step: 25.25 percent is 50.5 and becomes 50, 25.75 is 51.5 and
        // becomes 52.
        code = uint16_t(std::min(200, CurveRound(value * 2)));
        break;
    case TCurveValuesType::Lux:
        code = uint16_t(std::min(0x3000, CurveRound(value)));
        break;
    case TCurveValuesType::Light:
        code = DoubleToFloat16(value / Divider());
        // The top code is taken as a sign that the value does not fit undivided. SetDivider moves
        // the codes of all points first, then the typed value is coded again at half size.
        if (code == 0xFFFF && (EditMode & cemInLight16DIV) && Divider() == 1) {
            SetDivider(2);
            code = DoubleToFloat16(value / 2);
        }
        break;
    }
    XValues[size_t(Selected)] = code;
    // The point may change its place here, and Selected moves with it.
    Sort();
    return true;
}

bool TCurveEditModel::ApplyOutput(double percent, bool lowCurve)
{
    if (Selected < 0 || Selected >= ValuesCount || !std::isfinite(percent) || percent < 0 || percent > 100)
        return false;
    const uint16_t v = uint16_t(std::min(200, CurveRound(percent * 2)));
    (lowCurve ? Y2Values : Y1Values)[size_t(Selected)] = v;
    // The inputs did not change, but points are not sorted on loading, so this can still reorder a
    // curve that was stored out of order.
    Sort();
    return true;
}

void TCurveEditModel::RefreshRange()
{
    switch (ValuesType) {
    case TCurveValuesType::Percent:
        XValueMin = 0;
        XValueMax = 200;
        break;
    case TCurveValuesType::Lux:
        XValueMin = 0;
        XValueMax = 0x3000;
        break;
    case TCurveValuesType::Light:
        XValueMin = 0x8000;
        XValueMax = 0xFFFF;
        break;
    }
}

void TCurveEditModel::SetInputKind(TCurveValuesType kind)
{
    if (kind == ValuesType)
        return;
    // The divider belongs to light codes, so a changed kind starts undivided.
    CrvH0 = uint8_t(CrvH0 & 0xF0);
    if (kind == TCurveValuesType::Percent && ValuesType == TCurveValuesType::Light) {
        // Only percent and light are converted into each other; a change to or from lux keeps the
        // stored numbers. Several light codes can fall on one percent step, for example 0xEC00 and
        // 0xFFFF both on 200.
        for (int32_t i = 0; i < ValuesCount; ++i)
            XValues[size_t(i)] = uint16_t(CurveLightToPercent(XValues[size_t(i)]));
    } else if (kind == TCurveValuesType::Light && ValuesType == TCurveValuesType::Percent) {
        for (int32_t i = 0; i < ValuesCount; ++i)
            XValues[size_t(i)] = CurvePercentToLight(XValues[size_t(i)]);
    }
    ValuesType = kind;
    RefreshRange();
    Sort();
}

void TCurveEditModel::Next()
{
    if (CanNext())
        ++Selected;
}

// Depends on the selection: an empty curve gets its first point, the last point or no selection
// appends, any other selection inserts halfway to the next point. In percent, two calls on an
// empty curve give (0, 200) and (200, 0); with the first selected, a third inserts (100, 100).
// CanAdd keeps the new index inside the arrays as long as ValuesCountMax is at most 16.
void TCurveEditModel::Add()
{
    if (!CanAdd())
        return;
    RefreshRange();
    if (ValuesCount == 0) {
        XValues[0] = uint16_t(XValueMin);
        Y1Values[0] = Y2Values[0] = 200;
        ValuesCount = 1;
        Selected = 0;
    } else if (Selected < 0 || Selected >= ValuesCount - 1) {
        const size_t last = size_t(ValuesCount - 1);
        const size_t n = size_t(ValuesCount);
        XValues[n] = uint16_t(XValueMax);
        Y1Values[n] = Y1Values[last];
        Y2Values[n] = Y2Values[last];
        // A second point copying a high output would give a flat line, so from 100 (50 percent)
        // upwards it drops to the minimum.
        if (ValuesCount == 1) {
            if (Y1Values[0] >= 100)
                Y1Values[n] = uint16_t(YValueMin);
            if (Y2Values[0] >= 100)
                Y2Values[n] = uint16_t(YValueMin);
        }
        ++ValuesCount;
        Selected = int32_t(n);
    } else {
        const size_t s = size_t(Selected);
        // Runs from the end down, so that each point is copied before its slot is overwritten.
        for (size_t i = size_t(ValuesCount); i > s + 1; --i) {
            XValues[i] = XValues[i - 1];
            Y1Values[i] = Y1Values[i - 1];
            Y2Values[i] = Y2Values[i - 1];
        }
        // The point after the selected one now stands at s + 2.
        XValues[s + 1] = uint16_t((XValues[s] + XValues[s + 2]) / 2);
        Y1Values[s + 1] = uint16_t((Y1Values[s] + Y1Values[s + 2]) / 2);
        Y2Values[s + 1] = uint16_t((Y2Values[s] + Y2Values[s + 2]) / 2);
        ++ValuesCount;
        Selected = int32_t(s + 1);
    }
    Sort();
}

void TCurveEditModel::Delete()
{
    if (Selected < 0 || Selected >= ValuesCount)
        return;
    for (int32_t i = Selected; i + 1 < ValuesCount; ++i) {
        XValues[size_t(i)] = XValues[size_t(i + 1)];
        Y1Values[size_t(i)] = Y1Values[size_t(i + 1)];
        Y2Values[size_t(i)] = Y2Values[size_t(i + 1)];
    }
    --ValuesCount;
    XValues[size_t(ValuesCount)] = Y1Values[size_t(ValuesCount)] = Y2Values[size_t(ValuesCount)] = 0;
    // Otherwise the index stays and now means the point that followed. Deleting the only point
    // leaves -1.
    if (Selected >= ValuesCount)
        Selected = ValuesCount - 1;
}

// Mode, input kind, header byte and the maximum count stay, so Add can start a new curve of the
// same sort.
void TCurveEditModel::ClearAll()
{
    ValuesCount = 0;
    Selected = -1;
    XValues.fill(0);
    Y1Values.fill(0);
    Y2Values.fill(0);
}

void TCurveEditModel::Sort()
{
    for (int32_t i = 0; i + 1 < ValuesCount; ++i) {
        int32_t m = i;
        for (int32_t j = i + 1; j < ValuesCount; ++j)
            if (XValues[size_t(j)] < XValues[size_t(m)])
                m = j;
        if (m == i)
            continue;
        // Move the smallest to i, shifting the others: equal inputs keep their order.
        const uint16_t x = XValues[size_t(m)], y1 = Y1Values[size_t(m)], y2 = Y2Values[size_t(m)];
        for (int32_t k = m; k > i; --k) {
            XValues[size_t(k)] = XValues[size_t(k - 1)];
            Y1Values[size_t(k)] = Y1Values[size_t(k - 1)];
            Y2Values[size_t(k)] = Y2Values[size_t(k - 1)];
        }
        XValues[size_t(i)] = x;
        Y1Values[size_t(i)] = y1;
        Y2Values[size_t(i)] = y2;
        // Keeps the selection on its point. With inputs 30, 20, 10 and index 0 selected, the first
        // pass gives 10, 30, 20 with index 1, the second 10, 20, 30 with index 2.
        if (Selected == m)
            Selected = i;
        else if (Selected >= i && Selected < m)
            ++Selected;
    }
}
