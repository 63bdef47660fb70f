// The setup window of the first-generation light sensors: the device's name, manual options and
// search visibility above; the state page (states of the motion sensor and the regulator, the
// regulator's control command, identification and the two switch commands), the PIR, light and
// regulator pages; the developer panel (sensor enables, the motion sensor's state bits, the
// command codes, the configuration-memory viewer) widens the window. The rules are
// TTrVzSetupModel's and TTrVzStateModel's; typed values are taken after a pause or on leaving
// their edit.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/lightreg/TrVzSetupModel.h"
#include "devices/lightreg/TrVzStateModel.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class TBaseSetupGroups;

class TTRVZSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTRVZSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TTRVZSetupForm() override;

    TTrVzSetupModel &Model() { return *model_; }
    TTrVzStateModel &State() { return *state_; }
    QTimer *PirChangeTimer() const { return pirTimer_; }
    QTimer *RegliChangeTimer() const { return regliTimer_; }
    QTimer *ControlChangeTimer() const { return controlTimer_; }
    // The typed values taken now, as the pause timers do.
    void PirChangeTimerTimer();
    void RegliChangeTimerTimer();
    void ControlChangeTimerTimer();
    // One state timer tick at the given clock time (the poll uses the program's clock).
    void StateTick(int64_t nowMs);
    bool Wide() const { return wide_; }

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

protected:
    void updateWidgets() override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    void Build();
    QWidget *BuildStatePage();
    QWidget *BuildPirPage();
    QWidget *BuildLightPage();
    QWidget *BuildRegliPage();
    QGroupBox *TxGroup(const char *title, const char *name, const QString &prefix,
                       const std::array<const char *, 3> &boxNames, std::array<QCheckBox *, 3> &boxes, bool row) const;
    QWidget *BuildDevPanel();
    void ShowPirPage();
    void ShowLightPage();
    void ShowRegliPage();
    void ShowDeviceState();
    void ControlGroupUpdate();
    void PirBoxClick();
    void RegliBoxClick();
    TTrVzSetupModel::TRegliEdits RegliEdits() const;
    void ControlBoxClick();
    void Send(TTrVzStateModel::TButton button);
    void AdvanceClick();
    QString L(const char *path) const;

    TZRF8Element *prvek_;
    std::unique_ptr<TTrVzSetupModel> model_;
    std::unique_ptr<TTrVzStateModel> state_;
    int loading_ = 0; // the pages are being loaded: control signals are not edits
    bool wide_ = false;

    QTabWidget *pages_ = nullptr;
    QLineEdit *labelEdit_ = nullptr;
    TBaseSetupGroups *baseGroups_ = nullptr;
    QWidget *devPanel_ = nullptr;
    QComboBox *templateCombo_ = nullptr;
    QPushButton *advanceBtn_ = nullptr;
    QTimer *pirTimer_ = nullptr, *regliTimer_ = nullptr, *controlTimer_ = nullptr;

    // PIR page
    QCheckBox *trimBox_ = nullptr, *tcModeBox_ = nullptr, *ponBox_ = nullptr, *tModeBox_ = nullptr;
    QLineEdit *timeEdit_ = nullptr, *lightEdit_ = nullptr, *sensEdit_ = nullptr;
    QToolButton *timeDown_ = nullptr, *timeUp_ = nullptr, *lightDown_ = nullptr, *lightUp_ = nullptr;
    QLabel *timeSetupLabel_ = nullptr, *insensLabel_ = nullptr;
    QComboBox *pirModeCombo_ = nullptr;
    QGroupBox *actOnGroup_ = nullptr, *actOffGroup_ = nullptr;
    std::array<QComboBox *, 3> onCombos_{}, offCombos_{}; // mode, low time, normal time
    std::array<QCheckBox *, 3> pirTx_{}, lightTx_{}, regliTx_{};
    std::array<QCheckBox *, 3> pirEnables_{};

    // Regulator page
    std::array<QLineEdit *, 3> levelEdits_{}; // normal, low, switch-off
    std::array<QSlider *, 3> levelBars_{};
    std::array<QWidget *, 3> levelRows_{};
    QLineEdit *offTimeEdit_ = nullptr, *lowTimeEdit_ = nullptr, *highTimeEdit_ = nullptr, *preloadEdit_ = nullptr;
    QWidget *offTimeRow_ = nullptr;
    QLabel *preloadLabel_ = nullptr;
    QToolButton *preloadDown_ = nullptr, *preloadUp_ = nullptr;
    QComboBox *hystCombo_ = nullptr, *stepCombo_ = nullptr, *periodCombo_ = nullptr, *riseCombo_ = nullptr,
              *decayCombo_ = nullptr, *lowLeaveBox_ = nullptr;
    QLabel *hystUnit_ = nullptr, *periodLabel_ = nullptr, *periodUnit_ = nullptr;
    QGroupBox *ponGroup_ = nullptr;
    std::array<QRadioButton *, 5> ponRadios_{};
    QSlider *minLevelBar_ = nullptr, *offsetBar_ = nullptr;
    QLabel *minLevelLabel_ = nullptr, *offsetLabel_ = nullptr;
    QLineEdit *initLevelEdit_ = nullptr;

    // State page
    std::array<QLabel *, 3> pirErr_{};
    QLabel *lightErr_ = nullptr, *motionLed_ = nullptr, *lightLed_ = nullptr;
    QProgressBar *timeLeftBar_ = nullptr;
    QLabel *actualLabel_ = nullptr, *wantedLabel_ = nullptr, *dimmLabel_ = nullptr;
    QProgressBar *actualBar_ = nullptr, *wantedBar_ = nullptr;
    std::array<QRadioButton *, 3> levelRadios_{}, modeRadios_{}; // off low normal; auto manual dimm
    QGroupBox *timerGroup_ = nullptr, *dimmGroup_ = nullptr;
    QLabel *highTimeLeft_ = nullptr, *lowTimeLeft_ = nullptr;
    QCheckBox *pirControlBox_ = nullptr;
    QLabel *pirControlLabel_ = nullptr, *offsetPicture_ = nullptr;
    QPushButton *pirRegOnBtn_ = nullptr, *pirRegOffBtn_ = nullptr, *offsetOnBtn_ = nullptr, *offsetOffBtn_ = nullptr;
    std::array<QProgressBar *, 2> outBars_{};
    std::array<QLabel *, 2> outLabels_{};
    QGroupBox *controlGroup_ = nullptr, *identGroup_ = nullptr;
    QComboBox *ctlMode_ = nullptr;
    std::array<QComboBox *, 2> ctlTimeCombos_{}; // low, normal
    std::array<QLineEdit *, 2> ctlTimeEdits_{};
    std::array<QWidget *, 2> ctlTimeRows_{};
    QCheckBox *ctlUserVal_ = nullptr;
    QWidget *ctlOwnRow_ = nullptr;
    QLineEdit *ctlOutEdit_ = nullptr, *ctlLightEdit_ = nullptr;
    QSlider *ctlLightBar_ = nullptr;
    QPushButton *goBtn_ = nullptr, *readBtn_ = nullptr, *readBtn2_ = nullptr, *identGo_ = nullptr,
                *identStop_ = nullptr, *cfgMemBtn_ = nullptr;
    QSpinBox *identTime_ = nullptr;

    // Developer panel
    QTableWidget *pirGrid_ = nullptr;
    QLabel *pirDebug_ = nullptr, *lightDebug_ = nullptr, *regliDebug_ = nullptr, *cmdDebug_ = nullptr;
    QComboBox *fcCombo_ = nullptr, *uniCombo_ = nullptr;
};
