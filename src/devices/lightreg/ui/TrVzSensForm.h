// The motion (PIR) link windows of the light sensors: the sender's input panel above; below it the
// PIR actions with their pictures, the PIR box, the timer (a list on the second generation, a
// typed time with up and down buttons on the first), the lock time and the LED lists (second
// generation), the PirLig and LongOff flags, the regulator coupling and second-output offset
// lists and the link's flags. The rules are TTrVzSensModel's; both windows share this frame. The
// fixed form is TrVzSensForm.ui; the actions and the flags are placed in it in code, and each
// generation's form loses the time controls of the other.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/lightreg/TrVzSensModel.h"

#include <memory>
#include <vector>

namespace Ui {
class TTrVzSensFrame;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
class QToolButton;

class TTrVzSensFrame : public TLinkWindowBase {
    Q_OBJECT
public:
    ~TTrVzSensFrame() override;

    TTrVzSensModel &Model() { return *model_; }
    QTimer *ParamTimer() const { return paramTimer_; }
    // The sender panel's report (SensOnChange).
    void SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask);

protected:
    TTrVzSensFrame(TrVzSens::TGeneration generation, const char *name, TZRF8Element *Prvek, TZRF8TxRec *TxRec,
                   TZRF8Object *SensObj, QWidget *parent);

    void updateWidgets() override;
    QString LinkBlocker() const override { return BlockText(ChoiceLinkBlock(*model_)); }
    bool TakeTypedInput() override;
    bool WriteRecord() override;
    void RecordWritten() override;

private:
    void Build();
    void BuildActions();
    void BuildTimes();
    void BuildRest();
    void Connect();
    // A typed time waiting for the parameter timer is taken now (first generation).
    void TakeTime();

    std::unique_ptr<Ui::TTrVzSensFrame> ui_;
    std::unique_ptr<TTrVzSensModel> model_;
    TSenderPanelHost panel_;
    QWidget *sensPanel_ = nullptr;
    QGroupBox *actionGroup_ = nullptr, *timeGroup_ = nullptr, *pirLigGroup_ = nullptr, *couplingGroup_ = nullptr,
              *offsetGroup_ = nullptr;
    QCheckBox *targetBox_ = nullptr, *pirLigBox_ = nullptr, *longOffBox_ = nullptr;
    TLinkFlagBoxes flagBoxes_;
    QLabel *timeLabel_ = nullptr, *timeUnitLabel_ = nullptr, *offTimeLabel_ = nullptr, *offTimeUnitLabel_ = nullptr;
    QComboBox *timeCombo_ = nullptr, *offTimeCombo_ = nullptr, *ledTimerCombo_ = nullptr, *ledMaskCombo_ = nullptr,
              *couplingCombo_ = nullptr, *offsetCombo_ = nullptr;
    QLineEdit *timeEdit_ = nullptr;
    QToolButton *timeUp_ = nullptr, *timeDown_ = nullptr;
    QTimer *paramTimer_ = nullptr; // a typed time is taken after a pause
};

// Second generation and DALI light sensors.
class TTrVz2SensForm : public TTrVzSensFrame {
    Q_OBJECT
public:
    TTrVz2SensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);
};

// First-generation light sensors.
class TTrVzSensForm : public TTrVzSensFrame {
    Q_OBJECT
public:
    TTrVzSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);
};
