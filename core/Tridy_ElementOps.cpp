// Base bodies of the element operations that device kinds override. Slots whose full base
// behaviour rests on units that are not part of the device model core (names and places in
// the name memory, firmware capabilities, link texts, sensor panels) give the result the
// contract names for "nothing known" until those units extend them.
#include "core/LngLib.h"
#include "core/Services.h"
#include "core/Tridy_Element.h"

#include <algorithm>

void TZRF8Element::TreeCacheGenText(int32_t &nImageIndex, QString &text)
{
    nImageIndex = 19;
    text = Nazev(-1, true);
}

// Returns -1 for a transmit-only element or when no matching channel passes the bit test, 0 when
// MemTx holds under 16 bytes or CMDIMode is not Normal, 3 when the state is off, lost or active
// menu, and 2 in the remaining states. A negative ObjIndex accepts a match on any channel.
int32_t TZRF8Element::PriorityAble(int32_t ObjIndex)
{
    if (IsTxOnly())
        return -1;
    bool able = false;
    for (TZRF8Object *o = Objects; o && !able; o = o->Dalsi) {
        if (ObjIndex >= 0 && o->Index != ObjIndex)
            continue;
        // The top two bits must be exactly 10: 0x95 & 0xC0 gives 0x80 and passes, 0xC5 gives 0xC0
        // and fails. The size test comes first because it guards the read of byte 1.
        able = o->MemConfig.size() >= 2 && (o->MemConfig[1] & 0xC0) == 0x80;
    }
    if (!able)
        return -1;
    if (MemTx.Mem.size() < 16 || CMDIMode != CMDIModes::Normal)
        return 0;
    if (CMDIState == stCMDIOff || CMDIState == stCMDILost || CMDIState == stCMDIActiveMenu)
        return 3;
    return 2;
}

QString TZRF8Element::GetDebugCFGMEMString() { return QString(); }

int32_t TZRF8Element::GetTreeDeviceType() { return GetFC(0xFF8000); }

TZRF8TxRec *TZRF8Element::NewSens(TZRF8Object *, TZRF8Object *) { return nullptr; }

int32_t TZRF8Element::SensEdit(TZRF8TxRec *, TZRF8Object *) { return -1; }

int32_t TZRF8Element::ReplaceIDinLink(TZRF8ReplaceIDSetup *) { return 0; }

int32_t TZRF8Element::CheckAdvanceFnc(int32_t, int32_t) { return 0; }

// Online is a copy here, so when NastaveniEx clears it the caller's value stays as it was; call
// NastaveniEx directly to get the corrected flag back.
int32_t TZRF8Element::Nastaveni(bool Online, int32_t) { return NastaveniEx(Online, true); }

// Gathers every problem before asking, so one warning lists them all. Returns 0 when there is
// none, 2 once the warning has been shown.
int32_t TZRF8Element::NastaveniEx(bool &Online, bool RqStateObj)
{
    GetFWParams(true);
    if (IsVirtualDevice() || !IsRCAvailable())
        Online = false;
    const QString cr(QChar('\r'));
    QString problems;
    if (MemBase.Length < 24)
        problems += cr + QStringLiteral("Není načtena základní pamět přístroje! Not loaded base memory device!");
    int32_t n = 0;
    for (TZRF8Object *o = Objects; o; o = o->Dalsi) {
        // Channels are numbered by their position in the list, from 1, not by Index.
        ++n;
        if (o->MemConfig.size() < 2)
            problems += cr + QStringLiteral("Není načteno nastavení kanálu ") + QString::number(n) + QStringLiteral("!") +
                        QStringLiteral("Not Loaded setting channel ") + QString::number(n) + QStringLiteral("!");
    }
    if (RqStateObj) {
        n = 0;
        for (TZRF8Object *o = Objects; o; o = o->Dalsi) {
            ++n;
            if (o->MemState.empty())
                problems += cr + QStringLiteral("Není načten stav kanálu ") + QString::number(n) + QStringLiteral("!") +
                            QStringLiteral("Not loaded state of channel ") + QString::number(n) + QStringLiteral("!");
        }
    }
    if (CMDIState == stCMDILogin || CMDIState == stCMDILogout || CMDIState == stCMDIConnect)
        problems += cr + QStringLiteral("Probíhá komunikace s přístrojem! Now there is communication with the device!");
    // Runs even when problems were found, but not if Online was cleared above: a lost or
    // active-menu state is reset to off rather than reported.
    if (Online && (CMDIState == stCMDILost || CMDIState == stCMDIActiveMenu))
        CMDIState = stCMDIOff;
    if (problems.isEmpty())
        return 0;
    Prompt().Ask(TPromptKind::Warning, QString(),
                 QStringLiteral("Nelze otevřít nastavení protože (Unable to open settings because): ") + problems,
                 TPromptAnswer::Ok);
    return 2;
}

int32_t TZRF8Element::DejSnimac(TZRF8TxRec *, TZRF8Object *, TZRF8Object *, QString &PopisFunkce)
{
    PopisFunkce.clear();
    return -1;
}

QString TZRF8Element::DejVstupPopis(TZRF8Object *, TZRF8TxRec *ATxRec)
{
    return ATxRec ? QStringLiteral("?") : QStringLiteral("(!1)");
}

// ObjMsgType is tested first, so it wins over the Index rule: byte 0 is returned whatever the
// Index. Otherwise only an Index of -1000 or lower gives a type, from byte 2. A configuration too
// short for the byte gives 0, while -1 means no channel or no type.
int32_t TZRF8Element::DejTyp(TZRF8Object *Kanal, bool ObjMsgType)
{
    if (!Kanal)
        return -1;
    if (ObjMsgType)
        return Kanal->MemConfig.empty() ? 0 : Kanal->MemConfig[0];
    if (Kanal->Index <= -1000)
        return Kanal->MemConfig.size() > 2 ? Kanal->MemConfig[2] : 0;
    return -1;
}

QString TZRF8Element::DejPopisStavuKanalu(TZRF8Object *Kanal, const TBytes &, int32_t DataLength)
{
    if (!Kanal || DataLength == 0)
        return QStringLiteral("?");
    return QString();
}

int32_t TZRF8Element::KompatibilniTyp(TZRF8Object *, TZRF8Object *) { return 0; }

int32_t TZRF8Element::GenerujSnimacPanel(QWidget *, TZRF8Object *, TZRF8TxRec *, int32_t) { return 1; }

int32_t TZRF8Element::UvolniSnimacPanel()
{
    SensGraphics.reset();
    return 0;
}

int32_t TZRF8Element::ZapisSnimacData(TZRF8Object *, TZRF8TxRec *) { return -1; }

