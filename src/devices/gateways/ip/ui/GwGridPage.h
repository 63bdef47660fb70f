// One object page of the gateway window: the grid of project devices for one gateway object type
// with its slot addresses. The address cell is edited through a drop-down list laid over the
// cell (double click, F2, F4, Insert; numpad + and - open it on the next or previous slot); a
// right click offers to copy the row's ID or code. Beside the grid the live data panel of the
// chosen row's slot.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QTableView;
class TGwDataPanelView;
class TGwGridModel;
class TPCBSetupModel;

class TGwGridPage : public QWidget {
    Q_OBJECT
public:
    TGwGridPage(TPCBSetupModel &model, int32_t gwType, const QString &gridName, QWidget *parent = nullptr);
    int32_t GwType() const { return type_; }
    QTableView *View() const { return view_; }
    QComboBox *Combo() const { return combo_; }
    QLabel *Caption() const { return caption_; }
    TGwDataPanelView *DataPanel() const { return panel_; }
    // Lays the slot list over the address cell of the current row (step: +1 next, -1 previous).
    void ShowCellCombo(int step, bool dropDown);

signals:
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CopyMenu(const QPoint &pos);
    void ComboChosen(int index);

    TPCBSetupModel &model_;
    int32_t type_;
    QLabel *caption_;
    QTableView *view_;
    TGwGridModel *gridModel_;
    QComboBox *combo_;
    int comboRow_ = 0;
    TGwDataPanelView *panel_ = nullptr;
};
