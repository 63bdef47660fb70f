/*
 * Answers the program's questions about a contact module: which type an input has, how its states
 * and links read as text, and what a sensor panel shows for it. GetSensType sits in the middle: it
 * turns an input's configuration into a sensor type word, and the state text, the input text and
 * the panel setup hand that word on. Inputs are recognised through IsInput, while objects with an
 * index below -999 follow a path of their own. Senders are neither created nor edited here.
 */
#include "devices/actuators/TRnVEKElement.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/DeviceWindows.h"
#include "devices/actuators/ContactConfig.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Route.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"

namespace {

// The first configuration byte wins over ObjType once a configuration is present. The mask cuts
// either one to a single byte, so both compare with the one-byte object types.
int32_t ObjKind(const TZRF8Object *o) { return (o->MemConfig.empty() ? o->ObjType : o->MemConfig[0]) & 0xFF; }

bool IsInput(const TZRF8Object *o) { return o && ObjKind(o) == TZRF8ContactConfig::ObjectType; }

} // namespace

TZRF8ElementTRnVEK::TZRF8ElementTRnVEK(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectTRnVEK) {}

const QString &TZRF8ElementTRnVEK::SensPrefix()
{
    // The inputs' sender texts are the common ones of contacts and buttons.
    static const QString prefix = QStringLiteral("Base/Sens/");
    return prefix;
}

uint32_t TZRF8ElementTRnVEK::GetFWParams(bool UpdateData)
{
    uint32_t fnc = TZRF8Element::GetFWParams(UpdateData);
    // The family code sits in bits 16-23 of the full ID. For 0x86 the mask takes bits 10, 11, 15
    // and 23 away from what the base class offers.
    if (((ConvertVirtualIDtoFull(ID) >> 16) & 0xFF) == 0x86)
        fnc &= 0xFF7F73FF;
    RLCSFirstSOI = 0;
    ContactNum = ObjNum;
    RelayNum = 0;
    FWAbleFnc = fnc;
    return fnc;
}

TZRF8TxRec *TZRF8ElementTRnVEK::NewSens(TZRF8Object *, TZRF8Object *) { return nullptr; }

int32_t TZRF8ElementTRnVEK::SensEdit(TZRF8TxRec *, TZRF8Object *) { return -1; }

int32_t TZRF8ElementTRnVEK::Nastaveni(bool Online, int32_t ObjIndex)
{
    // The window opens only after 0; a nonzero result goes back to the caller unchanged.
    const int32_t ready = NastaveniEx(Online, false);
    if (ready != 0)
        return ready;
    const int32_t r = ShowSetupWindow(QStringLiteral("TTRnVEKSetupForm"), *this, Online, ObjIndex);
    return r < 0 ? 0 : r;
}

int32_t TZRF8ElementTRnVEK::DejSnimac(TZRF8TxRec *Snimac, TZRF8Object *SnimacOBJ, TZRF8Object *Kanal,
                                      QString &PopisFunkce)
{
    // The base class decides first. Only a negative answer together with a link record leads to
    // the text and the channel test below.
    const int32_t base = TZRF8Element::DejSnimac(Snimac, SnimacOBJ, Kanal, PopisFunkce);
    if (base >= 0 || !Snimac)
        return base;
    // The element that owns the sender words its input, as it may be of another class than this
    // one.
    QString text = SnimacOBJ && SnimacOBJ->Parent ? SnimacOBJ->Parent->DejVstupPopis(SnimacOBJ, Snimac)
                                                  : TZRF8Element::DejVstupPopis(nullptr, Snimac);
    // Only the number is put into upper case, not the key's fixed part: the value 10 gives the key
    // TxFnc0A.
    text += QStringLiteral(" -> ") +
            LngText(lngSoubor,
                    QStringLiteral("TxFnc") +
                        QStringLiteral("%1").arg(Snimac->GetRecData(8, 0xFF), 2, 16, QLatin1Char('0')).toUpper());
    PopisFunkce = text;
    if (!Kanal)
        return 0;
    // Record data 7 is a mask of channels. With 0x05, index 0 returns 1 and index 2 returns 3,
    // while index 1 falls through to the negative base result.
    if (Kanal->Index >= 0 && Kanal->Index < 8 && ((Snimac->GetRecData(7, 0xFF) >> Kanal->Index) & 1))
        return Kanal->Index + 1;
    return base;
}

int32_t TZRF8ElementTRnVEK::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    if (ObjMsgType)
        return ObjKind(Kanal);
    if (IsInput(Kanal)) {
        // Both bits of 0x90 have to be set, so 0x80 alone gives -1. The size test comes first
        // because bytes 1 and 2 are read.
        if (Kanal->MemConfig.size() >= 3 && (Kanal->MemConfig[1] & 0x90) == 0x90)
            return (Kanal->MemConfig[2] & 3) == ContactMode::M2 ? 0 : 2;
        return -1;
    }
    if (Kanal->Index < -999 && Kanal->MemConfig.size() >= 3)
        return Kanal->MemConfig[2];
    return -1;
}

uint32_t TZRF8ElementTRnVEK::GetSensType(const TZRF8Object *Kanal, bool *withPrefix)
{
    if (withPrefix)
        *withPrefix = false;
    if (!IsInput(Kanal))
        return 0;
    TZRF8ContactConfig cfg;
    cfg.LoadFromObject(Kanal, false);
    switch (cfg.TXTYPE()) {
    case ContactMode::M2:
        return cfg.isSHAREDST() ? 0x3020C00 : 0x3020800;
    default: {
        // STYPE then removes bits: 1 turns both 0x3020C02 and 0x3020F02 into 0x3020402, and 2
        // turns 0x3020C02 into 0x3020802.
        uint32_t word = cfg.TXTYPE() == ContactMode::M4 ? 0x3020F02 : 0x3020C02;
        if (cfg.STYPE() == 1)
            word &= ~0x3B00u;
        else if (cfg.STYPE() == 2)
            word &= ~0x400u;
        if (withPrefix)
            *withPrefix = true;
        return word;
    }
    }
}

QString TZRF8ElementTRnVEK::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &LastMsgData, int32_t DataLength)
{
    bool prefix = false;
    const uint32_t word = GetSensType(Kanal, &prefix);
    if (!word)
        return QStringLiteral("?");
    return TUniSensDesc::DejPopisStavuKanalu(Kanal, LastMsgData, DataLength, word, prefix ? SensPrefix() : QString());
}

int32_t TZRF8ElementTRnVEK::KompatibilniTyp(TZRF8Object *Kanal, TZRF8Object *InKanal)
{
    if (!Kanal || !InKanal || !InKanal->Parent)
        return 0;
    // The sending side names its own type. Type 13 fits whatever Kanal is, types 0 to 7 need a
    // Kanal of object type 1, and -1 fails both tests.
    const int32_t t = InKanal->Parent->DejTyp(InKanal, false);
    if (t == 13)
        return 1;
    return (ObjKind(Kanal) == 1 && t >= 0 && t <= 7) ? 1 : 0;
}

int32_t TZRF8ElementTRnVEK::SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup)
{
    if (!ASensObj)
        return -1;
    if (IsInput(ASensObj)) {
        bool prefix = false;
        Setup.SensType = GetSensType(ASensObj, &prefix);
        Setup.LngPath = prefix ? SensPrefix() : QString();
        Setup.ImageFile = TSensPanelModel::GetDefImgFile(ID);
        Setup.Aspect100 = 100;
        return 1;
    }
    if (ASensObj->Index < -999)
        return TZRF8Element::SnimacPanelSetup(ASensObj, Setup);
    return -1;
}

int32_t TZRF8ElementTRnVEK::ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec)
{
    // A panel of this element takes the write over when it holds a record and the arguments are
    // its own; a null argument counts as a match. Its result is then final, with anything but 1
    // reported as -1.
    if (TSensPanelModel *panel = TSensPanelModel::Of(this);
        panel && (!ASensObj || ASensObj == panel->SensObj()) && (!ATxRec || ATxRec == panel->TxRec()) && panel->TxRec())
        return panel->TxRecUpdate() == 1 ? 1 : -1;
    // Only -2 counts as a failure; after other results the record, if there is one, still gets its
    // data 4 cleared.
    if (TUniSensDesc::TxRecNew(ASensObj, ATxRec) == -2)
        return -1;
    if (ATxRec)
        ATxRec->SetRecData(4, 0);
    return 1;
}

QString TZRF8ElementTRnVEK::DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec)
{
    if (!Kanal || !ATxRec)
        return QStringLiteral("?");
    if (IsInput(Kanal)) {
        bool prefix = false;
        const uint32_t word = GetSensType(Kanal, &prefix);
        return TUniSensDesc::DejVstupPopis(Kanal, ATxRec, word, prefix ? SensPrefix() : QString());
    }
    if (Kanal->Index < -999)
        return TZRF8Element::DejVstupPopis(Kanal, ATxRec);
    return QStringLiteral("?");
}
