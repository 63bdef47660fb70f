// The regulator page of the second-generation light sensor's setup window (RegSheet): one page for
// the regulator the window shows (VybranaRegli), whose tab it stands in for. A view over
// TTrVz2RegliCfg: Prepare() fills captions and lists once at showing, RegliPageUpdate() sets every
// control from the regulator's shadow, and each control's change writes the shadow through the
// model, marks that regulator changed and refreshes the page. Curves are edited in the curve
// editor (EditRegulationCurve) into the window's record list.
//
// The DALI light sensor's window (model DaliSensor) shows the same page with its own lists (see
// TTrVz2RegliCfg), unit labels beside the numbers it lists bare, no dimmer minimum and no smart
// start level; an edit there leaves the focus where it is.
//
// Controls carry the names the rest of the window and the tests know them by (objectName).
#pragma once

#include "devices/lightreg/TrVz2RegliCfg.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TTrVz2SetupModel;

class TTrVz2RegliPage : public QWidget {
    Q_OBJECT
public:
    TTrVz2RegliPage(TTrVz2SetupModel &model, QWidget *parent = nullptr);

    TTrVz2RegliCfg &Cfg() { return cfg_; }
    // Captions, item lists and what the device shows at all (the window's showing).
    void Prepare();
    // Every control from the shadow of the regulator VybranaRegli.
    void RegliPageUpdate();
    // The developer labels of all four regulators' shadows, for the window's developer panel.
    QWidget *DebugPanel() const { return debugPanel_; }

signals:
    // A regulator's shadow changed: the pages and groups that show its bytes refresh.
    void ShadowsChanged();

private:
    void Build();
    void Connect();
    // The common change handler: the control's value into the shadow, then mark and refresh.
    void Changed(QWidget *sender, bool wrote);
    void OnCombo(QComboBox *combo, TRegliCtl ctl);
    void OnBar(QSlider *bar, TRegliCtl ctl);
    void OnParams();
    void OnRamps();
    void OnPowerOn(QAbstractButton *button);
    void OnPowerOnAuto(QCheckBox *box);
    void OnTx(QCheckBox *box);
    void OnTemplate(int index);
    void EditCurve(bool low);
    // The code a hysteresis or ramp combo stands for: its item value, or in the DALI sensor's
    // window its item index; -1 without a chosen item.
    int32_t CodeOf(const QComboBox *combo) const;
    void SelectCode(QComboBox *combo, int32_t code) const;
    void ShowRow(const TRegliValueRow &row, QComboBox *combo, QSlider *bar, QPushButton *curveBtn);
    QString T(const char *path) const { return cfg_.T(path); }

    TTrVz2SetupModel &m_;
    TTrVz2RegliCfg cfg_;

    QLabel *RegliTemplateLabel = nullptr;
    QComboBox *RegliTemplateCombo = nullptr;
    QGroupBox *RegliValueGroup = nullptr, *RegliAutoSetupGroup = nullptr, *RegliDimmSetupGroup = nullptr,
              *RegliPONGroup = nullptr, *RegliParamGroup = nullptr, *RegliOutputGroup = nullptr,
              *RegLiTxGroup = nullptr;
    QLabel *RegliModeLabel = nullptr, *RegliTypeLabel = nullptr, *RegliSetPointLabel = nullptr,
           *RegliTimeLabel = nullptr, *RegliModeDimmLabel = nullptr, *RegliModeNormalLabel = nullptr,
           *RegliModeLowLabel = nullptr;
    QComboBox *RegliTypeDimmCombo = nullptr, *RegliTypeNormalCombo = nullptr, *RegliTypeLowCombo = nullptr;
    QComboBox *RegliSetPointDimmCombo = nullptr, *RegliSetPointNormalCombo = nullptr, *RegliSetPointLowCombo = nullptr;
    QSlider *RegliSetPointDimmBar = nullptr, *RegliSetPointNormalBar = nullptr, *RegliSetPointLowBar = nullptr;
    QPushButton *RegliEditCurveNormalBtn = nullptr, *RegliEditCurveLowBtn = nullptr;
    QComboBox *RegliTimeDimmCombo = nullptr, *RegliTimeNormalCombo = nullptr, *RegliTimeLowCombo = nullptr;
    QComboBox *RegliAutoModeCombo = nullptr, *RegliTimeLowPreloadCombo = nullptr;
    QLabel *RegliTimeLowPreloadLabel = nullptr;
    QLabel *HystLabel = nullptr, *StepIntervalLabel = nullptr, *RegliLightSensLabel = nullptr;
    QComboBox *RegliHysterezeCombo = nullptr, *RegliStepIntervalCombo = nullptr, *RegliLightSensCombo = nullptr;
    // Units beside the bare numbers of the DALI sensor's lists (null in the other window).
    QLabel *HystUnitLabel = nullptr, *StepIntervalUnitLabel = nullptr, *RiseTimeUnitLabel = nullptr,
           *DecayTimeUnitLabel = nullptr;
    QLabel *RiseTimeLabel = nullptr, *DecayTimeLabel = nullptr;
    QComboBox *RiseTimeCombo = nullptr, *DecayTimeCombo = nullptr;
    QLabel *RegliOutMinLevelLabel = nullptr, *RegliOutDMinLevelLabel = nullptr, *RegliOffTimeLabel = nullptr,
           *RegliOffLightLabel = nullptr, *RegliOutMaxLevelLabel = nullptr, *RegliOutOffsetLabel = nullptr,
           *RegliStartLevelLabel = nullptr;
    QComboBox *RegliOutMinLevelCombo = nullptr, *RegliOutDMinLevelCombo = nullptr, *RegliOffTimeCombo = nullptr,
              *RegliOffLightCombo = nullptr, *RegliOutMaxLevelCombo = nullptr, *RegliOutOffsetCombo = nullptr,
              *RegliStartLevelCombo = nullptr;
    QSlider *RegliOutMinLevelBar = nullptr, *RegliOutMaxLevelBar = nullptr, *RegliOutOffsetBar = nullptr,
            *RegliStartLevelBar = nullptr;
    QCheckBox *RegliSmartStartLevelBox = nullptr;
    QButtonGroup *ponButtons_ = nullptr;
    QRadioButton *RegliPONOffBox = nullptr, *RegliPONLowBox = nullptr, *RegliPONNormalBox = nullptr,
                 *RegliPONDimmBox = nullptr, *RegliPONAutoBox = nullptr, *RegliPONRestoreBox = nullptr;
    QCheckBox *RegliPONAutoDimmBox = nullptr, *RegliPONAutoNormalBox = nullptr, *RegliPONAutoLowBox = nullptr;
    QCheckBox *RegliTxBox = nullptr, *RegliTxRepeatBox = nullptr, *RegliTxAckBox = nullptr;
    QLabel *TransmitPeriodLabel = nullptr, *TransmitPeriodUnitLabel = nullptr;
    QComboBox *RegliTransmitPeriodCombo = nullptr;
    QWidget *debugPanel_ = nullptr;
    std::array<QLabel *, 4> debugLabels_{};
};
