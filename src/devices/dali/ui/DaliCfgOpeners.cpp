/*
 * Keeps one replaceable opener for each of the two configuration windows and forwards open
 * requests to it, giving -1 when the opener or the element is missing. It also registers the
 * flashing window with its service.
 */
#include "devices/dali/ui/DaliCfgOpeners.h"

#include "devices/dali/DaliFlashCfg.h"
#include "devices/dali/ui/DaliFlashCfgForm.h"

#include <QPointer>
#include <QWidget>
#include <utility>

namespace {

TDaliCfgOpener &installedOpener()
{
    static TDaliCfgOpener opener;
    return opener;
}

TDaliCfgOpener &installedOldOpener()
{
    static TDaliCfgOpener opener;
    return opener;
}

} // namespace

void SetDaliCfgOpener(TDaliCfgOpener opener) { installedOpener() = std::move(opener); }
bool HasDaliCfgOpener() { return bool(installedOpener()); }
void SetDaliCfgOldOpener(TDaliCfgOpener opener) { installedOldOpener() = std::move(opener); }
bool HasDaliCfgOldOpener() { return bool(installedOldOpener()); }
int32_t OpenDaliCfg(TZRF8Element *element, bool online, QWidget *owner)
{
    const TDaliCfgOpener &open = installedOpener();
    return open && element ? open(element, online, owner) : -1;
}
int32_t OpenDaliCfgOld(TZRF8Element *element, bool online, QWidget *owner)
{
    const TDaliCfgOpener &open = installedOldOpener();
    return open && element ? open(element, online, owner) : -1;
}

void InstallDaliWindows(QWidget *owner)
{
    // The QPointer turns null when the owner is destroyed, so a later call opens the window
    // without a parent instead of using a dangling pointer.
    QPointer<QWidget> o(owner);
    SetDaliFlashCfgFormOpener([o] { return TDALIFlashCfgForm::ShowModal(o.data()); });
}

void RemoveDaliWindows() { SetDaliFlashCfgFormOpener(nullptr); }
