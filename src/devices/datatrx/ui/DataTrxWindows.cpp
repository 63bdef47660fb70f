/*
 * Hooks the data transceiver's three dialogs into the services that open them by registering a
 * callback for each, and unhooks them again.
 */
#include "devices/datatrx/ui/DataTrxWindows.h"

#include "devconfig/DeviceWindows.h"
#include "devices/datatrx/TRDataTxConfig.h"
#include "devices/datatrx/ui/TRDataSetupForm.h"
#include "devices/datatrx/ui/TRDataSensForm.h"
#include "devices/datatrx/ui/TRDataTxCfgForm.h"

#include <QPointer>
#include <QWidget>

void InstallDataTrxWindows(QWidget *owner)
{
    // QPointer turns null when the owner is destroyed, so a dialog opened afterwards gets no
    // parent instead of a dangling one.
    QPointer<QWidget> o(owner);
    SetTrDataTxCfgFormOpener([o](TTRDATATXCFG &model, const QString &caption) {
        return TTrDataTxCfgForm::ShowModal(model, caption, o.data());
    });
    SetSetupWindowOpener(QStringLiteral("TTRDataSetupForm"), [o](TZRF8Element &p, bool online, int32_t start) {
        return TTRDataSetupForm::ShowModal(p, online, start, o.data());
    });
    SetLinkWindowOpener(QStringLiteral("TTrDataSensForm"), [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TTrDataSensForm::ShowModal(p, t, s, o.data());
    });
}

void RemoveDataTrxWindows()
{
    // The names below must equal those used on installing, or an opener stays registered.
    SetTrDataTxCfgFormOpener(nullptr);
    SetSetupWindowOpener(QStringLiteral("TTRDataSetupForm"), nullptr);
    SetLinkWindowOpener(QStringLiteral("TTrDataSensForm"), nullptr);
}
