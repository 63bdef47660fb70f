/*
 * Connects the heating device family to its setup and link windows. One function registers an
 * opener under each form name, the other clears the same three names. An opener runs its window
 * modally and hands that window's result back to whoever asked for it.
 */
#include "devices/heating/ui/HeatingWindows.h"

#include "devconfig/DeviceWindows.h"
#include "devices/heating/JvRegElement.h"
#include "devices/heating/ValveElement.h"
#include "devices/heating/ui/JvRegSetupForm.h"
#include "devices/heating/ui/ValveSensForm.h"
#include "devices/heating/ui/ValveSetupForm.h"

#include <QPointer>
#include <QWidget>

void InstallHeatingWindows(QWidget *owner)
{
    // Each opener copies this guarded pointer; once the owner is destroyed it yields null, and the
    // window opens without a parent.
    QPointer<QWidget> o(owner);
    SetLinkWindowOpener(TZRF8ElementValve::LinkFormName, [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TValveSensForm::ShowModal(p, t, s, o.data());
    });
    SetSetupWindowOpener(TZRF8ElementValve::SetupFormName, [o](TZRF8Element &p, bool online, int32_t) {
        return TValveSetupForm::ShowModal(p, online, o.data());
    });
    SetSetupWindowOpener(TZRF8ElementJVReg::SetupFormName, [o](TZRF8Element &p, bool online, int32_t) {
        return TJvRegSetupForm::ShowModal(p, online, o.data());
    });
}

void RemoveHeatingWindows()
{
    SetLinkWindowOpener(TZRF8ElementValve::LinkFormName, nullptr);
    SetSetupWindowOpener(TZRF8ElementValve::SetupFormName, nullptr);
    SetSetupWindowOpener(TZRF8ElementJVReg::SetupFormName, nullptr);
}
