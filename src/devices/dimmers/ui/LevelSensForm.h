// What the older dimmer link window (TDimmSensForm) and the valve link window (TValveSensForm)
// share on the screen: the sender's input panel above; the action choices with their pictures,
// the link's flags, the output boxes, the level sliders and the typed times below. Typing a time
// restarts the one-shot 3000 ms Timer1; its tick, leaving the edit, a spin button while it is
// pending and OK read the times, and a text that does not parse is selected and refuses OK. The
// rules live in the kind's TLevelSensModel; each kind maps its own parameter controls.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/dimmers/LevelSensModel.h"

#include <array>
#include <memory>
#include <vector>

namespace Ui {
class TLevelSensForm;
}
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTimer;
class TZRF8Object;
class TZRF8TxRec;

class TLevelSensForm : public TLinkWindowBase {
    Q_OBJECT
public:
    ~TLevelSensForm() override;

    // The sender panel's report (SensOnChange).
    void SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask);
    QTimer *Timer1() const { return timer1_; }
    // Reads the typed times into the model; false when one does not parse (it is selected).
    bool ParseTimes();

protected:
    TLevelSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, std::unique_ptr<TLevelSensModel> model,
                   const QString &formName, QWidget *parent);
    // The end of the kind's constructor: choices, outputs, the sender panel, the first pass.
    void Init();

    void updateWidgets() override;
    // The kind's parameter controls.
    virtual void UpdateParams() = 0;
    QString LinkBlocker() const override;
    bool TakeTypedInput() override { return ParseTimes(); }
    bool WriteRecord() override;

    // Connects a control's change to a model edit, ignored while the window sets its controls.
    template <typename Fn>
    void OnUser(Fn fn)
    {
        if (StateInit())
            return;
        fn();
        Changed();
    }
    QLineEdit *Edit(TLevelSensModel::TTimeEdit e) const { return edits_[size_t(e)]; }
    TLevelSensModel &BaseModel() const { return *model_; }

    std::unique_ptr<Ui::TLevelSensForm> ui_;

private:
    void BuildChoices();
    void BuildOutputs();
    void SetFrameTexts();
    bool OutputTicked() const;
    void ConnectTimes();

    std::unique_ptr<TLevelSensModel> model_;
    TLinkRecordEdit frame_;
    TSenderPanelHost panel_;
    QTimer *timer1_ = nullptr;
    std::array<QCheckBox *, 4> outputs_{};
    std::array<QLineEdit *, TLevelSensModel::TimeEditCount> edits_{};
    bool parsing_ = false;
    uint32_t typed_ = 0; // edits whose typed text is not read yet (bit per edit)
};
