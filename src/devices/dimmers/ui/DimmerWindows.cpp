#include "devices/dimmers/ui/DimmerWindows.h"

#include "devices/dimmers/DaliFlashCfg.h"
#include "devices/dimmers/ui/DaliFlashCfgForm.h"

#include <QPointer>
#include <QWidget>

void InstallDimmerWindows(QWidget *owner)
{
    QPointer<QWidget> o(owner);
    SetDaliFlashCfgFormOpener([o] { return TDALIFlashCfgForm::ShowModal(o.data()); });
}

void RemoveDimmerWindows() { SetDaliFlashCfgFormOpener(nullptr); }
