// The DALI window's DebugLamps page (`tsDbgLamps`, developer functions only): the 81 bus slots
// as a grid with their addresses, states, wanted and read groups and controller records, and
// three lists of lamp commands applied to the slot of the grid's current row.
#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QTableWidget;
class TDALISEARCH;

class TDaliDebugLampsTab : public QWidget {
    Q_OBJECT
public:
    TDaliDebugLampsTab(TDALISEARCH &search, QWidget *parent = nullptr);

    // LampsToGrid: the slots into the grid, cells written only when they change.
    void GridUpdate();
    // A lamp command changed the slots: the window refreshes its lists and address panel.
    std::function<void()> Changed;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void commandChosen(int list, int row);
    void refresh();

    TDALISEARCH &search_;
    QTableWidget *grid_ = nullptr;
    QComboBox *combos_[3] = {};
};
