// The pages of the gateway's own lighting behaviour without their widgets: the day plans (time
// schedules of output values), with their send periods. The plans live in the window's object rows
// (TTRIPElement) like every configuration object without a grid; the rows are named and ordered
// when a map is applied, filled from the register image after a read and written back before a
// write.
#pragma once

#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwRegMap.h"
#include "devices/gateways/ip/GwRows.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace GwLightType {
constexpr int32_t Curve = 10;
constexpr int32_t CurveInput = 11;
constexpr int32_t Zone = 12;
constexpr int32_t DayPlan = 13;   // two days: the first and the next ones
constexpr int32_t DayPlanCT = 14; // colour temperature, seven days, shown only
constexpr int32_t SendPeriod = 15;
} // namespace GwLightType

// The kind of plans the map holds: colour-temperature plans when there is one, else two-day plans.
struct TDayPlanLayout {
    int32_t Type = GwLightType::DayPlan;
    int32_t Count = 0;
    int32_t Stamps = 0; // all days together
    int32_t PerDay = 0;
    bool ColourTemp() const { return Type == GwLightType::DayPlanCT; }
};
TDayPlanLayout DayPlanType(const TK5TRIPCfgRegMap &map);

// The row of that type and object index, none when there is none.
TTRIPElement *GwRowOfIndex(TTRIPElement *first, int32_t type, int32_t index);
// One row per object 0 .. Count - 1 of the type at RowIndex index + 1, a missing one named
// DSObjName + "_" + (index + 1); rows that get no configuration register are taken out.
void BuildLightRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, int32_t type);
void RowsFromImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image, int32_t type);
void RowsToImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, TGwRegImage &image, int32_t type);

// The plan rows (of the map's plan kind) and the send-period rows, read from the image.
void BuildDayPlanRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image);
void DayPlansFromImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image);
void DayPlansToImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, TGwRegImage &image);

// A stamp's time: "HH:MM" or "HH:MM:SS" (seconds when asked or not a whole minute), "Unknown!"
// beyond the day. Two-day plans count in 5 s units, colour-temperature plans in seconds.
QString DayPlanTimeText(const TDayPlanLayout &l, uint32_t time, bool withSeconds);
// A stamp's value: kelvin (with mired above 2000 K) for colour-temperature plans, else the
// output value's text (empty for a value without one).
QString DayPlanValueText(const TDayPlanLayout &l, uint32_t value, const TTRIPElement *rows);
// A send period: whole seconds with " s", else milliseconds with " ms".
QString SendPeriodText(uint32_t ms);
// The in-cell list of send periods: "-" (0), 120 .. 1 min, 59 .. 20 s, 19000 .. 5000 ms by 100.
std::vector<std::pair<QString, int32_t>> SendPeriodChoices();
// The period of the plan with that index (its send-period row's words 0-1); false without a row.
bool SetDayPlanSendPeriod(TTRIPElement *first, int32_t planIndex, uint32_t ms);

// The day-plan grid: row number, name, data and configuration address, the send period when the
// map has them, then one column per stamp of all days. Update() refreshes the cells and tells a
// view only of cells whose text changed; the header is rebuilt when the layout changes.
class TGwDayPlanGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGwDayPlanGridModel(TTRIPElement *const &first, const TK5TRIPCfgRegMap &map, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Update();
    TDayPlanLayout Layout() const { return layout_; }
    bool HasSendPeriod() const { return firstStamp_ == 5; }
    int32_t FirstStampColumn() const { return firstStamp_; }
    // The plan row shown at grid row r (1-based), none for an empty row.
    TTRIPElement *PlanAt(int32_t r) const;
    // The period in ms shown at grid row r.
    uint32_t PeriodAt(int32_t r) const;
    // Cells written by the last Update (the view repaints only these).
    int32_t LastWrites() const { return writes_; }

private:
    TTRIPElement *const &first_;
    const TK5TRIPCfgRegMap &map_;
    TDayPlanLayout layout_;
    int32_t tag_ = -1;
    int32_t firstStamp_ = 4;
    std::vector<QString> headers_;
    std::vector<std::vector<QString>> cells_;
    int32_t writes_ = 0;
};

// What the day-plan data panel shows of a plan.
struct TDayPlanPanel {
    bool HasRow = false;
    QString Name = QStringLiteral("?");
    int32_t Address = 0;
    QString Raw;
    std::vector<std::pair<QString, int32_t>> Choices;
    int32_t Selected = -1; // index into Choices
};
TDayPlanPanel DayPlanRowToPanel(const TTRIPElement *row, const TDayPlanLayout &l, const TGwRegImage &image,
                                const TTRIPElement *rows);
