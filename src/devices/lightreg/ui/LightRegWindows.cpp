/*
 * Registers the functions that show the light sensors' windows under the names of their forms, so
 * that an element can ask for a window by name without knowing its class. Four openers are for
 * link windows and three for setup windows. Installing and removing go through the same seven
 * names, so a form added to one function has to be added to the other.
 */
#include "devices/lightreg/ui/LightRegWindows.h"

#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/TrVzElement.h"
#include "devices/lightreg/VZHXElement.h"
#include "devices/lightreg/ui/TrVz2RegliSensForm.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "devices/lightreg/ui/TrVzSensForm.h"
#include "devices/lightreg/ui/TrVzSetupForm.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"

#include <QPointer>
#include <QWidget>

void InstallLightRegWindows(QWidget *owner)
{
    // Every opener holds its own copy of this guarded pointer. If the owner is destroyed first,
    // the pointer turns null and a window then opens without a parent instead of using a dead one.
    QPointer<QWidget> o(owner);
    SetLinkWindowOpener(TZRF8ElementTRVZ2::PirLinkForm, [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TTrVz2SensForm::ShowModal(p, t, s, o.data());
    });
    SetLinkWindowOpener(TZRF8ElementTRVZ::PirLinkForm, [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TTrVzSensForm::ShowModal(p, t, s, o.data());
    });
    SetLinkWindowOpener(TZRF8ElementTRVZ2::RegliLinkForm, [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TTrVz2RegliSensForm::ShowModal(p, t, s, o.data());
    });
    SetSetupWindowOpener(TZRF8ElementTRVZ::SetupForm, [o](TZRF8Element &p, bool online, int32_t start) {
        return TTRVZSetupForm::ShowModal(p, online, start, o.data());
    });
    SetLinkWindowOpener(TZRF8ElementTRVZ::RegliLinkForm, [o](TZRF8Element &p, TZRF8TxRec &t, TZRF8Object &s) {
        return TTrVzRegliSensForm::ShowModal(p, t, s, o.data());
    });
    SetSetupWindowOpener(TZRF8ElementTRVZ2::SetupForm, [o](TZRF8Element &p, bool online, int32_t start) {
        return TTRVZ2SetupForm::ShowModal(p, online, start, o.data());
    });
    // This window can end with a request for the second generation's setup window, so the opener
    // registered just above is needed for these devices too.
    SetSetupWindowOpener(TZRF8ElementVZHX::SetupForm, [o](TZRF8Element &p, bool online, int32_t start) {
        return TVZHXSetupForm::ShowModal(p, online, start, o.data());
    });
}

// A null opener takes the place of each installed one, which also releases the captured owner
// pointer.
void RemoveLightRegWindows()
{
    SetLinkWindowOpener(TZRF8ElementTRVZ2::PirLinkForm, nullptr);
    SetLinkWindowOpener(TZRF8ElementTRVZ::PirLinkForm, nullptr);
    SetLinkWindowOpener(TZRF8ElementTRVZ2::RegliLinkForm, nullptr);
    SetSetupWindowOpener(TZRF8ElementTRVZ::SetupForm, nullptr);
    SetLinkWindowOpener(TZRF8ElementTRVZ::RegliLinkForm, nullptr);
    SetSetupWindowOpener(TZRF8ElementTRVZ2::SetupForm, nullptr);
    SetSetupWindowOpener(TZRF8ElementVZHX::SetupForm, nullptr);
}
