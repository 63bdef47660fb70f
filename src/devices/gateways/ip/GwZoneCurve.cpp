/*
 * Translates the packed configuration words of zone and curve rows into values, texts, choice
 * lists and panel contents, and back. The build functions prepare the rows before filling them
 * from the image; later edits change only a row's MBConfigArray until ZonesToImage or
 * CurvesToImage is called. Both grid models cache their cell texts and recompute them from the
 * shared row list in Update, so Update has to follow a change of the rows. Lookups by index count
 * from 0, while the numbers shown and those stored for day plans and curve inputs count from 1,
 * with 0 meaning none.
 */
#include "devices/gateways/ip/GwZoneCurve.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwDayPlan.h"
#include "devices/gateways/ip/GwGrids.h"
#include "devices/gateways/ip/GwLightPages.h"

#include <algorithm>

namespace {

constexpr int32_t kEPercType = int32_t(GwObjType::PercentEmulator);
constexpr int32_t kContactType = int32_t(GwObjType::Contact);
constexpr int32_t kAVType = int32_t(GwObjType::AnalogValue);

// Pads to at least four digits and does not cut longer values: 0x5A gives "$005A".
QString Hex4(uint32_t v) { return QStringLiteral("$") + QString::number(v, 16).toUpper().rightJustified(4, u'0'); }

QString AddrText(int32_t a) { return a > 0 ? QString::number(a) : QStringLiteral("-"); }

// GwRowOfIndex takes a mutable list, so the const is cast away for the search only; the result is
// const again for the readers that use this.
const TTRIPElement *RowOf(const TTRIPElement *first, int32_t type, int32_t index)
{
    return GwRowOfIndex(const_cast<TTRIPElement *>(first), type, index);
}

// A word beyond the row's array reads as 0, so a row with a short or empty configuration can be
// shown without a size check in the callers.
uint16_t Word(const TTRIPElement &r, int32_t i)
{
    return i >= 0 && size_t(i) < r.MBConfigArray.size() ? r.MBConfigArray[size_t(i)] : 0;
}

// Grows the array with zeros up to word i when it is too short. The index must not be negative, as
// it is converted to size_t without a check.
void SetWord(TTRIPElement &r, int32_t i, uint16_t v)
{
    if (r.MBConfigArray.size() <= size_t(i))
        r.MBConfigArray.resize(size_t(i) + 1, 0);
    r.MBConfigArray[size_t(i)] = v;
}

// Replaces one half of a word and keeps the other, because two settings share it. With 0x1234
// stored, writing 0xAB to the high byte gives 0xAB34. Bits of v above the low eight are dropped.
void SetByte(TTRIPElement &r, int32_t i, bool high, uint32_t v)
{
    const uint16_t w = Word(r, i);
    SetWord(r, i, high ? uint16_t((w & 0x00FF) | ((v & 0xFF) << 8)) : uint16_t((w & 0xFF00) | (v & 0xFF)));
}

} // namespace

// ---------------------------------------------------------------- zones

void BuildZoneRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image)
{
    BuildLightRows(first, map, GwLightType::Zone);
    ZonesFromImage(first, map, image);
}

void ZonesFromImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image)
{
    RowsFromImage(first, map, image, GwLightType::Zone);
}

void ZonesToImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, TGwRegImage &image)
{
    RowsToImage(first, map, image, GwLightType::Zone);
}

// Inverse of SetZoneValue; both must use the same word and byte for a column, or an edit would
// show up in another setting.
uint32_t ZoneValue(const TTRIPElement &zone, int32_t column)
{
    switch (column) {
    case GwZoneCol::DayPlan:
        return Word(zone, 0) & 0xFF;
    case GwZoneCol::Normal:
        return Word(zone, 1) >> 8;
    case GwZoneCol::Low:
        return Word(zone, 1) & 0xFF;
    case GwZoneCol::Off:
        return Word(zone, 0) >> 8;
    case GwZoneCol::Timer:
        return Word(zone, 2) & 0xFF;
    case GwZoneCol::Motion:
        // The widening to uint32_t comes before the shift, so bit 15 of word 4 lands in bit 31
        // without signed overflow. Words 3 and 4 both holding 1 give 0x00010001, which means
        // detectors 1 and 17.
        return uint32_t(Word(zone, 4)) << 16 | Word(zone, 3);
    default:
        return 0;
    }
}

// Byte columns keep the low 8 bits of the value, so 256 would be stored as 0. Only the row changes
// here; the image gets the value with ZonesToImage.
bool SetZoneValue(TTRIPElement &zone, int32_t column, uint32_t value)
{
    switch (column) {
    case GwZoneCol::DayPlan:
        SetByte(zone, 0, false, value);
        return true;
    case GwZoneCol::Normal:
        SetByte(zone, 1, true, value);
        return true;
    case GwZoneCol::Low:
        SetByte(zone, 1, false, value);
        return true;
    case GwZoneCol::Off:
        SetByte(zone, 0, true, value);
        return true;
    case GwZoneCol::Timer:
        // The high byte of word 2 is the gateway's own: it stays as read.
        SetByte(zone, 2, false, value);
        return true;
    case GwZoneCol::Motion:
        SetWord(zone, 3, uint16_t(value & 0xFFFF));
        SetWord(zone, 4, uint16_t(value >> 16));
        return true;
    default:
        return false;
    }
}

// The number and name of the day plans come from the map, so the text of a plan number depends on
// the map in use as well as on the rows.
QString ZoneValueText(int32_t column, int32_t value, const TTRIPElement *rows, const TK5TRIPCfgRegMap &map,
                      bool noFallback)
{
    const TK5TRIPMBECfg &plans = map.MBObj(GwLightType::DayPlan);
    return LightValueText(column, value, rows, plans.Count, plans.DSObjName, noFallback);
}

// Each entry ends with a comma, the last one too. Mask 0x00010001 with 8 contacts gives
// "1,(17?),": the unknown detector stays visible instead of being dropped. An empty mask gives an
// empty text.
QString ZoneMotionText(uint32_t mask, int32_t contactCount)
{
    QString t;
    for (int32_t i = 0; i < 32; ++i) {
        if (!(mask & (1u << i)))
            continue;
        if (i < contactCount)
            t += QString::number(i + 1) + QLatin1Char(',');
        else
            t += QLatin1Char('(') + QString::number(i + 1) + QStringLiteral("?),");
    }
    return t;
}

TGwChoices ZoneValueChoices(int32_t column, const TTRIPElement *rows, const TK5TRIPCfgRegMap &map)
{
    TGwChoices out;
    // The fallback is switched off here, so a value without a proper text comes back empty and is
    // left out of the list.
    auto add = [&](int32_t v) {
        const QString t = ZoneValueText(column, v, rows, map, true);
        if (!t.isEmpty())
            out.emplace_back(t, v);
    };
    if (column >= GwZoneCol::Normal && column <= GwZoneCol::Off) {
        // The counter is signed so that the loop can end after 0. Columns outside both branches,
        // such as the motion mask, get an empty list.
        for (int32_t v = 255; v >= 0; --v)
            add(v);
    } else if (column == GwZoneCol::DayPlan || column == GwZoneCol::Timer) {
        for (int32_t v = 0; v <= 255; ++v)
            add(v);
    }
    return out;
}

// Lists at most 32 contacts, one for each bit of the mask, even if the map has more. A set bit
// beyond the map's contacts gets no item, so a mask put together from the items alone would lose
// it.
std::vector<TZonePirItem> ZonePirItems(uint32_t mask, const TK5TRIPCfgRegMap &map, const TGwObjectGrid &contacts)
{
    std::vector<TZonePirItem> out;
    const TK5TRIPMBECfg &c = map.MBObj(kContactType);
    for (int32_t i = 0; i < 32 && i < c.Count; ++i) {
        // The address of the contact's data register, also used below to find its row on the
        // contact page. With offset 100 and step 2, the fourth contact (i = 3) has address 106.
        const QString addr = QString::number(c.DataOffset + i * c.DataStep);
        TZonePirItem item;
        item.Text =
            c.DSObjName + QLatin1Char('_') + QString::number(i + 1) + QStringLiteral(" (") + addr + QLatin1Char(')');
        // Rows of the contact grid count from 1. The first row whose cell 2 holds the address
        // supplies the device text, and the search stops there so that no second one is appended.
        for (int32_t r = 1; r <= contacts.RowCount(); ++r)
            if (contacts.Row(r).Cells[2].contains(addr)) {
                item.Text += QStringLiteral(" <== ") + contacts.Row(r).Cells[1];
                break;
            }
        item.Bit = 1u << i;
        item.Checked = mask & item.Bit;
        out.push_back(item);
    }
    return out;
}

// Keeps a reference to the caller's head pointer, not a copy, so a list rebuilt under a new head
// is picked up by the next Update. That pointer and the map must outlive the model.
TGwZoneGridModel::TGwZoneGridModel(TTRIPElement *const &first, const TK5TRIPCfgRegMap &map, QObject *parent)
    : QAbstractTableModel(parent), first_(first), map_(map)
{
    // The order must match the GwZoneCol numbers, since headerData and the cells are both indexed
    // by column; column 0 is the untitled row number.
    headers_ = {QString(),
                LngText(QStringLiteral("TRIP/Config/KBSheet/Desc")),
                LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/EPName")),
                LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/DayPlan")),
                LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/NormalLevel")),
                LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/LowLevel")),
                LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/OffLevel")),
                LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/TimerLow")),
                LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/MotionDetectors"))};
    Update();
}

// The row number is the zone's position among the zone rows, counted from 1, as in the grid. A Qt
// model row needs 1 added first.
TTRIPElement *TGwZoneGridModel::ZoneAt(int32_t r) const
{
    return r >= 1 ? TTRIPElement::FindRow(first_, GwLightType::Zone, r) : nullptr;
}

// Builds each line anew and compares it with the cached cells, so views are told only about texts
// that really changed. LastWrites then reports how many cells this call altered; it restarts at 0
// every time.
void TGwZoneGridModel::Update()
{
    writes_ = 0;
    const int32_t zones = TTRIPElement::Count(first_, GwLightType::Zone);
    // At least one row is kept, so a gateway without zones shows a blank line rather than an empty
    // table.
    const size_t rows = size_t(std::max(zones, 1));
    // A different row count needs a full model reset, because dataChanged cannot announce added or
    // removed rows. The cells start blank and are filled by the loop below, which counts them as
    // writes.
    if (cells_.size() != rows) {
        beginResetModel();
        cells_.assign(rows, {});
        endResetModel();
    }
    const int32_t contacts = map_.MBObj(kContactType).Count;
    for (int32_t r = 1; r <= int32_t(rows); ++r) {
        // Starts with empty texts, so a row without a zone clears whatever the cache still held
        // there.
        std::array<QString, GwZoneCol::Count> line;
        if (const TTRIPElement *z = ZoneAt(r)) {
            line[0] = QString::number(r);
            line[GwZoneCol::Name] = z->Popis;
            // The zone's output is the virtual percent object with the same index; without such a
            // row the cell shows "-".
            const TTRIPElement *out = RowOf(first_, kEPercType, z->MBIndex);
            line[GwZoneCol::Output] = out ? out->Popis : QStringLiteral("-");
            for (int32_t c = GwZoneCol::DayPlan; c <= GwZoneCol::Timer; ++c)
                line[size_t(c)] = ZoneValueText(c, int32_t(ZoneValue(*z, c)), first_, map_, false);
            line[GwZoneCol::Motion] = ZoneMotionText(ZoneValue(*z, GwZoneCol::Motion), contacts);
        }
        auto &cur = cells_[size_t(r - 1)];
        for (size_t c = 0; c < line.size(); ++c) {
            if (cur[c] == line[c])
                continue;
            cur[c] = line[c];
            ++writes_;
            const QModelIndex i = index(r - 1, int(c));
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }
}

// A valid parent means the children of a cell. A table has none, so the answer there is 0, as Qt
// expects of table models.
int TGwZoneGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cells_.size()); }

int TGwZoneGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : GwZoneCol::Count; }

// Serves the cached texts only and never looks at the rows, so painting is cheap but shows the
// state of the last Update.
QVariant TGwZoneGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || size_t(index.row()) >= cells_.size() ||
        index.column() >= GwZoneCol::Count)
        return {};
    return cells_[size_t(index.row())][size_t(index.column())];
}

QVariant TGwZoneGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || size_t(section) >= headers_.size())
        return {};
    return headers_[size_t(section)];
}

// Without a zone the panel carries just the two titles, and the remaining fields keep their
// defaults. The day plan and the output are looked up independently, so one can be missing while
// the other is shown.
TZonePanel ZoneRowToPanel(const TTRIPElement *zone, const TK5TRIPCfgRegMap &map, const TGwRegImage &image,
                          const TTRIPElement *rows)
{
    TZonePanel p;
    const QString planTitle = LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/DayPlan"));
    const QString valueTitle = LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/EPName"));
    p.PlanLabel = planTitle;
    p.ValueLabel = valueTitle;
    if (!zone)
        return p;
    p.HasRow = true;
    p.Name = zone->Popis;

    // The stored plan number counts from 1 and 0 stands for automatic, so number 3 leads to the
    // plan row with index 2. A number without a row ends in the "?" label below.
    const int32_t n = int32_t(ZoneValue(*zone, GwZoneCol::DayPlan));
    if (n == 0) {
        p.PlanLabel = LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/DayPlanAuto"));
    } else if (const TTRIPElement *plan = RowOf(rows, GwLightType::DayPlan, n - 1)) {
        p.PlanLabel = planTitle + QStringLiteral(": ") + plan->Popis;
        p.PlanAddress = std::max(plan->MBAddr, 0);
        // Only a positive address may be looked up in the image; a plan without a register shows
        // "$0000" with address 0.
        const uint16_t v = plan->MBAddr >= 1 ? image[plan->MBAddr] : 0;
        p.PlanRaw = Hex4(v);
        p.PlanChoices = DayPlanValueChoices(rows);
        // If the register's value is not among the choices, PlanSelected stays at -1 and no entry
        // is marked.
        for (size_t i = 0; i < p.PlanChoices.size(); ++i)
            if (p.PlanChoices[i].second == int32_t(v))
                p.PlanSelected = int32_t(i);
        p.PlanListVisible = true;
    } else {
        p.PlanLabel = QStringLiteral("?");
    }

    if (const TTRIPElement *out = RowOf(rows, kEPercType, zone->MBIndex)) {
        p.ValueLabel = valueTitle + QStringLiteral(": ") + out->Popis;
        p.ValueAddress = std::max(out->MBAddr, 0);
        // The level is in the high byte, so a data word of 0x8000 gives 0x80, shown raw as
        // "$0080". It is worded like a normal level, since both use the same 0 to 255 scale.
        const uint32_t high = out->MBAddr >= 1 ? uint32_t(image[out->MBAddr] >> 8) : 0;
        p.ValueRaw = Hex4(high);
        p.ValueText = ZoneValueText(GwZoneCol::Normal, int32_t(high), rows, map, false);
    }
    return p;
}

// ---------------------------------------------------------------- curves

void BuildCurveRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image)
{
    // A curve's points and its input number are in two separate row types. Both have to be built
    // before CurvesFromImage fills them.
    BuildLightRows(first, map, GwLightType::Curve);
    BuildLightRows(first, map, GwLightType::CurveInput);
    CurvesFromImage(first, map, image);
}

void CurvesFromImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image)
{
    RowsFromImage(first, map, image, GwLightType::Curve);
    RowsFromImage(first, map, image, GwLightType::CurveInput);
}

// Writes both row types, because a changed input is stored in the curve-input row and not among
// the curve's own words.
void CurvesToImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, TGwRegImage &image)
{
    RowsToImage(first, map, image, GwLightType::Curve);
    RowsToImage(first, map, image, GwLightType::CurveInput);
}

QString LuxToStr(uint32_t value) { return QString::number(value) + QStringLiteral(" lux"); }

QString CurveInputText(int32_t input, const TK5TRIPCfgRegMap &map)
{
    const TK5TRIPMBECfg &av = map.MBObj(kAVType);
    if (input <= 0)
        return QStringLiteral("-");
    if (input > av.Count)
        return QLatin1Char('(') + QString::number(input) + QStringLiteral(")?");
    // The register shown is two past the start of the analog value's block. With offset 200 and
    // step 4, input 3 gives 200 + 2 * 4 + 2 = 210.
    const int32_t reg = av.DataOffset + (input - 1) * av.DataStep + 2;
    return av.DSObjName + QString::number(input) + QStringLiteral(" (") + QString::number(reg) + QLatin1Char(')');
}

TGwChoices CurveInputChoices(const TK5TRIPCfgRegMap &map)
{
    // An input names an analog value object: every one of them can feed a curve, however many
    // curve inputs the application has.
    TGwChoices out{{QStringLiteral("-"), 0}};
    const QString av = map.MBObj(kAVType).DSObjName;
    for (int32_t i = 1; i <= map.MBObj(kAVType).Count; ++i)
        out.emplace_back(av + QString::number(i), i);
    return out;
}

// Finds the curve-input row by the index it shares with the curve. The number is stored as given,
// without comparing it with the map's count; CurveInputText marks one that is too high.
bool SetCurveInput(TTRIPElement *first, int32_t curveIndex, uint16_t input)
{
    TTRIPElement *in = GwRowOfIndex(first, GwLightType::CurveInput, curveIndex);
    if (!in)
        return false;
    SetWord(*in, 0, input);
    return true;
}

// Returns 0 both for a curve without an input and for a missing curve-input row; SetCurveInput
// tells the two apart by its result.
uint16_t CurveInput(const TTRIPElement *first, int32_t curveIndex)
{
    const TTRIPElement *in = RowOf(first, GwLightType::CurveInput, curveIndex);
    return in ? Word(*in, 0) : 0;
}

// The outputs follow the 16 inputs in a block of 32 words; a block of another size keeps its
// outputs in its second half, so points never reach past the block.
TCurvePoints CurveToPoints(const TTRIPElement &curve)
{
    TCurvePoints p;
    // A block of 32 words gives half = 16, so point 0 is words 0 and 16. A block of 20 words gives
    // 10 points, with point 0 in words 0 and 10.
    const int32_t half = int32_t(curve.MBConfigArray.size()) / 2;
    p.N = std::min(16, half);
    for (int32_t i = 0; i < p.N; ++i) {
        p.X[size_t(i)] = Word(curve, i);
        p.Y[size_t(i)] = Word(curve, i + half);
    }
    // Count ends after the last point that differs from the one before it, which removes the
    // repeated tail. The points (10, 1), (20, 2), (20, 2) and so on give 2. A repeat in the middle
    // still counts if a different point follows, and a block of equal points, all zeros included,
    // gives 1.
    p.Count = p.N > 0 ? 1 : 0;
    for (int32_t i = 1; i < p.N; ++i)
        if (p.X[size_t(i)] != p.X[size_t(i - 1)] || p.Y[size_t(i)] != p.Y[size_t(i - 1)])
            p.Count = i + 1;
    return p;
}

// Fills every point slot of the block, so no old point survives behind a shortened curve. The
// array keeps its size: an empty one takes no points, and points beyond half the block are
// dropped.
void CurveFromPoints(TTRIPElement &curve, const std::array<uint16_t, 16> &x, const std::array<uint16_t, 16> &y,
                     int32_t count)
{
    const int32_t half = int32_t(curve.MBConfigArray.size()) / 2;
    const int32_t n = std::min(16, half);
    count = std::clamp(count, 0, 16);
    for (int32_t j = 0; j < n; ++j) {
        uint16_t px = 0, py = 0;
        if (count > 0) {
            // Slots past the last used point copy it: with count 3, slots 3 to 15 repeat point 2.
            // The check for count above 0 matters, because count - 1 would otherwise be a negative
            // index.
            const size_t k = size_t(std::min(j, count - 1));
            px = x[k];
            py = y[k];
        }
        SetWord(curve, j, px);
        SetWord(curve, j + half, py);
    }
}

// The headers have to be complete before Update runs, since their number (4 fixed columns and 16
// points) sets the width of each cached line. The list head and the map are held by reference and
// must outlive the model.
TGwCurveGridModel::TGwCurveGridModel(TTRIPElement *const &first, const TK5TRIPCfgRegMap &map, QObject *parent)
    : QAbstractTableModel(parent), first_(first), map_(map)
{
    headers_ = {QString(), LngText(QStringLiteral("TRIP/Config/KBSheet/Desc")),
                LngText(QStringLiteral("TRIP/Config/ModbusSheet/GridAddr")),
                LngText(QStringLiteral("Light/Config/Title"))};
    for (int32_t i = 1; i <= 16; ++i)
        headers_.push_back(QStringLiteral("X") + QString::number(i) + QStringLiteral(" -> Y") + QString::number(i));
    Update();
}

TTRIPElement *TGwCurveGridModel::CurveAt(int32_t r) const
{
    return r >= 1 ? TTRIPElement::FindRow(first_, GwLightType::Curve, r) : nullptr;
}

// Works like the zone grid's Update: reset on a changed row count, then a cell-by-cell comparison
// that signals and counts the differences.
void TGwCurveGridModel::Update()
{
    writes_ = 0;
    const int32_t curves = TTRIPElement::Count(first_, GwLightType::Curve);
    const size_t rows = size_t(std::max(curves, 1));
    if (cells_.size() != rows) {
        beginResetModel();
        cells_.assign(rows, std::vector<QString>(headers_.size()));
        endResetModel();
    }
    // The split between inputs and outputs comes from the map's block size here, not from the
    // row's array; words the row lacks read as 0.
    const int32_t half = map_.MBObj(GwLightType::Curve).ConfigStep / 2;
    // One buffer serves all the rows, so it is blanked at the start of each pass; otherwise an
    // empty row would show the texts of the row before it.
    std::vector<QString> line(headers_.size());
    for (int32_t r = 1; r <= int32_t(rows); ++r) {
        std::fill(line.begin(), line.end(), QString());
        if (const TTRIPElement *c = CurveAt(r)) {
            line[0] = QString::number(r);
            line[GwCurveCol::Name] = c->Popis;
            line[GwCurveCol::Address] = AddrText(c->MBAddr);
            const TTRIPElement *in = TTRIPElement::FindRow(first_, GwLightType::CurveInput, r);
            line[GwCurveCol::Input] = CurveInputText(in ? Word(*in, 0) : 0, map_);
            // Stops at the last header column even if the map has larger blocks. With a smaller
            // block the remaining point columns stay empty.
            for (int32_t k = 0; k < half && GwCurveCol::FirstPoint + k < int32_t(line.size()); ++k)
                line[size_t(GwCurveCol::FirstPoint + k)] =
                    LuxToStr(Word(*c, k)) + QStringLiteral(" -> ") + LevelToStr(Word(*c, k + half));
        }
        auto &cur = cells_[size_t(r - 1)];
        for (size_t c = 0; c < line.size(); ++c) {
            if (cur[c] == line[c])
                continue;
            cur[c] = line[c];
            ++writes_;
            const QModelIndex i = index(r - 1, int(c));
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }
}

int TGwCurveGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cells_.size()); }

int TGwCurveGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant TGwCurveGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || size_t(index.row()) >= cells_.size() ||
        size_t(index.column()) >= headers_.size())
        return {};
    return cells_[size_t(index.row())][size_t(index.column())];
}

QVariant TGwCurveGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || size_t(section) >= headers_.size())
        return {};
    return headers_[size_t(section)];
}

// Without a curve the texts stay "?", whereas a curve without a data register shows address 0 and
// "$0000" for both words.
TCurvePanel CurveRowToPanel(const TTRIPElement *curve, const TK5TRIPCfgRegMap &map, const TGwRegImage &image)
{
    TCurvePanel p;
    if (!curve)
        return p;
    p.HasRow = true;
    p.Name = curve->Popis;
    // The index counts from 0 and the shown number from 1, so index 0 is labelled with 1.
    p.IDText = map.MBObj(GwLightType::Curve).DSObjName + QString::number(curve->MBIndex + 1);
    p.Address = std::max(curve->MBAddr, 0);
    p.InRaw = Hex4(p.Address > 0 ? image[p.Address] : 0);
    p.OutRaw = Hex4(p.Address > 0 ? image[p.Address + 1] : 0);
    return p;
}

// Takes the words as numbers rather than from the image, so the caller can pass values it has just
// read.
QString CurveLiveText(uint16_t input, uint16_t output)
{
    return QString::number(input) + QStringLiteral(" lux --> ") + LevelToStr(output);
}
