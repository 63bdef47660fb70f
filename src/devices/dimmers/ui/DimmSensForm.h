// The older dimmer link window: a dimmer of the older definitions driven by a sender's telegram
// (twelve actions, up to four channels, a level, a reduced level after the timer, a delay or
// added time, a timer or maximum timer and a preset or own ramp). The rules are TDimmSensModel's;
// the frame is the one it shares with the valve link window (TLevelSensForm).
#pragma once

#include "devices/dimmers/DimmSensOldModel.h"
#include "devices/dimmers/ui/LevelSensForm.h"

class TDimmSensForm : public TLevelSensForm {
    Q_OBJECT
public:
    TDimmSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);

    TDimmSensModel &Model() const { return static_cast<TDimmSensModel &>(BaseModel()); }

    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

protected:
    void UpdateParams() override;
};
