// The contents of the light page's correction-table group (LightSensTabGroup): a grid of the
// eleven output levels with the light measured in the device, on the reference surface and their
// delta, a chart of the same as lines, the raw code of the selected cell (a label the page may
// place in its hex panel), and a text in place of grid and chart when the device keeps no table
// yet. A view over TTrVz2CorrTable; the light page decides when its group is shown, calls
// CorrTabUpdate and hands its generator button's clicks to LightSensTabCorrBtnClick.
#pragma once

#include "devices/lightreg/TrVz2CorrTable.h"

#include <QWidget>
#include <QPoint>
#include <functional>
#include <memory>

namespace pugi {
class xml_document;
}
namespace Ui {
class TTrVz2CorrTableGroup;
}
class QLabel;
class QTableWidget;
class TLineChartView;
class TTrVz2LightPage;
class TZRF8CfgRecList;
class TZRF8CfgRecord;
class TZRF8Element;

// Adds a record (type, index, data size and header length packed as the record manager's add
// expects) to the list within the element's configuration memory, asking to free space in the
// record manager (opened with the given mode) when it does not fit; the record, or null. The
// record manager lives above the device kinds, so the program installs it at start-up; without
// it no record is added.
using TCorrTabRecordAdder =
    std::function<TZRF8CfgRecord *(TZRF8Element *, TZRF8CfgRecList &, uint32_t mode, uint32_t packed, QWidget *)>;
void SetCorrTabRecordAdder(TCorrTabRecordAdder adder);

class TTrVz2CorrTableGroup : public QWidget {
    Q_OBJECT
public:
    // daliWindow: hosted by the DALI light sensor's window (see TTrVz2CorrTable); by default
    // the model's window.
    TTrVz2CorrTableGroup(TTrVz2SetupModel &model, QWidget *parent);
    TTrVz2CorrTableGroup(TTrVz2SetupModel &model, QWidget *parent, bool daliWindow);
    ~TTrVz2CorrTableGroup() override;

    TTrVz2CorrTable &Table() { return table_; }
    // The raw code of the selected value cell ("0x" and four hex digits; empty otherwise).
    QLabel *HexLabel() const;
    TLineChartView *Chart() const;
    // The chart gives way while the calibration assistant's group is shown.
    void SetCalibShown(bool shown);

    // Draws the grid and the chart from the record.
    void CorrTabUpdate();
    // Fills the table by a formula of the generator (1-5); adds the record when it is missing
    // (asking to free configuration memory when it does not fit).
    void CorrTabGenerate(int32_t mode, const QString &valueText);
    // The generator button: asks for the formula and the value and generates. lastLightValue:
    // the last actual light the state page showed, offered as the device's own measurement
    // (the DALI window offers none).
    void LightSensTabCorrBtnClick(double lastLightValue);
    // The cell last edited ((-1, -1) for none; x the column, y the grid row with the header as 0).
    QPoint LastEdit() const { return lastEdit_; }

signals:
    // The record list changed in a way other pages show (a record added, a table generated):
    // the window refreshes the regulator and light pages.
    void ShadowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const pugi::xml_document *Doc() const;
    QString L(const char *path) const;
    void ShowCellCode(int row, int col);
    void SetupGridOnce();
    void SizeColumns();
    void LightSensTabGridDblClick();
    void LightSensTabGridEnter();
    void LightSensTabGridSelectCell(int tableRow, int col);
    void SelectGridCell(int row, int col);
    int CurrentGridRow() const;
    QString CellText(int row, int col) const;

    std::unique_ptr<Ui::TTrVz2CorrTableGroup> ui_;
    TTrVz2SetupModel &model_;
    TTrVz2CorrTable table_;
    QTableWidget *grid_ = nullptr;
    TLineChartView *chart_ = nullptr;
    QLabel *hexPanel_ = nullptr;
    QLabel *errPanel_ = nullptr;
    QPoint lastEdit_{-1, -1};
    int gridRows_ = 0; // with the header row; 0 until the grid is set up
    bool filling_ = false;
    bool calibShown_ = false;
};

// Fills the light page's correction-table group with the table: its code label goes into the
// page's hex panel, the page's refresh redraws it, the page's generator button opens the generator
// (offering the last light the state page showed), a generation refreshes the page and tells the
// window that the shadows changed, and the chart gives way to the calibration assistant's group
// while that is shown. The table belongs to the page.
TTrVz2CorrTableGroup *HostCorrTable(TTrVz2LightPage &page, TTrVz2SetupModel &model);
