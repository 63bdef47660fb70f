// The data transceiver's link window: the sender's input panel above; below it the DATA object's
// actions with their pictures, the target box, the variable and its fixed value, the messages to
// send with delay and repeats, and the link's flags. The rules are TTrDataSensModel's; the window
// is a TDeviceDialog over it, its fixed form TRDataSensForm.ui with the actions and the flags
// placed in it in code.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/datatrx/TRDataSensModel.h"

#include <memory>
#include <vector>

namespace Ui {
class TTrDataSensForm;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
class QVBoxLayout;

class TTrDataSensForm : public TLinkWindowBase {
    Q_OBJECT
public:
    TTrDataSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TTrDataSensForm() override;

    TTrDataSensModel &Model() { return *model_; }
    QTimer *ParamTimer() const { return paramTimer_; }
    // The sender panel's report (SensOnChange).
    void SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask);

    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

protected:
    void updateWidgets() override;
    QString LinkBlocker() const override { return BlockText(ChoiceLinkBlock(*model_)); }
    bool TakeTypedInput() override;
    bool WriteRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void Connect();
    // A typed fixed value waiting for the parameter timer is taken now.
    void TakeValue();
    // The value field's text into the model.
    void TakeTypedValue();

    std::unique_ptr<Ui::TTrDataSensForm> ui_;
    std::unique_ptr<TTrDataSensModel> model_;
    TSenderPanelHost panel_;
    QWidget *sensPanel_ = nullptr;
    QGroupBox *actionGroup_ = nullptr, *valueGroup_ = nullptr, *msgGroup_ = nullptr;
    QVBoxLayout *actionLayout_ = nullptr;
    QCheckBox *targetBox_ = nullptr, *rotateBox_ = nullptr;
    TLinkFlagBoxes flagBoxes_;
    QLabel *varLabel_ = nullptr, *valueHexLabel_ = nullptr, *msg1Label_ = nullptr, *msg2Label_ = nullptr,
           *shortLabel_ = nullptr, *delayLabel_ = nullptr, *countLabel_ = nullptr, *repeatLabel_ = nullptr;
    QComboBox *varCombo_ = nullptr, *opCombo_ = nullptr, *msg1Combo_ = nullptr, *msg2Combo_ = nullptr,
              *shortCombo_ = nullptr, *delayCombo_ = nullptr, *countCombo_ = nullptr, *repeatCombo_ = nullptr;
    QLineEdit *valueEdit_ = nullptr;
    QTimer *paramTimer_ = nullptr; // a typed fixed value is taken after a pause
};
