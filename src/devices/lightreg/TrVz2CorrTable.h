// The light-correction table of the light-sensor setup windows, without a window: how much light
// the regulator's own luminaire adds at the sensor and at a reference surface for eleven output
// levels, kept as configuration record type 2, index 1 of the window's record list.
//
// Record data: 11 entries of 4 bytes, entry e (0..10) for output level 10·e %:
//   4e, 4e+1     light measured in the device at that level, 16-bit light code, low byte first
//   4e+2, 4e+3   light on the reference surface, same coding
// The correction of an entry is reference − in device. A generated signed correction is stored as
// one value and one zero: positive as (0, code), negative as (code of the magnitude, 0).
//
// The grid shows a header row and the entries: 12 rows (entries 0-10) or, on devices with the
// 0x800 feature, 11 rows (entries 1-10; entry 0 is not shown and its delta counts as 0). Columns:
// 0 row number, 1 output level, 2 in device, 3 reference, 4 delta (or "delta / delta·m" with two
// delta columns, m being the LCORR1 multiplier of light configuration bytes 3-4).
#pragma once

#include "devices/lightreg/TrVz2LightCfg.h"
#include "devices/lightreg/TrVz2SetupModel.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class TZRF8CfgRecord;

namespace TrVz2Corr {
constexpr int32_t RecType = 2;
constexpr int32_t RecIndex = 1;
constexpr int32_t EntryCount = 11;
constexpr int32_t DataLen = 4 * EntryCount;
constexpr int32_t HeaderLen = 1;
// Type, index, data size and header length packed as the record manager's add expects.
constexpr uint32_t RecTypeIndexSize =
    uint32_t(RecType) | (uint32_t(RecIndex) << 8) | (uint32_t(DataLen) << 16) | (uint32_t(HeaderLen) << 24);

constexpr uint32_t FeatTable = 0x2000;    // the device keeps the table (generator offered)
constexpr uint32_t FeatTwoDeltas = 0x800; // LCORR1 scales a second delta; entry 0 not shown
constexpr int32_t MaxGenType = 5;

// The formulas of the generator window.
enum TCorrGenType : int32_t {
    CorrGenLinear = 1,     // correction growing linearly with the output
    CorrGenLog = 2,        // the logarithmic dimming curve over levels 1..254
    CorrGenLog55 = 3,      // the same curve over levels 74..254
    CorrGenDefault = 4,    // the built-in characteristic as it stands
    CorrGenParametric = 5, // the built-in characteristic scaled to the value at 100 %
};

// The value mode 4 uses in place of the text: about the correction of the built-in pair 10.
inline constexpr const char *DefaultCorr100Text = "411.8";

struct TCorrPair {
    uint16_t Dev = 0; // in-device code
    uint16_t Ref = 0; // reference code
    bool operator==(const TCorrPair &) const = default;
};
using TCorrPairs = std::array<TCorrPair, EntryCount>;

// The built-in characteristic (in-device and reference codes of entries 0..10).
const TCorrPairs &BuiltInPairs();

// The pairs a formula gives for the correction p at 100 %; nothing for a mode outside 1..5.
// Mode 4 ignores p.
std::optional<TCorrPairs> FormulaPairs(int32_t mode, double p);

// Entry e of the record, when its four bytes exist.
std::optional<TCorrPair> EntryOf(const TZRF8CfgRecord &rec, int32_t e);
// Writes entry e when its four bytes exist; true when they did.
bool SetEntry(TZRF8CfgRecord &rec, int32_t e, const TCorrPair &pair);

// Fills the record by a formula from the value text (mode 4 uses 411.8 whatever the text says).
// Nothing is written for a value within ±0.001 or a mode outside 1..5; only entries whose bytes
// exist are written. True when anything was written.
bool FillRecord(TZRF8CfgRecord &rec, int32_t mode, const QString &valueText);
} // namespace TrVz2Corr

// The table over the setup model: what the grid and the chart show, single-value editing and the
// generation, each marking the record list changed (ChangeCfgRec) when it writes.
class TTrVz2CorrTable {
public:
    // daliWindow: the DALI light sensor's window, which tests Regli2Used where the
    // second-generation window tests UsesRegli2Config; by default the model's window.
    explicit TTrVz2CorrTable(TTrVz2SetupModel &model);
    TTrVz2CorrTable(TTrVz2SetupModel &model, bool daliWindow);

    enum Column { ColNumber = 0, ColLevel = 1, ColDev = 2, ColRef = 3, ColDelta = 4, ColumnCount = 5 };

    // The table is shown, edited and generated at all.
    bool Applies() const;
    bool DaliWindow() const { return dali_; }
    TZRF8CfgRecord *Record() const;

    struct TLayout {
        bool TwoColumns = false;  // column 4 shows "delta / delta·m", the chart a fourth line
        bool FirstHidden = false; // entry 0 not shown (11 rows)
        double M = 1.0;           // multiplier of the second delta
        int32_t RowCount = 12;    // with the header row
    };
    TLayout Layout() const;
    // The entry a grid row shows; -1 for the header and rows outside the grid.
    int32_t EntryOfRow(int32_t row) const;
    // The output level text of a grid row ("0,0 %" .. "100 %"); empty for the header.
    QString LevelTextOfRow(int32_t row) const;

    struct TRow {
        int32_t Entry = -1;
        uint16_t DevCode = 0, RefCode = 0;
        double Dev = 0, Ref = 0, Delta = 0, Delta2 = 0;
        QString DevText, RefText, DeltaText;
    };
    struct TView {
        TLayout Layout;
        bool HasRecord = false;
        // Index = grid row; the header row and rows whose entry bytes are missing stay empty
        // (Entry -1).
        std::vector<TRow> Rows;
        // Chart lines 0-3 (in device, reference, delta, delta·m) with a point for every entry
        // whose bytes exist (also a hidden entry 0): x the output level in percent.
        std::array<std::vector<std::pair<double, double>>, 4> Series;
        bool SecondDeltaShown = false;
    };
    // CorrTabUpdate's data.
    TView View() const;

    // The raw code of a value cell (columns 2 and 3 of a data row whose bytes exist).
    std::optional<uint16_t> CellCode(int32_t row, int32_t col) const;
    // A value cell accepts editing: columns 2 and 3 of a data row, the table applying and the
    // record present.
    bool CellEditable(int32_t row, int32_t col) const;
    // The answer of the edit box for a value cell showing cellText: an answer that is empty or
    // equal to the cell text changes nothing; otherwise it is read as a number (not a number
    // counts as -10) and stored when above 0.001 and below 32,000. True when the record changed.
    bool SetCellValue(int32_t row, int32_t col, const QString &answer, const QString &cellText);

    // Fills an existing record by a formula (the window adds a missing record first); marks the
    // list changed when anything was written.
    bool Generate(int32_t mode, const QString &valueText);

    TTrVz2SetupModel &Model() const { return m_; }

private:
    TTrVz2SetupModel &m_;
    bool dali_ = false;
};

// The generator window's choice without the window: the formula and the correction at 100 %,
// typed directly or, in the measured mode, computed as reference − the device's own reading.
// An edit text that is not a number counts as -65000; OK is offered only for a value above
// -32000, so the caller only ever receives a number.
class TTrVz2CorrGen {
public:
    static constexpr double NoNumber = -65000;
    static constexpr double NumberLimit = -32000;

    // Inputs set by the caller before the showing.
    QString InitValue100 = QStringLiteral("0"); // the correction shown for 100 %
    QString ActMeasure;                         // the device's last actual light as text
    // Results.
    int32_t GenType = TrVz2Corr::CorrGenLog55;
    QString NewValue;

    // The edits' texts and what was read from them.
    QString ValueText, RefText, MeasText;
    double rMeasValue = NoNumber, rRefValue = NoNumber, rDeltaValue = NoNumber;
    bool Measured = false; // the reference and measurement rows are shown
    bool RefValid = true, MeasValid = true;

    // The showing: the measurement edit takes ActMeasure, the value edit InitValue100 ("0" when
    // empty), formula 3 is chosen.
    void Show();
    // A formula chosen (1..5; anything else leaves the choice as it is).
    void SelectType(int32_t type);
    // The value rows are shown for every formula except the built-in characteristic.
    bool ValueRowsShown() const { return GenType != TrVz2Corr::CorrGenDefault; }
    // The value edit changed (typed, or filled by the measured mode).
    void SetValueText(const QString &text);
    // The reference or measurement edit changed.
    void SetRefText(const QString &text);
    void SetMeasText(const QString &text);
    // "f()": from now on the value is reference − measurement; the value edit is emptied until
    // both are numbers.
    void SwitchToMeasured();
    bool OkEnabled() const { return rDeltaValue > NumberLimit; }

private:
    void CheckValEdit(int32_t aMode);
};
