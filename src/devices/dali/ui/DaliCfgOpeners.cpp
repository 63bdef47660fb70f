#include "devices/dali/ui/DaliCfgOpeners.h"

#include <utility>

namespace {

TDimmDaliCfgOpener &DaliCfgOpener()
{
    static TDimmDaliCfgOpener opener;
    return opener;
}

TDimmDaliCfgOpener &DaliCfgOldOpener()
{
    static TDimmDaliCfgOpener opener;
    return opener;
}

} // namespace

void SetDimmDaliCfgOpener(TDimmDaliCfgOpener opener) { DaliCfgOpener() = std::move(opener); }
bool HasDimmDaliCfgOpener() { return bool(DaliCfgOpener()); }
void SetDimmDaliCfgOldOpener(TDimmDaliCfgOpener opener) { DaliCfgOldOpener() = std::move(opener); }
bool HasDimmDaliCfgOldOpener() { return bool(DaliCfgOldOpener()); }
int32_t OpenDimmDaliCfg(TZRF8Element *element, bool online, QWidget *owner)
{
    const TDimmDaliCfgOpener &open = DaliCfgOpener();
    return open && element ? open(element, online, owner) : -1;
}
int32_t OpenDimmDaliCfgOld(TZRF8Element *element, bool online, QWidget *owner)
{
    const TDimmDaliCfgOpener &open = DaliCfgOldOpener();
    return open && element ? open(element, online, owner) : -1;
}
