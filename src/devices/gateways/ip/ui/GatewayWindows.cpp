/*
 * Registers the opener that shows TPCBSetupForm modally for an element, and takes it out again;
 * the QPointer reads null once the owner widget is deleted.
 */
#include "devices/gateways/ip/ui/GatewayWindows.h"

#include "devconfig/DeviceWindows.h"
#include "devices/gateways/ip/ui/PCBSetupForm.h"

#include <QPointer>
#include <QWidget>

void InstallGatewayWindows(QWidget *owner)
{
    QPointer<QWidget> o(owner);
    SetSetupWindowOpener(QStringLiteral("TPCBSetupForm"),
                         [o](TZRF8Element &p, bool, int32_t) { return TPCBSetupForm::ShowModal(p, o.data()); });
}

void RemoveGatewayWindows() { SetSetupWindowOpener(QStringLiteral("TPCBSetupForm"), nullptr); }
