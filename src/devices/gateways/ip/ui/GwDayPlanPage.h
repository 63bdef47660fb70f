// The day-plan page of the gateway window: every plan of the gateway's application with its
// addresses, its send period and every time stamp; a double click on a stamp opens the day-plan
// editor (two-day plans), one on the send period opens the list of periods over the cell. The data
// panel below shows the plan of the current row and reads its current value from the gateway.
// Its form is GwDayPlanPage.ui.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TGwDayPlanPage;
}

class QComboBox;
class QTableView;
class TGwDayPlanGridModel;
class TPCBSetupModel;
class TTRIPDayPlanEditForm;

class TGwDayPlanPage : public QWidget {
    Q_OBJECT
public:
    TGwDayPlanPage(TPCBSetupModel &model, QWidget *parent = nullptr);
    ~TGwDayPlanPage() override;

    QTableView *View() const;
    QComboBox *Combo() const { return combo_; }
    TGwDayPlanGridModel *GridModel() const { return gridModel_; }
    // Runs the editor modally (exec() unless replaced; tests drive the editor through it).
    std::function<int(TTRIPDayPlanEditForm &)> EditorRunner;

    // The grid from the rows, then the current row in the data panel.
    void Refresh();
    // The double-click action on the current cell: step moves the list's start item (+1, -1).
    void CellAction(int step);
    void EditDayPlan(int row);
    void ReadState();

signals:
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowPanel(bool force);
    void PeriodChosen(int index);

    TPCBSetupModel &model_;
    std::unique_ptr<Ui::TGwDayPlanPage> ui_;
    TGwDayPlanGridModel *gridModel_;
    QComboBox *combo_;
    int comboRow_ = 0;
    int shownIndex_ = -1;
    bool readPending_ = false;
};
