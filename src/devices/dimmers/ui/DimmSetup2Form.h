// The newer dimmers' setup window: the device's names, manual options, search visibility,
// repeating and power-on test; per channel (tabs) the channel configuration with its levels,
// ramps, power-on level, mode options and curve; on DALI dimmers the device map, the DALI address
// of a channel and the controller's gear errors; the state groups of the four channels with
// their level commands, and the power dimmers' diagnostics. Its state and rules are
// TDimmSetup2Model's; the window is a TDeviceDialog over it whose state poll is the 200 ms state
// timer.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LevelStateGroup.h"
#include "devices/dali/ui/DaliCfgOpeners.h"
#include "devices/dimmers/DimmSetup2Model.h"

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TDimmSetup2Form;
}
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;
class QToolButton;
namespace pugi {
class xml_document;
}

class TDimmSetup2Form : public TDeviceDialog {
    Q_OBJECT
public:
    TDimmSetup2Form(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, bool DefV3, QWidget *parent = nullptr);
    ~TDimmSetup2Form() override;

    TDimmSetup2Model &Model() { return *model_; }
    QTimer *EditNewLevelTimer() const { return editNewLevelTimer_; }
    // The typed level of the channel taken over now (as the 1500 ms timer does).
    void EditNewLevelTimerTimer();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

protected:
    void updateWidgets() override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TakeTypedLevel();
    // The controls of one channel's state group, found by their tags.
    using TStateGroup = TLevelStateGroup;
    void BuildStateGroups();
    void SetTexts();
    void ConnectControls();
    void ConnectStateGroup(int32_t c);
    // The controls as the model says (updateWidgets runs it with the window's layout held).
    void ShowWidgets();
    void ShowTabs();
    void ShowStates(int32_t page);
    void ShowDaliPage();
    // The power stage's diagnostic words from the configuration memory.
    void ShowDiag();
    void SendLevel(int32_t c, int32_t level);
    // older: the button "Old", which always opens the older DALI window.
    void DALICfgBtnClick(bool older);
    QString L(const char *path) const;

    std::unique_ptr<Ui::TDimmSetup2Form> ui_;
    std::unique_ptr<TDimmSetup2Model> model_;
    const pugi::xml_document *doc_ = nullptr;
    std::array<TStateGroup, TDimmSetup2Model::Channels> st_;
    QTimer *editNewLevelTimer_ = nullptr;
    int32_t editChannel_ = -1;
    std::vector<int32_t> shownTabs_;
    bool debugVisible_ = false;
    // The state groups sit under the device's settings beside a channel page, and two by two in
    // place of the channel page on the page of all states.
    class QVBoxLayout *statesLayout_ = nullptr;
    class QGridLayout *allStatesLayout_ = nullptr;
    bool statesInGrid_ = false;
};
