#include "devices/datatrx/ui/DataTrxWindows.h"

#include "devices/datatrx/TRDataTxConfig.h"
#include "devices/datatrx/ui/TrDataTxCfgForm.h"

#include <QPointer>
#include <QWidget>

void InstallDataTrxWindows(QWidget *owner)
{
    QPointer<QWidget> o(owner);
    SetTrDataTxCfgFormOpener([o](TTRDATATXCFG &model, const QString &caption) {
        return TTrDataTxCfgForm::ShowModal(model, caption, o.data());
    });
}

void RemoveDataTrxWindows() { SetTrDataTxCfgFormOpener(nullptr); }
