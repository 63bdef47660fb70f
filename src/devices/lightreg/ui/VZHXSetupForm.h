// The setup window of the DALI light sensor (TVZHXSetupForm): the second-generation sensor's
// frame and pages over the same model (which leaves out the DALI controller model and takes the
// second regulator layout from the feature word alone), with the differences of this device:
// the element settings shown only in part (the retransmitter where a repeater word is stored, the
// search mode unless it is the usual one, the manual options where the device has them, each
// always for developers, and none of them when none is shown), and the hidden developer button that leaves this window for the second-generation window on the same
// device (TZRF8ElementVZHX::Nastaveni opens it when this window closes with HandOverResult).
#pragma once

#include "devices/lightreg/ui/TrVz2SetupForm.h"

class QPushButton;

class TVZHXSetupForm : public TTRVZ2SetupForm {
    Q_OBJECT
public:
    TVZHXSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);

    QPushButton *RedirectButton() const { return redirect_; }

    // The window's result: 1 OK, 2 Cancel, or TZRF8ElementVZHX::HandOverResult when the user
    // asked to continue in the second-generation window.
    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

private:
    void ShowDifferences();

    QPushButton *redirect_ = nullptr;
};
