/*
 * Turns the registers of the gateway's day plans and send periods into object rows, grid cells and
 * panel data, and the rows back into registers. The map decides which kind of plan applies, and
 * DayPlanType turns that into a layout which the text functions, the grid model and the panel all
 * follow. Rows must be built before the image is read or written, because both transfers visit
 * just the rows already in the list. The grid model stores finished texts, so a change in the rows
 * or the map shows after its next Update().
 */
#include "devices/gateways/ip/GwLightPages.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwDayPlan.h"
#include "model/AppSetup.h"

#include <bit>
#include <cmath>

namespace {

QString Two(int32_t v) { return QString::number(v).rightJustified(2, u'0'); }

QString Hex(uint32_t v, int digits)
{
    return QStringLiteral("$") + QString::number(v, 16).toUpper().rightJustified(digits, u'0');
}

// An address of 0 or below means the object has none and shows as a dash.
QString AddrText(int32_t a) { return a > 0 ? QString::number(a) : QStringLiteral("-"); }

} // namespace

TDayPlanLayout DayPlanType(const TK5TRIPCfgRegMap &map)
{
    TDayPlanLayout l;
    const TK5TRIPMBECfg &ct = map.MBObj(GwLightType::DayPlanCT);
    // One colour-temperature plan in the map is enough to hide the two-day plans. A stamp takes
    // four words there, two for the time and two for the value: a step of 112 words gives 28
    // stamps, 4 for each of seven days.
    if (ct.Count >= 1) {
        l.Type = GwLightType::DayPlanCT;
        l.Count = ct.Count;
        l.Stamps = ct.ConfigStep / 4;
        l.PerDay = l.Stamps / 7;
        return l;
    }
    const TK5TRIPMBECfg &two = map.MBObj(GwLightType::DayPlan);
    l.Count = two.Count;
    // A two-day stamp takes one word for the time and one for the value, so a step of 32 words
    // gives 16 stamps, 8 per day. Without plans Type stays DayPlan and the other fields are 0.
    l.Stamps = two.Count > 0 ? two.ConfigStep / 2 : 0;
    l.PerDay = l.Stamps / 2;
    return l;
}

TTRIPElement *GwRowOfIndex(TTRIPElement *first, int32_t type, int32_t index)
{
    int32_t n = 0;
    // The row limit ends the search even if the list were linked into a ring.
    for (TTRIPElement *r = first; r && n < TTRIPElement::kMaxRows; r = r->Next, ++n)
        if (r->MBType == type && r->MBIndex == index)
            return r;
    return nullptr;
}

void BuildLightRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, int32_t type)
{
    const TK5TRIPMBECfg &b = map.MBObj(type);
    TTRIPElement::Sort(first, type, 0);
    for (int32_t i = 0; i < b.Count; ++i) {
        // Rows are matched by object index, not by position, so a plan keeps its row and its own
        // name when the order changes. Just an empty name is filled in.
        if (TTRIPElement *row = GwRowOfIndex(first, type, i)) {
            if (row->RowIndex != i + 1)
                row->Move(first, i + 1);
            if (row->Popis.isEmpty())
                row->Popis = b.DSObjName + QLatin1Char('_') + QString::number(i + 1);
            continue;
        }
        auto *row = new TTRIPElement;
        row->MBType = type;
        row->MBIndex = i;
        row->Popis = b.DSObjName + QLatin1Char('_') + QString::number(i + 1);
        row->Insert(first, i + 1);
    }
    // Rows of objects the map no longer has, or whose block lies nowhere, go.
    for (TTRIPElement *r = TTRIPElement::FindRow(first, type, 0); r;) {
        // The next row is fetched first, since r may be deleted below.
        TTRIPElement *next = r->FindNext(type);
        if (r->UpdateMBData(map, false) <= 0) {
            r->Delete(first);
            delete r;
        }
        r = next;
    }
}

void RowsFromImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image, int32_t type)
{
    for (TTRIPElement *r = TTRIPElement::FindRow(first, type, 0); r; r = r->FindNext(type))
        r->ReadMBConfig(map, image, false);
}

void RowsToImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, TGwRegImage &image, int32_t type)
{
    for (TTRIPElement *r = TTRIPElement::FindRow(first, type, 0); r; r = r->FindNext(type))
        r->WriteMBConfig(map, image);
}

void BuildDayPlanRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image)
{
    // The rows have to exist before DayPlansFromImage, which fills rows but creates none.
    BuildLightRows(first, map, DayPlanType(map).Type);
    BuildLightRows(first, map, GwLightType::SendPeriod);
    DayPlansFromImage(first, map, image);
}

void DayPlansFromImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image)
{
    RowsFromImage(first, map, image, DayPlanType(map).Type);
    RowsFromImage(first, map, image, GwLightType::SendPeriod);
}

void DayPlansToImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, TGwRegImage &image)
{
    RowsToImage(first, map, image, DayPlanType(map).Type);
    RowsToImage(first, map, image, GwLightType::SendPeriod);
}

QString DayPlanTimeText(const TDayPlanLayout &l, uint32_t time, bool withSeconds)
{
    // Widened to 64 bits so that the factor 5 cannot overflow. A two-day time of 201 is 1005 s and
    // shows as 00:16:45; 17280 is exactly 86400 s, still valid, and shows as 24:00.
    const uint64_t s = l.ColourTemp() ? uint64_t(time) : uint64_t(time) * 5;
    if (s > 86400)
        return QStringLiteral("Unknown!");
    const int32_t h = int32_t(s / 3600), m = int32_t(s / 60 % 60), sec = int32_t(s % 60);
    if (sec != 0 || withSeconds)
        return Two(h) + QLatin1Char(':') + Two(m) + QLatin1Char(':') + Two(sec);
    return Two(h) + QLatin1Char(':') + Two(m);
}

QString DayPlanValueText(const TDayPlanLayout &l, uint32_t value, const TTRIPElement *rows)
{
    // Just the low byte of a two-day value word counts.
    if (!l.ColourTemp())
        return LightValueText(30, int32_t(value & 0xFF), rows, 0, QString(), true);
    // The 32 bits are the float itself, not a number to convert. 2700 K gives 370 mired. The limit
    // also keeps zero, negative and NaN values away from the division.
    const float x = std::bit_cast<float>(value);
    QString t = FloatToStrAuto(double(x)) + QStringLiteral(" K");
    if (x > 2000.0f)
        t += QStringLiteral(" (") + QString::number(std::lround(1000000.0 / double(x))) + QLatin1Char(' ') +
             MiredUnit() + QLatin1Char(')');
    return t;
}

QString SendPeriodText(uint32_t ms)
{
    // 1500 stays "1500 ms", while 60000 becomes "60 s"; minutes are not used here.
    if (ms % 1000 != 0)
        return QString::number(ms) + QStringLiteral(" ms");
    return QString::number(ms / 1000) + QStringLiteral(" s");
}

std::vector<std::pair<QString, int32_t>> SendPeriodChoices()
{
    // Each entry pairs its text with the period in ms. Look entries up by that number, not by
    // text: 60000 is listed as "1 min", but SendPeriodText calls it "60 s".
    std::vector<std::pair<QString, int32_t>> out{{QStringLiteral("-"), 0}};
    for (int32_t n = 120; n >= 1; --n)
        out.emplace_back(QString::number(n) + QStringLiteral(" min"), n * 60000);
    for (int32_t n = 59; n >= 20; --n)
        out.emplace_back(QString::number(n) + QStringLiteral(" s"), n * 1000);
    // The two zeros are part of the text, so n = 190 reads "19000 ms" and stands for 190 * 100.
    for (int32_t n = 190; n >= 50; --n)
        out.emplace_back(QString::number(n) + QStringLiteral("00 ms"), n * 100);
    return out;
}

bool SetDayPlanSendPeriod(TTRIPElement *first, int32_t planIndex, uint32_t ms)
{
    // planIndex counts from 0, unlike the grid rows of PlanAt and PeriodAt, which count from 1.
    TTRIPElement *p = GwRowOfIndex(first, GwLightType::SendPeriod, planIndex);
    if (!p)
        return false;
    if (p->MBConfigArray.size() < 2)
        p->MBConfigArray.resize(2, 0);
    // High word first: 70000 ms is stored as 1 and 4464. Just the row changes here; the image gets
    // the period with DayPlansToImage.
    p->MBConfigArray[0] = uint16_t(ms >> 16);
    p->MBConfigArray[1] = uint16_t(ms & 0xFFFF);
    return true;
}

// ---------------------------------------------------------------- grid

TGwDayPlanGridModel::TGwDayPlanGridModel(TTRIPElement *const &first, const TK5TRIPCfgRegMap &map, QObject *parent)
    : QAbstractTableModel(parent), first_(first), map_(map)
{
    // first_ refers to the owner's head pointer, so the model follows the list even when its first
    // row changes. That pointer and the map must outlive the model.
    Update();
}

TTRIPElement *TGwDayPlanGridModel::PlanAt(int32_t r) const
{
    // Row 0 must be refused, because FindRow takes 0 as "the first row of the type". The layout is
    // the one of the last Update.
    return layout_.Count > 0 && r >= 1 ? TTRIPElement::FindRow(first_, layout_.Type, r) : nullptr;
}

uint32_t TGwDayPlanGridModel::PeriodAt(int32_t r) const
{
    // A missing send-period row reads as 0.
    const TTRIPElement *p = r >= 1 ? TTRIPElement::FindRow(first_, GwLightType::SendPeriod, r) : nullptr;
    return p ? p->GetMBConfigReg(0, 4) : 0;
}

void TGwDayPlanGridModel::Update()
{
    writes_ = 0;
    const TDayPlanLayout l = DayPlanType(map_);
    const bool period = map_.MBObj(GwLightType::SendPeriod).Count > 0;
    // The send-period column pushes the stamp columns from 4 to 5; HasSendPeriod relies on this
    // number.
    const int32_t f = period ? 5 : 4;
    const int32_t tag = l.Type * 1000 + f + l.Stamps;
    // A map without plans still shows one empty row.
    const int32_t rows = l.Count > 0 ? l.Count : 1;
    // tag_ starts at -1, so the first call always resets. Later calls with the same layout keep
    // the cells, and views keep their selection and scroll position.
    if (tag != tag_ || int32_t(cells_.size()) != rows) {
        beginResetModel();
        tag_ = tag;
        layout_ = l;
        firstStamp_ = f;
        headers_.assign(size_t(f + l.Stamps), QString());
        headers_[1] = LngText(QStringLiteral("TRIP/Config/KBSheet/Desc"));
        headers_[2] = LngText(QStringLiteral("TRIP/Config/ModbusSheet/GridAddr"));
        headers_[3] = QStringLiteral(" CfgAddr");
        if (period)
            headers_[4] = QStringLiteral(" Send_period");
        // PerDay is a divisor below, hence the check. With 8 stamps per day, k = 9 is headed
        // "2_Time_2 -> 2_Value_2".
        for (int32_t k = 0; k < l.Stamps && l.PerDay > 0; ++k) {
            const QString day = QString::number(k / l.PerDay + 1), n = QString::number(k % l.PerDay + 1);
            headers_[size_t(f + k)] =
                day + QStringLiteral("_Time_") + n + QStringLiteral(" -> ") + day + QStringLiteral("_Value_") + n;
        }
        cells_.assign(size_t(rows), std::vector<QString>(headers_.size()));
        endResetModel();
    }
    if (l.Count <= 0)
        return;
    const bool withSeconds = IsDbgModeEnabled();
    std::vector<QString> line(headers_.size());
    for (int32_t r = 1; r <= l.Count; ++r) {
        // The line buffer is reused, so a row without a plan would otherwise show the texts of the
        // row before it.
        std::fill(line.begin(), line.end(), QString());
        line[0] = QString::number(r);
        if (const TTRIPElement *p = PlanAt(r)) {
            line[1] = p->Popis;
            line[2] = AddrText(p->MBAddr);
            line[3] = AddrText(p->MBCfgAddr);
            const auto &w = p->MBConfigArray;
            // Words beyond the end of the row's array read as 0, so a row not yet filled does no
            // harm.
            auto word = [&w](int32_t i) -> uint32_t { return i >= 0 && size_t(i) < w.size() ? w[size_t(i)] : 0; };
            for (int32_t k = 0; k < l.Stamps; ++k) {
                QString t;
                // All times come first, then all values. With 28 colour-temperature stamps, stamp
                // 1 has its time in words 2-3 and its value in words 58-59; with 16 two-day
                // stamps, stamp 3 uses words 3 and 19.
                if (l.ColourTemp())
                    t = DayPlanTimeText(l, word(2 * k) << 16 | word(2 * k + 1), true) + QStringLiteral(" -> ") +
                        DayPlanValueText(l, word(2 * l.Stamps + 2 * k) << 16 | word(2 * l.Stamps + 2 * k + 1), first_);
                else
                    t = DayPlanTimeText(l, word(k), withSeconds) + QStringLiteral(" -> ") +
                        DayPlanValueText(l, word(l.Stamps + k), first_);
                line[size_t(f + k)] = t;
            }
        }
        if (period) {
            const TTRIPElement *p = TTRIPElement::FindRow(first_, GwLightType::SendPeriod, r);
            line[4] = p ? SendPeriodText(p->GetMBConfigReg(0, 4)) : QStringLiteral("-");
        }
        std::vector<QString> &cur = cells_[size_t(r - 1)];
        for (size_t c = 0; c < line.size(); ++c) {
            // Unchanged texts are passed over, which keeps dataChanged and the count in writes_
            // down to real changes.
            if (cur[c] == line[c])
                continue;
            cur[c] = line[c];
            ++writes_;
            const QModelIndex i = index(r - 1, int(c));
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }
}

int TGwDayPlanGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cells_.size()); }

int TGwDayPlanGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant TGwDayPlanGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || size_t(index.row()) >= cells_.size() ||
        size_t(index.column()) >= headers_.size())
        return {};
    return cells_[size_t(index.row())][size_t(index.column())];
}

QVariant TGwDayPlanGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || size_t(section) >= headers_.size())
        return {};
    return headers_[size_t(section)];
}

// Shows the plan's present output value, taken from the image at the data address; the stamps play
// no part. Without a row the panel keeps its defaults.
TDayPlanPanel DayPlanRowToPanel(const TTRIPElement *row, const TDayPlanLayout &l, const TGwRegImage &image,
                                const TTRIPElement *rows)
{
    TDayPlanPanel p;
    if (!row)
        return p;
    p.HasRow = true;
    p.Name = row->Popis;
    p.Address = row->MBAddr;
    if (l.ColourTemp()) {
        const uint32_t v = row->MBAddr >= 1 ? image.GetImageLong(row->MBAddr) : 0;
        p.Raw = Hex(v, 8);
        // A colour temperature cannot be picked from a list, so its own text is the single choice.
        // The number beside it holds the float's bits.
        p.Choices.emplace_back(DayPlanValueText(l, v, rows), int32_t(v));
        p.Selected = 0;
        return p;
    }
    const uint32_t v = row->MBAddr >= 1 ? image[row->MBAddr] : 0;
    p.Raw = Hex(v, 4);
    p.Choices = DayPlanValueChoices(rows);
    // Selected stays -1 when no choice has the value; if several have it, the last one wins.
    for (size_t i = 0; i < p.Choices.size(); ++i)
        if (uint32_t(p.Choices[i].second) == v)
            p.Selected = int32_t(i);
    return p;
}
