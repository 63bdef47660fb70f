/*
 * Keeps one table of link window openers and one of setup window openers, both keyed by form name,
 * and a single memory viewer. The Set functions fill them, and the Show functions look up an
 * entry, run it and hand its result back. OpenDeviceSetup and OpenLinkWindow enter from the other
 * side, through the element's own method. An opener has to be installed before its form is shown,
 * otherwise the answer is -1.
 */
#include "devconfig/DeviceWindows.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/WindowTitle.h"

#include <map>

namespace {
std::map<QString, TLinkWindowOpener> &LinkOpeners()
{
    // Created on the first call, so openers can be installed even while other static objects are
    // being initialised.
    static std::map<QString, TLinkWindowOpener> m;
    return m;
}
std::map<QString, TSetupWindowOpener> &SetupOpeners()
{
    static std::map<QString, TSetupWindowOpener> m;
    return m;
}
} // namespace

void SetLinkWindowOpener(const QString &form, TLinkWindowOpener opener)
{
    if (opener)
        LinkOpeners()[form] = std::move(opener);
    else
        LinkOpeners().erase(form);
}

void SetSetupWindowOpener(const QString &form, TSetupWindowOpener opener)
{
    if (opener)
        SetupOpeners()[form] = std::move(opener);
    else
        SetupOpeners().erase(form);
}

QString SetupWindowTitle(TZRF8Element &Prvek)
{
    return DeviceWindowTitle(Prvek, LngText(QStringLiteral("Config/Setting")));
}
QString LinkWindowTitle(TZRF8Element &Prvek)
{
    return DeviceWindowTitle(Prvek, LngText(QStringLiteral("LinkEditor/Title")));
}

bool HasLinkWindowOpener(const QString &form) { return LinkOpeners().count(form) != 0; }
bool HasSetupWindowOpener(const QString &form) { return SetupOpeners().count(form) != 0; }

int32_t ShowLinkWindow(const QString &form, TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj)
{
    auto it = LinkOpeners().find(form);
    if (it == LinkOpeners().end())
        return -1;
    // A copy: the opener may replace itself while its window shows.
    const TLinkWindowOpener opener = it->second;
    return opener(Prvek, TxRec, SensObj);
}

int32_t ShowSetupWindow(const QString &form, TZRF8Element &Prvek, bool Online, int32_t StartObjIndex)
{
    auto it = SetupOpeners().find(form);
    if (it == SetupOpeners().end())
        return -1;
    // Copied for the same reason as in ShowLinkWindow.
    const TSetupWindowOpener opener = it->second;
    return opener(Prvek, Online, StartObjIndex);
}

int32_t OpenDeviceSetup(TZRF8Element *element, bool Online, int32_t StartObjIndex)
{
    return element ? element->Nastaveni(Online, StartObjIndex) : -1;
}

int32_t OpenLinkWindow(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    if (!TxRec || !SensObj || !TxRec->Prvek)
        return -1;
    return TxRec->Prvek->SensEdit(TxRec, SensObj);
}

namespace {
TMemoryViewer &MemoryViewer()
{
    static TMemoryViewer viewer;
    return viewer;
}
} // namespace

void SetMemoryViewer(TMemoryViewer viewer) { MemoryViewer() = std::move(viewer); }

bool ShowMemoryViewer(const std::vector<uint8_t> &bytes, int32_t baseAddr)
{
    // Calling an empty std::function would throw, so this is tested first.
    if (!MemoryViewer())
        return false;
    MemoryViewer()(bytes, baseAddr);
    return true;
}
