/*
 * Lays out the live raw words of the measuring memory in a grid, beside the quantities calculated
 * from them with the device's and with the new coefficients. Bind writes the fixed heads and must
 * come before Fill, which dereferences the machine it stores. Fill only formats LiveRaw,
 * LiveDevice and LiveNew from the shared calibration, so these must be current when it runs.
 * Toggling the box recalculates both result sets and then emits edited.
 */
#include "devices/sensors/ui/TAnalogCalibRawGroup.h"

#include "devices/sensors/AnalogCalibMachine.h"
#include "devices/sensors/ui/TAnalogCalibCells.h"
#include "model/Object.h"
#include "ui_TAnalogCalibRawGroup.h"

#include <QHeaderView>

using namespace AnalogCalibUi;

TTAnalogCalibRawGroup::TTAnalogCalibRawGroup(QWidget *parent)
    : QGroupBox(parent), ui_(std::make_unique<Ui::TTAnalogCalibRawGroup>())
{
    ui_->setupUi(this);
}

TTAnalogCalibRawGroup::~TTAnalogCalibRawGroup() = default;

void TTAnalogCalibRawGroup::Bind(TAnalogCalibMachine &machine, TZRF8Object *calObject)
{
    machine_ = &machine;
    calObject_ = calObject;
    QTableWidget *g = ui_->RAWGrid;
    g->setRowCount(7);
    g->setColumnCount(7);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    static const char *const heads[] = {"RAW [hex]",    "U_ADC [V]",    "Val (old Cx)",
                                        "Val (new Cx)", "Val (old Cx)", "Val (new Cx)"};
    for (int k = 0; k < 6; ++k)
        SetCell(g, 0, k + 1, QLatin1String(heads[k]));
    static const char *const rows[] = {"U_In", "I_In", "U_Hi", "U_Lo", "R_16k", "Rt_2k"};
    for (int k = 0; k < 6; ++k)
        SetCell(g, k + 1, 0, QLatin1String(rows[k]));
    // The current's raw word depends on where the device measures it.
    connect(ui_->RAWIlowBox, &QCheckBox::toggled, this, [this](bool on) {
        // Fill picks the raw word of the I_In row by this same flag, so storing it without
        // recalculating would put one word beside values worked out from another. The words
        // already held are reused, with no new read.
        TAnalogCalibration &c = machine_->Calib;
        c.UlowAtInput = on;
        TAnalogCalibration::EvaluateRaw(c.LiveRaw, c.Device, on, c.LiveDevice);
        TAnalogCalibration::EvaluateRaw(c.LiveRaw, c.New, on, c.LiveNew);
        emit edited();
    });
    // Connecting does not deliver the box's present state, so it is copied once here.
    machine.Calib.UlowAtInput = ui_->RAWIlowBox->isChecked();
}

void TTAnalogCalibRawGroup::Fill()
{
    QTableWidget *g = ui_->RAWGrid;
    TAnalogCalibration &c = machine_->Calib;
    // The words and values as the last tick read them from the measuring memory.
    const bool valid = calObject_ && calObject_->MemSlaveData.size() >= size_t(AnalogCal::SlaveSize);
    const QString over = T("AVInCalibration/Over");
    // The raw word behind each quantity (0 Uhi, 1 Ulo, 2 Uin).
    const int word[6] = {2, c.UlowAtInput ? 1 : 2, 0, 1, 2, 1};
    // Each quantity's unit step and unit text; R and Rt go without unit.
    static const double scale[6] = {1 / 4096.0, 1 / 2048.0, 1 / 4096.0, 1 / 16384.0, 1 / 4.0, 1 / 16.0};
    static const char *const unit[6] = {" V", " mA", " V", " V", "", ""};
    constexpr double kAdcVolt = 0.00005035477;
    for (int q = 0; q < 6; ++q) {
        const int row = q + 1;
        if (!valid) {
            // Starts at column 1 to keep the row's name; the dashes replace what an earlier read
            // left.
            for (int col = 1; col < 7; ++col)
                SetCell(g, row, col, QStringLiteral("-"));
            continue;
        }
        const uint16_t raw = c.LiveRaw[size_t(word[q])];
        const bool rawOver = raw >= 0xFFFC;
        SetCell(g, row, 1, rawOver ? over : Hex4(raw));
        // R_16k and Rt_2k stay empty here, as they use words 2 and 1, whose voltages the U_In and
        // U_Lo rows already show. A word of 0x8000 gives 1.65 V.
        SetCell(g, row, 2,
                q >= 4    ? QString()
                : rawOver ? over
                          : QString::number(raw * kAdcVolt, 'g', 5) + QStringLiteral(" V"));
        const auto value = [&](uint32_t v) {
            return TAnalogCalibration::FormatRawValue(v, false, true, false, scale[q], over) +
                   (v >= 0xFFFF ? QString() : QLatin1String(unit[q]));
        };
        SetCell(g, row, 3, value(c.LiveDevice[size_t(q)]));
        SetCell(g, row, 4, value(c.LiveNew[size_t(q)]));
        SetCell(g, row, 5, Hex4(c.LiveDevice[size_t(q)]));
        SetCell(g, row, 6, Hex4(c.LiveNew[size_t(q)]));
    }
    // The corner: the reference voltage the device derives from word 3.
    const int64_t w3 = valid ? TAnalogCalibration::SlaveValue(calObject_->MemSlaveData, 6, 2) : 0;
    // The test for a positive word also prevents a division by zero, since w3 is 0 without valid
    // memory. The division is between integers and drops the fraction before scaling: a word of
    // 1500 gives 11184, shown as 3.3421 V.
    SetCell(g, 0, 0,
            w3 > 0 ? QString::number(double(0xFFFFFF / w3) * 0.00029882812, 'g', 5) + QStringLiteral(" V")
                   : QStringLiteral("-"));
    g->resizeColumnsToContents();
}
