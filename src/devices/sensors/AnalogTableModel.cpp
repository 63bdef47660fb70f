/*
 * Holds an editing copy of one conversion table between Load, which unpacks it from the
 * configuration bytes, and Write, which packs it back. SetInput, SetOutput and Add finish with
 * Sort, so the inputs among the first ValuesCount points stay ascending while Selected follows its
 * point to a new index. Callers therefore read Selected after an edit instead of reusing the old
 * index.
 */
#include "devices/sensors/AnalogTableModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// Eight points fill 48 bytes of a 72-byte block. Table 0 point 9 gives 8 + 72 + 6 = 86, the same
// place as table 1 point 1.
int32_t PointAt(int32_t table, int32_t i) { return 8 + 72 * (table + i / 8) + 6 * (i % 8); }

} // namespace

TAnalogInputUnit TAnalogInputUnit::OfKind(int32_t kind)
{
    // The largest typed value is the full-scale raw value divided by the scale: 0xB000 / 4096 =
    // 11, 48000 / 16 = 3000.
    switch (kind) {
    case 1:
        return {4096, 0xB000, 11, "V"};
    case 2:
        return {2048, 0xF000, 30, "mA"};
    case 3:
        return {4, 40000, 10000, "ohm"};
    case 4:
        return {16, 48000, 3000, "ohm"};
    default:
        return {};
    }
}

void TAnalogTableModel::Load(const TBytes &cfg, int32_t tableIndex, uint8_t channelType, bool table2InUse)
{
    TableIndex = std::clamp(tableIndex, 0, 1);
    XValues.fill(0xFFFF);
    YValues.fill(0);
    ValuesMaxCount = (TableIndex == 0 && !table2InUse) ? 16 : 8;
    ValuesType = channelType;
    for (int32_t i = 0; i < MaxPoints; ++i) {
        const int32_t at = PointAt(TableIndex, i);
        // Points 8-15 of the second table would begin at 152, past the memory, so they keep the
        // fill values 0xFFFF and 0.
        if (at + 6 > int32_t(cfg.size()) || at + 6 > CfgSize)
            continue;
        XValues[size_t(i)] = uint16_t(cfg[size_t(at)] | (cfg[size_t(at + 1)] << 8));
        std::memcpy(&YValues[size_t(i)], cfg.data() + at + 2, 4);
    }
    ValuesCount = size_t(TableIndex) < cfg.size() ? std::min<int32_t>(cfg[size_t(TableIndex)] & 0x3F, MaxPoints) : 0;
    Selected = ValuesCount > 0 ? 0 : -1;
}

void TAnalogTableModel::Write(TBytes &cfg) const
{
    if (cfg.size() < size_t(CfgSize))
        cfg.resize(size_t(CfgSize), 0);
    const int32_t count = std::clamp(ValuesCount, 0, TableIndex == 1 ? 8 : MaxPoints);
    cfg[size_t(TableIndex)] = uint8_t(count);
    cfg[size_t(4 + TableIndex)] = ValuesType;
    // With 12 points byte 0 becomes 12 and byte 1 becomes 0x84, which marks the second block as a
    // continuation.
    if (count > 8) {
        cfg[1] = uint8_t(0x80 + count - 8);
        cfg[5] = ValuesType;
    } else if (TableIndex == 0 && (cfg[1] & 0x80)) {
        // Table 1 no longer reaches into table 2's place: without this the device would go on
        // reading table 1's old points 9-16 as table 2.
        cfg[1] = 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = PointAt(TableIndex, i);
        if (at + 6 > CfgSize)
            continue;
        cfg[size_t(at)] = uint8_t(XValues[size_t(i)]);
        cfg[size_t(at + 1)] = uint8_t(XValues[size_t(i)] >> 8);
        std::memcpy(cfg.data() + at + 2, &YValues[size_t(i)], 4);
    }
}

double TAnalogTableModel::InputInUnits(int32_t i) const
{
    const TAnalogInputUnit u = Unit();
    if (i < 0 || i >= MaxPoints || u.RawPerUnit <= 0)
        return i >= 0 && i < MaxPoints ? XValues[size_t(i)] : 0;
    return XValues[size_t(i)] / u.RawPerUnit;
}

bool TAnalogTableModel::SetInput(int32_t i, double value)
{
    if (i < 0 || i >= ValuesCount)
        return false;
    const TAnalogInputUnit u = Unit();
    // NaN is stored as 0 and still returns false, because NaN never equals the stored value.
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, u.MaxTyped);
    // The fraction is cut off: 2.5 V x 4096 = 10240. A kind without a unit stores 0 whatever was
    // typed.
    const double raw = u.RawPerUnit > 0 ? std::trunc(v * u.RawPerUnit) : 0.0;
    XValues[size_t(i)] = uint16_t(std::min(raw, 65535.0));
    Selected = i;
    Sort();
    return v == value;
}

bool TAnalogTableModel::SetOutput(int32_t i, double value)
{
    if (i < 0 || i >= ValuesCount)
        return false;
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, -10000000.0, 10000000.0);
    YValues[size_t(i)] = float(v);
    Selected = i;
    Sort();
    return v == value;
}

void TAnalogTableModel::Add()
{
    if (!CanAdd())
        return;
    if (ValuesCount == 0) {
        XValues[0] = 0;
        YValues[0] = 0;
        Selected = 0;
    } else if (Selected < 0 || Selected >= ValuesCount - 1) {
        // A new last point at the usual top of the range, with the output before it.
        const int32_t n = ValuesCount;
        const int32_t kind = ValuesType & 7;
        // In units these are 10 V, 20 mA, 10000 ohm and 2000 ohm.
        XValues[size_t(n)] = kind == 1 || kind == 2 ? 0xA000 : kind == 3 ? 40000 : kind == 4 ? 32000 : 0;
        YValues[size_t(n)] = YValues[size_t(n - 1)];
        if (n == 1 && YValues[size_t(n)] < 0.1f)
            YValues[size_t(n)] = 100;
        Selected = n;
    } else {
        // The midpoint between the selected point and the next.
        const int32_t s = Selected;
        // Moving from the end backwards keeps each point from being overwritten before it is
        // copied; CanAdd has made sure of the free place.
        for (int32_t i = ValuesCount; i > s + 1; --i) {
            XValues[size_t(i)] = XValues[size_t(i - 1)];
            YValues[size_t(i)] = YValues[size_t(i - 1)];
        }
        // After the shift the old next point sits at s + 2. The sum is taken in 32 bits because
        // two 16-bit inputs can exceed 65535.
        XValues[size_t(s + 1)] = uint16_t((uint32_t(XValues[size_t(s)]) + XValues[size_t(s + 2)]) >> 1);
        YValues[size_t(s + 1)] = (YValues[size_t(s)] + YValues[size_t(s + 2)]) / 2;
        Selected = s + 1;
    }
    // The count must grow before Sort, which looks at the first ValuesCount points and would miss
    // the new one.
    ++ValuesCount;
    Sort();
}

void TAnalogTableModel::Delete()
{
    if (Selected < 0 || Selected >= ValuesCount)
        return;
    for (int32_t i = Selected; i < ValuesCount - 1; ++i) {
        XValues[size_t(i)] = XValues[size_t(i + 1)];
        YValues[size_t(i)] = YValues[size_t(i + 1)];
    }
    --ValuesCount;
    // The selection passes to the following point, or to the new last one; an emptied table ends
    // at -1.
    if (Selected >= ValuesCount)
        Selected = ValuesCount - 1;
}

void TAnalogTableModel::ClearAll()
{
    ValuesCount = 0;
    Selected = -1;
}

void TAnalogTableModel::Sort()
{
    std::array<int32_t, MaxPoints> order{};
    std::iota(order.begin(), order.begin() + ValuesCount, 0);
    std::stable_sort(order.begin(), order.begin() + ValuesCount,
                     [this](int32_t a, int32_t b) { return XValues[size_t(a)] < XValues[size_t(b)]; });
    // Copies are needed because the reordering writes over the arrays it reads from.
    const auto x = XValues;
    const auto y = YValues;
    int32_t selected = Selected;
    for (int32_t i = 0; i < ValuesCount; ++i) {
        XValues[size_t(i)] = x[size_t(order[size_t(i)])];
        YValues[size_t(i)] = y[size_t(order[size_t(i)])];
        if (order[size_t(i)] == Selected)
            selected = i;
    }
    Selected = selected;
}
