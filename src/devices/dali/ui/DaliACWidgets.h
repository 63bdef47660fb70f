// The DALI application controller's setup controls, as any setup window places them: the power-on
// controls found by Tag in a group box (97 smart check box, 98 heading label, 99 heading group
// box, 90 mode combo, 80 level-and-timer combo), and the panel of 64 gear cells (template cell:
// a frame with Tag 100 holding a button with Tag 101), coloured by the dimming channel driving
// each gear and marked with its error state. The rules live in TDALIAC; these only map them.
#pragma once

#include <cstdint>

class QColor;
class QGroupBox;
class QWidget;
class TDALIAC;

// Fills and shows the power-on controls; nothing without group box or controller object.
void GrDaliAcCfgUpdate(TDALIAC &ac, QGroupBox *aGroupDaliAcCfg);
// A change of one of the controls into the power-on word; true when the word was set. Changes
// made while the controls are being filled are ignored.
bool GrDaliAcCfgChange(TDALIAC &ac, QWidget *Sender, QGroupBox *aGroupDaliAcCfg);
// Creates, lays out (aMode >= 100 forces it) and refreshes the 64 cells in the panel;
// aQueryState: a scan is running, driven gear shows as unknown.
void GrDaliAcStateUpdate(TDALIAC &ac, QWidget *aCGErrPanel, int32_t aMode, bool aQueryState);
// The colour of a dimming channel (-1: the button face).
QColor GrDimmChQColor(int32_t ddIndex);
