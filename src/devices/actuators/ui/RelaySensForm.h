// The relay link window: the sender's input panel above, the relay's half below (the action
// choices with their pictures, the output boxes, the time and delay, only-hold states and the
// link's flags). The rules are TRelaySensModel's; the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/actuators/RelayLinkModel.h"

#include <array>
#include <memory>
#include <vector>

namespace Ui {
class TRelaySensForm;
}
class QCheckBox;
class QRadioButton;
class QTimer;

class TRelaySensForm : public TLinkWindowBase {
    Q_OBJECT
public:
    TRelaySensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TRelaySensForm() override;

    TRelaySensModel &Model() { return *model_; }
    Ui::TRelaySensForm *Form() const { return ui_.get(); }
    QCheckBox *OutputBox(int32_t index) const;
    TActionImages &ActionImages() { return ActionPictures(); }
    QTimer *ActionIconsTimer() const { return iconsTimer_; }

    // The sender panel's report (SensOnChange).
    void SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask);
    // The 100 ms step of ActionIconsTimer: the action pictures placed and recoloured.
    void ActionIconsTimerTimer();

    // Shows the window modally over parent; the modal result (1 OK). -1 without record or sender.
    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

protected:
    void updateWidgets() override;
    QString LinkBlocker() const override;
    // The typed times: one that does not parse is selected and keeps the window open.
    bool TakeTypedInput() override;
    bool WriteRecord() override;

private:
    void SetTexts();
    void BuildChoices();
    void BuildOutputs();

    std::unique_ptr<Ui::TRelaySensForm> ui_;
    std::unique_ptr<TRelaySensModel> model_;
    TSenderPanelHost panel_;
    TLinkTimeEdits *times_ = nullptr;
    QTimer *iconsTimer_ = nullptr;
    std::array<QCheckBox *, 8> outputs_{};
};
