#include "devices/actuators/ui/ActuatorWindows.h"

#include "devconfig/DeviceWindows.h"
#include "devices/actuators/ui/RelaySensForm.h"
#include "devices/actuators/ui/RelaySetupForm.h"

#include <QPointer>
#include <QWidget>

void InstallActuatorWindows(QWidget *owner)
{
    QPointer<QWidget> o(owner);
    SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TRelaySensForm::ShowModal(p, t, s, o.data());
    });
    SetSetupWindowOpener(QStringLiteral("TRelaySetupForm"), [o](TZRF8Element &p, bool online, int32_t start) {
        return TRelaySetupForm::ShowModal(p, online, start, o.data());
    });
}

void RemoveActuatorWindows()
{
    SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TRelaySetupForm"), nullptr);
}
