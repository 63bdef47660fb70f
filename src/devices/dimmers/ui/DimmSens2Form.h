// The newer dimmer link window: the sender's input panel above, the dimmer's half below (the
// fourteen actions with their pictures, the channels driven, the level, reduced level, switch-off
// level, delay, timer and ramp of the chosen action, or the direct set with its value source and
// curves, and the link's flags). The rules and the record's two layouts are TDimmSens2Model's;
// the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "devices/dimmers/DimmSensModel.h"

#include <array>
#include <memory>
#include <vector>

namespace Ui {
class TDimmSens2Form;
}
class QCheckBox;
class QComboBox;
class QMenu;
class QRadioButton;
class QTimer;
class TSensPanelBase;

class TDimmSens2Form : public TLinkWindowBase {
    Q_OBJECT
public:
    TDimmSens2Form(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, bool DefV2, bool DefV3,
                   QWidget *parent = nullptr);
    ~TDimmSens2Form() override;

    TDimmSens2Model &Model() { return *model_; }
    // The sender panel's report (SensOnChange).
    void SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask, TSensPanelBase *panel);
    // The quick-pick menu of a level list as it pops up over it.
    QMenu *ValXPopupMenu(QComboBox *list);

    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void updateWidgets() override;
    QString LinkBlocker() const override;
    bool WriteRecord() override;

private:
    void SetTexts();
    void BuildChoices();
    void ConnectParams();
    bool OutputTicked() const;
    void FillTimeList(QComboBox *combo, const TDimmSens2Model::TTimeList &list, bool lowLevel);
    void FillRampLists(const TDimmSens2Model::TView &v);

    std::unique_ptr<Ui::TDimmSens2Form> ui_;
    std::unique_ptr<TDimmSens2Model> model_;
    TLinkRecordEdit frame_;
    TSenderPanelHost panel_;
    TSensPanelBase *sensPanel_ = nullptr;
    QMenu *popup_ = nullptr;
    std::array<QCheckBox *, 4> outputs_{};
};
