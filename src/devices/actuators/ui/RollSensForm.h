// The roller link window: the sender's input panel above, the roller drive's half below (the
// thirteen actions with their pictures, the channels driven, the parameters given by time or by
// position, and the link's flags). The rules are TRollSensModel's; the window is a TDeviceDialog
// over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/actuators/RollLinkModel.h"

#include <array>
#include <memory>
#include <vector>

namespace Ui {
class TRollSensForm;
}
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTimer;

class TRollSensForm : public TLinkWindowBase {
    Q_OBJECT
public:
    TRollSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TRollSensForm() override;

    TRollSensModel &Model() { return *model_; }
    // The sender panel's report (SensOnChange).
    void SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask);
    // ReadParamEdits: the shown edits taken over (one that does not parse keeps its value and is
    // selected); false when one did not parse.
    bool ReadParamEdits();

    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

protected:
    void updateWidgets() override;
    QString LinkBlocker() const override;
    bool TakeTypedInput() override { return ReadParamEdits(); }
    bool WriteRecord() override;

private:
    void SetTexts();
    void BuildChoices();
    void ConnectParams();

    std::unique_ptr<Ui::TRollSensForm> ui_;
    std::unique_ptr<TRollSensModel> model_;
    TSenderPanelHost panel_;
    QTimer *timer1_ = nullptr;
    std::array<QCheckBox *, 4> outputs_{};
};
