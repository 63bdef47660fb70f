// The zone page of the gateway window: every lighting zone of the gateway's application with its
// output object, day plan, levels, timer and motion detectors. A double click (or F2, F4, Insert,
// numpad + and -) on a value opens the list of values over the cell; on the detectors it opens the
// list of the map's contact objects over the grid. The data panel below reads the zone's day-plan
// value and output from the gateway and can override the day plan's current value. Its form is
// GwZonePage.ui.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TGwZonePage;
}

class QComboBox;
class QTableView;
class TGwZoneGridModel;
class TPCBSetupModel;

class TGwZonePage : public QWidget {
    Q_OBJECT
public:
    TGwZonePage(TPCBSetupModel &model, QWidget *parent = nullptr);
    ~TGwZonePage() override;

    QTableView *View() const;
    QComboBox *Combo() const { return combo_; }
    TGwZoneGridModel *GridModel() const { return gridModel_; }

    // The grid from the rows, then the current row in the data panel.
    void Refresh();
    // The double-click action on the current cell: step moves the list's start item (+1, -1).
    void CellAction(int step);
    void ReadState();
    void WritePlanValue();

signals:
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowPanel(bool force);
    void ValueChosen(int index);
    void PlanValueChosen(int index);
    void PirSet();
    void Finished();
    void ResizeColumns();

    TPCBSetupModel &model_;
    std::unique_ptr<Ui::TGwZonePage> ui_;
    TGwZoneGridModel *gridModel_;
    QComboBox *combo_;
    int comboRow_ = 0;
    int comboColumn_ = 0;
    int pirRow_ = 0;
    int planComboRead_ = -1; // the item of the value last shown or read
    int shownIndex_ = -1;
    enum class TPending { None, Read, Write } pending_ = TPending::None;
};
