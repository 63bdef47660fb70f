/*
 * Ties the window names that device elements ask for to the dialogs behind them. Installing
 * registers one opener under each name with the device window service; an opener shows its dialog
 * over the owner and hands the dialog's result back. Removing puts null in the place of each
 * opener. Both functions have to list the same names, each with the same kind of opener, link or
 * setup.
 */
#include "devices/actuators/ui/ActuatorWindows.h"

#include "devconfig/DeviceWindows.h"
#include "devices/actuators/ui/RPulseSensForm.h"
#include "devices/actuators/ui/RPulseSetupForm.h"
#include "devices/actuators/ui/RelayDesignSetupForm.h"
#include "devices/actuators/ui/RelaySensForm.h"
#include "devices/actuators/ui/RelaySetupForm.h"
#include "devices/actuators/ui/RollDesignSetupForm.h"
#include "devices/actuators/ui/RollSensForm.h"
#include "devices/actuators/ui/RollSetupForm.h"
#include "devices/actuators/ui/TR2SensPairForm.h"
#include "devices/actuators/ui/TR2SetupForm.h"
#include "devices/actuators/ui/TRnVEKSetupForm.h"

#include <QPointer>
#include <QWidget>

void InstallActuatorWindows(QWidget *owner)
{
    // Each lambda keeps its own copy of this pointer. QPointer turns null when the owner is
    // destroyed, so a window opened after that gets no parent instead of a dangling one.
    QPointer<QWidget> o(owner);
    // A link opener works on the record and object it is given by reference, so both have to
    // outlive the modal call.
    SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TRelaySensForm::ShowModal(p, t, s, o.data());
    });
    SetSetupWindowOpener(QStringLiteral("TRelaySetupForm"), [o](TZRF8Element &p, bool online, int32_t start) {
        return TRelaySetupForm::ShowModal(p, online, start, o.data());
    });
    SetLinkWindowOpener(QStringLiteral("TTR2SensPairForm"), [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TTR2SensPairForm::ShowModal(p, t, s, o.data());
    });
    // This dialog takes no start object, so the index from the caller is dropped. The same holds
    // for the other setup openers whose last parameter has no name.
    SetSetupWindowOpener(QStringLiteral("TTR2SetupForm"), [o](TZRF8Element &p, bool online, int32_t) {
        return TTR2SetupForm::ShowModal(p, online, o.data());
    });
    SetSetupWindowOpener(QStringLiteral("TRelayDesignSetupForm"), [o](TZRF8Element &p, bool online, int32_t) {
        return TRelayDesignSetupForm::ShowModal(p, online, o.data());
    });
    SetSetupWindowOpener(QStringLiteral("TRPulseSetupForm"), [o](TZRF8Element &p, bool online, int32_t) {
        return TRPulseSetupForm::ShowModal(p, online, o.data());
    });
    SetLinkWindowOpener(QStringLiteral("TRPulseSensForm"), [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TRPulseSensForm::ShowModal(p, t, s, o.data());
    });
    SetLinkWindowOpener(QStringLiteral("TRollSensForm"), [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TRollSensForm::ShowModal(p, t, s, o.data());
    });
    SetSetupWindowOpener(QStringLiteral("TRollSetupForm"), [o](TZRF8Element &p, bool online, int32_t start) {
        return TRollSetupForm::ShowModal(p, online, start, o.data());
    });
    // The name has to match the one TZRF8ElementTRnVEK::Nastaveni passes, letter for letter. Its
    // ObjIndex arrives here as start.
    SetSetupWindowOpener(QStringLiteral("TTRnVEKSetupForm"), [o](TZRF8Element &p, bool online, int32_t start) {
        return TTRnVEKSetupForm::ShowModal(p, online, start, o.data());
    });
    SetSetupWindowOpener(QStringLiteral("TRollDesignSetupForm"), [o](TZRF8Element &p, bool online, int32_t) {
        return TRollDesignSetupForm::ShowModal(p, online, o.data());
    });
}

void RemoveActuatorWindows()
{
    // A window added to the installation needs its line here too, or its opener stays registered
    // after the shutdown.
    SetLinkWindowOpener(QStringLiteral("TRelaySensForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TRelaySetupForm"), nullptr);
    SetLinkWindowOpener(QStringLiteral("TTR2SensPairForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TTR2SetupForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TRelayDesignSetupForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TRPulseSetupForm"), nullptr);
    SetLinkWindowOpener(QStringLiteral("TRPulseSensForm"), nullptr);
    SetLinkWindowOpener(QStringLiteral("TRollSensForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TRollSetupForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TTRnVEKSetupForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TRollDesignSetupForm"), nullptr);
}
