// The setup window of the DALI light sensor (TVZHXSetupForm): the second-generation sensor's
// frame and pages over the same model (which leaves out the DALI controller model and takes the
// second regulator layout from the feature word alone), laid out the way this device's window
// is:
// - the device name alone above the pages; beside the pages the middle panel StredPanel
//   (TVZHXMiddlePanel) with the motion-sensor settings (the motion page's PirSetupGroup), the
//   light page's second correction group and the state page's device state where those pages
//   make them, the identification above the front picture of the device at the bottom; the state
//   page's warning bar under pages and middle panel, above the buttons;
// - on the settings page the element box ElementBox with the search mode, the retransmitter and
//   the manual options, each in a panel of its own (TVZHXElementPanels) shown by its rule (the
//   retransmitter where a repeater word is stored, the search mode unless it is the usual one,
//   the manual options where the device has them, each always for developers; manual control
//   never) and the box only when one of them is shown; the shared element-settings widgets are
//   moved there and keep their loading and saving;
// - the DALI configuration button in the regulator part of the device profiles, with no power-on
//   controls and no configuration-record manager;
// - the hidden developer button that leaves this window for the second-generation window on the
//   same device (TZRF8ElementVZHX::Nastaveni opens it when this window closes with
//   HandOverResult); hiding the developer panel narrows the window back to its own width.
// Every widget moved here keeps its signals and its page's code.
#pragma once

#include "devices/lightreg/ui/TrVz2SetupForm.h"

class QPushButton;
class TVZHXElementPanels;

class TVZHXSetupForm : public TTRVZ2SetupForm {
    Q_OBJECT
public:
    TVZHXSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);

    QPushButton *RedirectButton() const { return redirect_; }

    // The window's result: 1 OK, 2 Cancel, or TZRF8ElementVZHX::HandOverResult when the user
    // asked to continue in the second-generation window.
    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

private:
    void ArrangeFrame();
    void ArrangeElementBox();
    QWidget *ArrangeMiddlePanel();
    void ShowDifferences();
    void AdvanceBitBtnClick();

    QPushButton *redirect_ = nullptr;
    TVZHXElementPanels *elementPanels_ = nullptr;
};
