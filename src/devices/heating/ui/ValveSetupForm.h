// The valve drive's setup window: per channel tab the valve configuration (limits and their
// handling, PWM period, output mode, power-failure state, command watchdog, active level), the
// names, byte 27 and repeating; channel 0's state with its PWM timing, its level command and state
// read; with two channels or more the page of all channels with the read-all button, and for
// developers the drive's diagnostic grid. Its state and rules are TValveSetupModel's; the window
// is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/heating/ValveSetupModel.h"

#include <memory>

namespace Ui {
class TValveSetupForm;
}
namespace pugi {
class xml_document;
}
class QTimer;

class TValveSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TValveSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent = nullptr);
    ~TValveSetupForm() override;

    TValveSetupModel &Model() { return *model_; }
    // The channel the page shows (the tab's data).
    int32_t Channel() const;
    // One tick of the 200 ms state timer.
    void StateGrafikaTimerTimer();
    QTimer *EditNewLevelTimer() const { return editNewLevelTimer_; }
    // The typed level taken over now (as the 1500 ms timer does after the last key).
    void EditNewLevelTimerTimer();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent);

protected:
    void updateWidgets() override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TakeTypedLevel();
    void SetTexts();
    void ConnectControls();
    void ConnectChannelPage();
    void ConnectLevelControls();
    // The handler of a change to the shown channel: nothing while the window maps itself or
    // shows no channel; else apply(channel, the signal's arguments) and the page maps again.
    template <class F>
    auto ChannelEdited(F apply)
    {
        return [this, apply](auto... v) {
            if (StateInit() || Channel() < 0)
                return;
            apply(Channel(), v...);
            Changed();
        };
    }
    void FillPeriodCombo(int32_t c);
    void ShowTabs();
    void ShowChannelPage(int32_t c);
    void ShowChannelState();
    void ShowNewLevel();

    std::unique_ptr<Ui::TValveSetupForm> ui_;
    std::unique_ptr<TValveSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    QTimer *stateTimer_ = nullptr;
    QTimer *editNewLevelTimer_ = nullptr;
    std::vector<int32_t> shownTabs_;
};
