// The older DALI configuration window, for the dimmers of the older definition: the search panel
// of its own 400 ms machine (scan the addressed gear, scan and address new gear, address everything
// anew; Stop, Write and discard of group changes), the groups tab and the bus tab (a service view)
// of the newer window in their older variants over the machine's records, the command log, and OK, which keeps the records in the
// project (only while no group change waits to be written). Closing releases the bus without
// blocking.
#pragma once

#include "devconfig/ui/DeviceDialog.h"

#include <QElapsedTimer>
#include <functional>
#include <memory>

namespace Ui {
class TDaliCfgFormOld;
}
class QTimer;
class TDaliBusTreeTab;
class TDaliGroupsTab;
class TDaliOldMachine;
class TZRF8Element;

class TDaliCfgFormOld : public TDeviceDialog {
    Q_OBJECT
public:
    TDaliCfgFormOld(TZRF8Element *element, bool online, QWidget *parent = nullptr);
    ~TDaliCfgFormOld() override;

    TDaliOldMachine &Machine() { return *machine_; }
    TDaliGroupsTab *GroupsTab() const { return groupsTab_; }
    TDaliBusTreeTab *BusTab() const { return busTab_; }
    QTimer *AutomatTimer() const { return timer_; }
    // One tick of the 400 ms timer, as the timer runs it.
    void AutomatTimerTimer();
    // How the window runs the dialogs it opens (the lamp name); tests fill them through widgets.
    std::function<int(QDialog &)> RunDialog;

protected:
    void updateWidgets() override;
    QString OkBlocker() const override;
    QString WriteSettings(const TWriteProgress &progress) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The groups tab and the bus tab in their older variants, and the empty command page.
    void addPages();
    // What the pages' actions do in this window.
    void connectPages();
    void connectButtons();
    void applyTexts();
    void groupListsUpdate();
    void searchStartBtnClick();
    void renameLamp(int32_t slot);
    void groupXLabelDblClick();
    void btnsPanelDblClick();

    std::unique_ptr<Ui::TDaliCfgFormOld> ui_;
    std::unique_ptr<TDaliOldMachine> machine_;
    TZRF8Element *element_;
    bool online_;
    TDaliGroupsTab *groupsTab_ = nullptr;
    TDaliBusTreeTab *busTab_ = nullptr;
    QWidget *cmdPage_ = nullptr; // `tsDaliCmd`, empty, for developers
    QTimer *timer_ = nullptr;
    qsizetype logShown_ = 0;
    bool releasing_ = false;
    int releaseResult_ = 0;
    QElapsedTimer releaseClock_;
};

// Shows the window modally over owner for the element; its modal result (1 OK, 2 cancel).
int32_t ShowDaliCfgFormOld(TZRF8Element *element, bool online, QWidget *owner);
