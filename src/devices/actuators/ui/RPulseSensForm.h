// The pulse relay's link window: the sender's input panel above; the one pulse action, the
// channels the link drives, the pulse time and delay (each its own or the channel's, by the
// preset boxes), only-hold states and the link's flags below. The rules are TRPulseSensModel's;
// the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/actuators/RPulseLinkModel.h"

#include <memory>

namespace Ui {
class TRPulseSensForm;
}
class QCheckBox;
class QRadioButton;
class QTimer;

class TRPulseSensForm : public TLinkWindowBase {
    Q_OBJECT
public:
    TRPulseSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TRPulseSensForm() override;

    TRPulseSensModel &Model() { return *model_; }
    QRadioButton *Choice() const { return choice_; }
    QTimer *Timer1() const { return timer1_; }
    // The sender panel's report (SensOnChange).
    void SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask);

    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

protected:
    void updateWidgets() override;
    QString LinkBlocker() const override;
    bool TakeTypedInput() override;
    bool WriteRecord() override;

private:
    void SetTexts();
    void ConnectControls();
    // Reads the editable time fields; false (the bad edit selected) when one does not parse.
    bool ReadTyped();

    std::unique_ptr<Ui::TRPulseSensForm> ui_;
    std::unique_ptr<TRPulseSensModel> model_;
    TSenderPanelHost panel_;
    QRadioButton *choice_ = nullptr;
    QTimer *timer1_ = nullptr;
};
