// The setup window of the dimmers of the older definition: the device's names, manual options,
// search visibility, repeating and the DALI bus's power-on action; per channel tab the 7-byte
// channel configuration (minimum level, ramps, low-level time, power-failure state, the kind's
// option groups, a DALI channel's group target and addressing); the state groups of the four
// channels with their level commands; the power stages' diagnostics and the older DALI window.
// Its state and rules are TDimmSetupModel's; the window is a TDeviceDialog over it whose state
// poll is the 200 ms state timer.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LevelStateGroup.h"
#include "devices/dimmers/DimmSetupModel.h"

#include <array>
#include <memory>

namespace Ui {
class TDimmSetupForm;
}
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;
class QToolButton;
class QVBoxLayout;
namespace pugi {
class xml_document;
}

class TDimmSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TDimmSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TDimmSetupForm() override;

    TDimmSetupModel &Model() { return *model_; }
    QTimer *EditNewLevelTimer() const { return editNewLevelTimer_; }
    QTimer *ProcessTimer() const { return processTimer_; }
    // The typed level of the channel taken over now (as the 1500 ms timer does).
    void EditNewLevelTimerTimer();
    // The typed low-level time taken over now (as the 2000 ms timer does).
    void ProcessTimerTimer();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

protected:
    void updateWidgets() override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TakeTypedLevel();
    bool TakeDelay2();
    // The controls of one channel's state group, found by their tags.
    using TStateGroup = TLevelStateGroup;
    void BuildStateGroups();
    void SetTexts();
    void ConnectControls();
    void ConnectChannelPage();
    void ConnectStateGroup(int32_t c);
    // The handler of a change to the shown channel: nothing while the window maps itself or
    // shows no channel; else apply(channel, the signal's arguments) and the window maps again.
    template <class F>
    auto ChannelEdited(F apply)
    {
        return [this, apply](auto... v) {
            if (StateInit() || ShownChannel() < 0)
                return;
            apply(ShownChannel(), v...);
            Changed();
        };
    }
    void ShowTabs();
    void ShowChannelPage(int32_t c);
    // The controls as the model says (updateWidgets runs it with the window's layout held).
    void ShowWidgets();
    void SizeForLargestPage();
    void ShowStates(int32_t page);
    void RateOrModeChange();
    // Takes a low-level time still being typed into the shown channel without mapping the window
    // again (the tab bar calls it before it changes the page); true when there was one.
    bool CommitDelay2();
    void DaliAdresaButtonClick();
    void DALICfgBtnClick();
    // The channel the page shows (the selected tab's value); -1 on the page of all states.
    int32_t ShownChannel() const;
    QString L(const char *path) const;

    std::unique_ptr<Ui::TDimmSetupForm> ui_;
    std::unique_ptr<TDimmSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    std::array<TStateGroup, TDimmSetupModel::Channels> st_;
    QTimer *editNewLevelTimer_ = nullptr;
    QTimer *processTimer_ = nullptr;
    int32_t editChannel_ = -1;
    std::vector<int32_t> shownTabs_;
    // The state groups: beside a channel page one under another, on the page of all states two by
    // two in place of the channel page.
    QVBoxLayout *statesLayout_ = nullptr;
    QGridLayout *allStatesLayout_ = nullptr;
    bool statesInGrid_ = false;
};
