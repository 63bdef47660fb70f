/*
 * Ties four window names to the code that opens them, two for setup and two for links, each opener
 * handing back the result of its form's ShowModal.
 */
#include "devices/dimmers/ui/DimmerWindows.h"

#include "devconfig/DeviceWindows.h"
#include "devices/dimmers/ui/DimmSens2Form.h"
#include "devices/dimmers/ui/DimmSensForm.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "devices/dimmers/ui/DimmSetupForm.h"
#include "devices/dimmers/DimmElement.h"

#include <QPointer>
#include <QWidget>

void InstallDimmerWindows(QWidget *owner)
{
    // The openers outlive this call, so they hold the owner weakly: once that widget is destroyed,
    // o.data() gives null and a window opens without a parent instead of over a dangling pointer.
    QPointer<QWidget> o(owner);
    SetSetupWindowOpener(QStringLiteral("TDimmSetup2Form"), [o](TZRF8Element &p, bool online, int32_t start) {
        return TDimmSetup2Form::ShowModal(p, online, start, o.data());
    });
    SetSetupWindowOpener(TZRF8ElementDimm1::SetupFormOld, [o](TZRF8Element &p, bool online, int32_t start) {
        return TDimmSetupForm::ShowModal(p, online, start, o.data());
    });
    SetLinkWindowOpener(TZRF8ElementDimm1::LinkFormNew, [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TDimmSens2Form::ShowModal(p, t, s, o.data());
    });
    SetLinkWindowOpener(TZRF8ElementDimm1::LinkFormOld, [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TDimmSensForm::ShowModal(p, t, s, o.data());
    });
}

void RemoveDimmerWindows()
{
    // The names must match those installed above; one left out would keep its opener after
    // shutdown.
    SetSetupWindowOpener(QStringLiteral("TDimmSetup2Form"), nullptr);
    SetSetupWindowOpener(TZRF8ElementDimm1::SetupFormOld, nullptr);
    SetLinkWindowOpener(TZRF8ElementDimm1::LinkFormNew, nullptr);
    SetLinkWindowOpener(TZRF8ElementDimm1::LinkFormOld, nullptr);
}
