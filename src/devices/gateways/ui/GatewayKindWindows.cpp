/*
 * Registers and clears, under one name, the opener that runs the gateway's setup window as a modal
 * dialog.
 */
#include "devices/gateways/ui/GatewayKindWindows.h"

#include "devconfig/DeviceWindows.h"
#include "devices/gateways/ui/RPiGateSetupForm.h"

#include <QPointer>
#include <QWidget>

void InstallRPiGateWindows(QWidget *owner)
{
    // The QPointer turns null when the owner is destroyed, so a later call opens the window
    // without a parent.
    QPointer<QWidget> o(owner);
    SetSetupWindowOpener(QStringLiteral("TRPiGateSetupForm"),
                         [o](TZRF8Element &p, bool, int32_t) { return TRPiGateSetupForm::ShowModal(p, o.data()); });
}

void RemoveRPiGateWindows() { SetSetupWindowOpener(QStringLiteral("TRPiGateSetupForm"), nullptr); }
