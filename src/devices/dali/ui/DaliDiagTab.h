// The DALI window's diagnostics tab (`tsDaliDiag`, developer functions only), laid out in
// DaliDiagTab.ui: "ReadData" asks the driver for its diagnostic blocks and the grid shows them
// decoded, refreshed with the window while the tab is shown; "DiagCmd" sends the diagnostic command
// chosen in the four lists.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TDaliDiagTab;
}
class TDALISEARCH;

class TDaliDiagTab : public QWidget {
    Q_OBJECT
public:
    TDaliDiagTab(TDALISEARCH &search, QWidget *parent = nullptr);
    ~TDaliDiagTab() override;

    // dDiagGridUpdate: the decoded rows into the grid, cells written only when they change.
    void DiagGridUpdate();
    // The command word the lists make now.
    uint32_t CommandWord() const;

private:
    void ResetChanged();

    std::unique_ptr<Ui::TDaliDiagTab> ui_;
    TDALISEARCH &search_;
};
