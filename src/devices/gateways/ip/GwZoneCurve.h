// The gateway's lighting zones and light curves without their widgets. A zone takes its output
// from a day plan or from its levels, lowers it by a timer and follows up to 32 motion detectors;
// it publishes its output on the virtual percent object of the same index. A curve turns the
// value of an analog input (usually a light sensor, in lux) into an output value through up to 16
// points. Both live in the window's object rows (TTRIPElement) like the day plans: named and
// ordered when a map is applied, filled from the register image after a read and written back
// before a write.
#pragma once

#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwRegMap.h"
#include "devices/gateways/ip/GwRows.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TGwObjectGrid;

using TGwChoices = std::vector<std::pair<QString, int32_t>>;

// ---------------------------------------------------------------- zones

// Zone configuration words: 0 off level (high byte) and day-plan number (low byte); 1 normal
// level (high) and low level (low); 2 the low level's timer in 15 s units (low byte); 3 and 4
// the motion-detector mask, bits 0-15 and 16-31 (bit i = contact object i + 1).
namespace GwZoneCol {
constexpr int32_t Name = 1;
constexpr int32_t Output = 2; // the virtual percent object of the zone
constexpr int32_t DayPlan = 3;
constexpr int32_t Normal = 4;
constexpr int32_t Low = 5;
constexpr int32_t Off = 6;
constexpr int32_t Timer = 7;
constexpr int32_t Motion = 8;
constexpr int32_t Count = 9;
} // namespace GwZoneCol

void BuildZoneRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image);
void ZonesFromImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image);
void ZonesToImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, TGwRegImage &image);

// The value a zone column holds (3 to 8); 0 for other columns.
uint32_t ZoneValue(const TTRIPElement &zone, int32_t column);
// Stores a value of column 3 to 8 into its byte or words; false for another column.
bool SetZoneValue(TTRIPElement &zone, int32_t column, uint32_t value);
// A column's value as text (LightValueText of the column's kind), "?" fallback unless asked not.
QString ZoneValueText(int32_t column, int32_t value, const TTRIPElement *rows, const TK5TRIPCfgRegMap &map,
                      bool noFallback);
// The set detectors: "1,17," with "(n?)," for a bit beyond the map's contact objects.
QString ZoneMotionText(uint32_t mask, int32_t contactCount);
// The in-cell list of a value column: levels (4-6) from high to low, the day plan (3) and the
// timer (7) from low to high; only values with a text.
TGwChoices ZoneValueChoices(int32_t column, const TTRIPElement *rows, const TK5TRIPCfgRegMap &map);

// One motion detector the zone may follow: a contact object of the map, with the project device
// assigned to its slot on the contact page.
struct TZonePirItem {
    QString Text;
    uint32_t Bit = 0;
    bool Checked = false;
};
std::vector<TZonePirItem> ZonePirItems(uint32_t mask, const TK5TRIPCfgRegMap &map, const TGwObjectGrid &contacts);

// The zone grid: row number, name, output object, day plan, the three levels, timer, detectors.
class TGwZoneGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGwZoneGridModel(TTRIPElement *const &first, const TK5TRIPCfgRegMap &map, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Update();
    // The zone shown at grid row r (1-based), none for an empty row.
    TTRIPElement *ZoneAt(int32_t r) const;
    int32_t LastWrites() const { return writes_; }

private:
    TTRIPElement *const &first_;
    const TK5TRIPCfgRegMap &map_;
    std::vector<QString> headers_;
    std::vector<std::array<QString, GwZoneCol::Count>> cells_;
    int32_t writes_ = 0;
};

// What the zone data panel shows: the zone's day plan with its current value, and the zone's
// output (the high byte of its virtual percent object's data word).
struct TZonePanel {
    bool HasRow = false;
    QString Name;
    QString PlanLabel;
    int32_t PlanAddress = 0; // 0: no plan to read ("-")
    QString PlanRaw = QStringLiteral("-");
    bool PlanListVisible = false;
    TGwChoices PlanChoices;
    int32_t PlanSelected = -1;
    QString ValueLabel;
    int32_t ValueAddress = 0;
    QString ValueRaw = QStringLiteral("-");
    QString ValueText;
};
TZonePanel ZoneRowToPanel(const TTRIPElement *zone, const TK5TRIPCfgRegMap &map, const TGwRegImage &image,
                          const TTRIPElement *rows);

// ---------------------------------------------------------------- curves

// Curve configuration words: 16 inputs (lux), then 16 output values; point k is (k, k + 16).
// Points after the last used one repeat it. The curve's input is the number (1-based) of an
// analog-value object, in word 0 of the curve-input object of the same index.
namespace GwCurveCol {
constexpr int32_t Name = 1;
constexpr int32_t Address = 2;
constexpr int32_t Input = 3;
constexpr int32_t FirstPoint = 4;
} // namespace GwCurveCol

void BuildCurveRows(TTRIPElement *&first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image);
void CurvesFromImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, const TGwRegImage &image);
void CurvesToImage(TTRIPElement *first, const TK5TRIPCfgRegMap &map, TGwRegImage &image);

QString LuxToStr(uint32_t value);
// "-" for none, "(n)?" beyond the map's analog values, else the analog value with its register.
QString CurveInputText(int32_t input, const TK5TRIPCfgRegMap &map);
// "-" (0) and the analog values 1 .. their count (an input names an analog value).
TGwChoices CurveInputChoices(const TK5TRIPCfgRegMap &map);
// The input of the curve with that index; false without its curve-input row.
bool SetCurveInput(TTRIPElement *first, int32_t curveIndex, uint16_t input);
uint16_t CurveInput(const TTRIPElement *first, int32_t curveIndex);

// The points of a curve as the curve editor takes them: N points kept, Count of them in use.
struct TCurvePoints {
    int32_t N = 0;
    int32_t Count = 0;
    std::array<uint16_t, 16> X{};
    std::array<uint16_t, 16> Y{};
};
TCurvePoints CurveToPoints(const TTRIPElement &curve);
// The edited points back into the words: the last point repeated to the end, (0, 0) when none.
void CurveFromPoints(TTRIPElement &curve, const std::array<uint16_t, 16> &x, const std::array<uint16_t, 16> &y,
                     int32_t count);

// The curve grid: row number, name, data address, input, then one column per point.
class TGwCurveGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TGwCurveGridModel(TTRIPElement *const &first, const TK5TRIPCfgRegMap &map, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Update();
    TTRIPElement *CurveAt(int32_t r) const;
    int32_t LastWrites() const { return writes_; }

private:
    TTRIPElement *const &first_;
    const TK5TRIPCfgRegMap &map_;
    std::vector<QString> headers_;
    std::vector<std::vector<QString>> cells_;
    int32_t writes_ = 0;
};

// What the curve data panel shows: the curve's live input and output words.
struct TCurvePanel {
    bool HasRow = false;
    QString Name = QStringLiteral("?");
    QString IDText = QStringLiteral("?");
    int32_t Address = 0; // the input word; the output word follows
    QString InRaw = QStringLiteral("?");
    QString OutRaw = QStringLiteral("?");
};
TCurvePanel CurveRowToPanel(const TTRIPElement *curve, const TK5TRIPCfgRegMap &map, const TGwRegImage &image);
// The unit label after a read: "<input> lux --> <output>".
QString CurveLiveText(uint16_t input, uint16_t output);
