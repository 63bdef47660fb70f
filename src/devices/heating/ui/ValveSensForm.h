// The valve link window: the valve drive driven by a sender's telegram (fifteen actions, a level
// or level step, a timer or maximum timer, a delay or added time, and a reduced level after the
// timer with or without its own time). Built on the frame the older dimmer link window shares
// (TLevelSensForm); the rules are TValveSensModel's.
#pragma once

#include "devices/heating/ValveSensModel.h"
#include "devices/dimmers/ui/LevelSensForm.h"

class TValveSensForm : public TLevelSensForm {
    Q_OBJECT
public:
    TValveSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);

    TValveSensModel &Model() const { return static_cast<TValveSensModel &>(BaseModel()); }

    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

protected:
    void UpdateParams() override;
};
