/*
 * Hooks the design roller drive into the element model by forwarding popup, link and description
 * requests to the shared RollCoding functions and opening its windows by form name.
 */
#include "devices/actuators/RollDesignElement.h"

#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/Roll6Element.h"
#include "devices/actuators/RollCoding.h"

TZRF8ElementRollDesign::TZRF8ElementRollDesign(const pugi::xml_document *AlngSoubor)
    : TZRF8Element(AlngSoubor, ectRollDesign)
{
}

int32_t TZRF8ElementRollDesign::GetPopupCmdForObj(TZRF8PopupObjCmd *poc, TZRF8Object *selObject)
{
    return RollCoding::AddPopupMovements(poc, selObject, lngSoubor);
}

TZRF8TxRec *TZRF8ElementRollDesign::NewSens(TZRF8Object *Vystup, TZRF8Object *Vstup)
{
    return RollCoding::NewLink(*this, Vystup, Vstup);
}

int32_t TZRF8ElementRollDesign::SensEdit(TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    // The window takes references, so a missing record or object ends here with -1.
    if (!TxRec || !SensObj)
        return -1;
    return ShowLinkWindow(QStringLiteral("TRollSensForm"), *this, *TxRec, *SensObj);
}

int32_t TZRF8ElementRollDesign::Nastaveni(bool Online, int32_t)
{
    // A nonzero result of the readiness check goes straight back to the caller and no window
    // opens.
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TRollDesignSetupForm"), *this, Online, 0);
    // A negative window result is reported as 0, so callers see no negative value from the window
    // itself.
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementRollDesign::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                          QString &PopisFunkce)
{
    return RollCoding::DescribeLink(*this, Snimac, SnimacOBJ, Kanal, PopisFunkce, false);
}
