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
#include <memory>

namespace Ui {
class TTrVz2RegliPage;
}

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class TTrVz2SetupModel;

class TTrVz2RegliPage : public QWidget {
    Q_OBJECT
public:
    TTrVz2RegliPage(TTrVz2SetupModel &model, QWidget *parent = nullptr);
    ~TTrVz2RegliPage() override;

    TTrVz2RegliCfg &Cfg() { return cfg_; }
    // Captions, item lists and what the device shows at all (the window's showing).
    void Prepare();
    // Every control from the shadow of the regulator VybranaRegli.
    void RegliPageUpdate();
    // The developer labels of all four regulators' shadows, for the window's developer panel.
    QWidget *DebugPanel() const;

signals:
    // A regulator's shadow changed: the pages and groups that show its bytes refresh.
    void ShadowsChanged();

private:
    // The DALI sensor's arrangement: the set values above both columns, the ramps under the
    // outputs, units beside its bare numbers and a wider light list.
    void ArrangeForDali();
    void DropUnits();
    void KeepSetPointWidths();
    void PrepareOutputs();
    void PreparePowerOnAndTx();
    void ShowOutputs(const TRegliPageState &s);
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

    std::unique_ptr<Ui::TTrVz2RegliPage> ui_;
    TTrVz2SetupModel &m_;
    TTrVz2RegliCfg cfg_;
    QButtonGroup *ponButtons_ = nullptr;
    std::array<QLabel *, 4> debugLabels_{};
};
