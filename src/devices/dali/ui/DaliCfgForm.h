// The DALI configuration window: the search panel over the element's commissioning machine
// (lock, scans, search, addressing, write, the repair and erase buttons, the progress and the
// panel of the 64 short addresses; the "..." menu with the rarely used of them), the report of a
// search with its buttons, the reconnect panel when the link or the device is lost, the
// developer's state lines, and OK, which keeps the bus slots in the project. The
// window never sends anything itself: its 200 ms timer steps the machine, whose commands the
// command engine carries out. Closing while the bus is held first releases it without blocking:
// the machine's own release, then the release written straight to the driver, then the newer
// drivers' finishing seconds (TDALISEARCH::CloseStep), timed by the window's ticks.
#pragma once

#include "devconfig/ui/DeviceDialog.h"

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Ui {
class TDaliCfgForm;
}
class QAbstractButton;
class QAction;
class QMenu;
class QTimer;
class TDALISEARCH;
class TDaliAddrPanel;
class TDaliBusTreeTab;
class TDaliConsoleTab;
class TDaliDebugLampsTab;
class TDaliDebugTab;
class TDaliDiagTab;
class TDaliGroupsTab;
class TZRF8Element;

// What the window asks of the program's link: whether the transceiver is connected, and a
// reconnect.
struct TDaliCfgLink {
    TDaliCfgLink() = default;
    TDaliCfgLink(std::function<bool()> isConnected, std::function<void()> connectAgain,
                 std::function<void(TZRF8Element *, uint64_t)> leftWrite = nullptr)
        : connected(std::move(isConnected)), reconnect(std::move(connectAgain)), writeLeft(std::move(leftWrite))
    {
    }
    std::function<bool()> connected;
    std::function<void()> reconnect;
    // A write a window leaves under way as it closes (the controller's configuration written
    // from its window, then OK before the device answered), with the refusal mark taken when it
    // was sent: the program follows it from here and tells its end, a refusal with its reason.
    std::function<void(TZRF8Element *element, uint64_t refusalsFrom)> writeLeft;
};

class TDaliCfgForm : public TDeviceDialog {
    Q_OBJECT
public:
    TDaliCfgForm(TZRF8Element *element, bool online, TDaliCfgLink link, QWidget *parent = nullptr);
    ~TDaliCfgForm() override;

    TDALISEARCH &Search() { return *search_; }
    QTimer *AutomatTimer() const { return timer_; }
    // One tick of the 200 ms timer, as the timer runs it.
    void AutomatTimerTimer();
    // The search panel word last applied (DaliCtl bits).
    uint32_t ControlsState() const { return controls_; }
    // True while the window waits for the bus to be released before it closes.
    bool Releasing() const { return releasing_; }
    TDaliGroupsTab *GroupsTab() const { return groupsTab_; }
    TDaliBusTreeTab *BusTreeTab() const { return busTab_; }
    TDaliDiagTab *DiagTab() const { return diagTab_; }
    TDaliDebugTab *DebugTab() const { return debugTab_; }
    TDaliDebugLampsTab *DebugLampsTab() const { return debugLampsTab_; }
    TDaliConsoleTab *ConsoleTab() const { return consoleTab_; }
    // The "..." menu: the twins of the search buttons, and the "beta" submenu.
    QMenu *SearchAdvancePopupMenu() const { return advanceMenu_; }
    // How the window's small dialogs (the lamp edit window) are shown: exec() unless a test
    // works them.
    std::function<int(QDialog &)> RunDialog;
    // The lamp edit window for a slot, opened by a lamp command (menu item or double click).
    void OpenLampEdit(int32_t slot, uint32_t cmd);
    // Refills the group lists and the bus tree from the slots.
    void GroupListsUpdate();

protected:
    void updateWidgets() override;
    // OK with changed groups or addresses not yet on the bus: the installer is told where they
    // wait and how they are written, and may stay to write them.
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSearchPanel();
    void addPages();
    void applyTexts();
    void connectButtons();
    void makeTimers();
    void buildAdvanceMenu();
    void searchBtnClick(QAbstractButton *b);
    void searchAction(int32_t tag);
    void btnsPanelDblClick();
    // The search report centred over the window.
    void placeReport();
    // The developer's lines: the controller's state bytes, the machine's state, the Debug page's.
    void stateLinesUpdate();
    void showReport(bool modal, const QString &text, const QString &button1, const QString &button2,
                    const QString &button3);

    std::unique_ptr<Ui::TDaliCfgForm> ui_;
    std::unique_ptr<TDALISEARCH> search_;
    TZRF8Element *element_;
    bool online_;
    TDaliCfgLink link_;
    TDaliAddrPanel *addrPanel_ = nullptr;
    TDaliGroupsTab *groupsTab_ = nullptr;
    TDaliBusTreeTab *busTab_ = nullptr;
    TDaliDiagTab *diagTab_ = nullptr; // developer functions only
    TDaliDebugTab *debugTab_ = nullptr;
    TDaliDebugLampsTab *debugLampsTab_ = nullptr;
    TDaliConsoleTab *consoleTab_ = nullptr;
    QMenu *advanceMenu_ = nullptr;
    QMenu *betaMenu_ = nullptr;
    // The menu twins of the search buttons with the state-word bits that show them.
    struct TMenuTwin {
        QAction *action;
        int visibleBit, otherBit; // otherBit: the reply-cache form's bit, -1 none
    };
    std::vector<TMenuTwin> twins_;
    // One step of the machine, deltaMs after the last; tick: the 200 ms timer's own step.
    void stepMachine(uint32_t deltaMs, bool tick);
    // The machine's next step as soon as it is free (while the tick runs).
    void stepSoon();
    // Steps the machine when the answer it waits for is in.
    void answerLook();
    QTimer *timer_ = nullptr;
    QTimer *answerTimer_ = nullptr; // looks for the answer the machine waits for
    QElapsedTimer sinceStep_;       // since the machine's last step
    uint32_t controls_ = 0;
    bool releasing_ = false;
    int releaseResult_ = 0;
    int releaseTicks_ = 0;
};

// Shows the window modally over owner for the element; its modal result.
int32_t ShowDaliCfgForm(TZRF8Element *element, bool online, const TDaliCfgLink &link, QWidget *owner);
