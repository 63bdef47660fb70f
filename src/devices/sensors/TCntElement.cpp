#include "devices/sensors/TCntElement.h"

#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/sensors/CounterSetupModel.h"
#include "model/Object.h"

TZRF8ElementCounter::TZRF8ElementCounter(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTCnt) {}

int32_t TZRF8ElementCounter::Nastaveni(bool Online, int32_t ObjIndex)
{
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TTCntSetupForm"), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementCounter::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal || ObjMsgType)
        return TZRF8Element::DejTyp(Kanal, ObjMsgType);
    return Counter::MessageType(Kanal->MemConfig);
}
