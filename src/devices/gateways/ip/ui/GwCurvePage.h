// The curve page of the gateway window: every light curve of the gateway's application with its
// data address, its input (an analog value of the gateway) and its points. A double click (or F2,
// F4, Insert, numpad + and -) on the input opens the list of inputs over the cell, one on a point
// opens the curve editor (input in lux, output in percent). The data panel below reads the curve's
// current input and output from the gateway. Its form is GwCurvePage.ui.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TGwCurvePage;
}

class QComboBox;
class QTableView;
class TGwCurveGridModel;
class TPCBSetupModel;
class TTRVZCurveEditForm;

class TGwCurvePage : public QWidget {
    Q_OBJECT
public:
    TGwCurvePage(TPCBSetupModel &model, QWidget *parent = nullptr);
    ~TGwCurvePage() override;

    QTableView *View() const;
    QComboBox *Combo() const { return combo_; }
    TGwCurveGridModel *GridModel() const { return gridModel_; }
    // Runs the editor modally (exec() unless replaced; tests drive the editor through it).
    std::function<int(TTRVZCurveEditForm &)> EditorRunner;

    // The grid from the rows, then the current row in the data panel.
    void Refresh();
    // The double-click action on the current cell: step moves the list's start item (+1, -1).
    void CellAction(int step);
    void EditCurveRow(int row);
    void ReadState();

signals:
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowPanel(bool force);
    void InputChosen(int index);
    void ReadFinished();

    TPCBSetupModel &model_;
    std::unique_ptr<Ui::TGwCurvePage> ui_;
    TGwCurveGridModel *gridModel_;
    QComboBox *combo_;
    int comboRow_ = 0;
    int shownIndex_ = -1;
    bool readPending_ = false;
};
