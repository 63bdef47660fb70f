// The DALI window's diagnostics tab (`tsDaliDiag`, developer functions only): "ReadData" asks the
// driver for its diagnostic blocks and the grid shows them decoded, refreshed with the window while
// the tab is shown; "DiagCmd" sends the diagnostic command chosen in the four lists.
#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QTableWidget;
class TDALISEARCH;

class TDaliDiagTab : public QWidget {
    Q_OBJECT
public:
    TDaliDiagTab(TDALISEARCH &search, QWidget *parent = nullptr);

    // dDiagGridUpdate: the decoded rows into the grid, cells written only when they change.
    void DiagGridUpdate();
    // The command word the lists make now.
    uint32_t CommandWord() const;

private:
    void ResetChanged();

    TDALISEARCH &search_;
    QTableWidget *grid_ = nullptr;
    QComboBox *reset_ = nullptr, *test_ = nullptr, *tim_ = nullptr, *clear_ = nullptr;
    QPushButton *read_ = nullptr, *send_ = nullptr;
};
