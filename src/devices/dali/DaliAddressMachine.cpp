// The driver's addressing run: each state of the machine a step of its own, each driver state
// answered by the run's configuration bits (SearchCFG).
#include "devices/dali/DaliAddressMachine.h"

#include "devices/dali/DaliSearch.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"

namespace {

// A packed driver command: code with its two data bytes.
uint32_t drv(int32_t code, int32_t b1, int32_t b2)
{
    return uint32_t(code & 0xFF) << 16 | uint32_t(b1 & 0xFF) << 8 | uint32_t(b2 & 0xFF);
}

} // namespace

void TDaliAddressMachine::Step()
{
    switch (dali.AState) {
    case 35:
        stepStart();
        break;
    case 48:
        stepRun();
        break;
    case 50:
    case 51:
        stepGroups();
        break;
    default:
        break;
    }
}

void TDaliAddressMachine::StartReaddressAll()
{
    // Every gear loses its address: the installer confirms first.
    if (Prompt().Ask(TPromptKind::Question, LngText(QStringLiteral("DALIConfig/Title")),
                     LngText(QStringLiteral("DALIConfig/AskReaddressAll")), TPromptAnswer::No) != TPromptAnswer::Yes)
        return;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        dali.Lamps[size_t(i)].clear();
    dali.SearchSHORT = dali.SearchINDEX = dali.SearchINITSA = 0;
    dali.SearchCFG = 0x57;
    dali.SetSearchState(35);
}

// The driver's addressing run (state 35): started until the driver reports it running.
void TDaliAddressMachine::stepStart()
{
    if (!dali.Volny())
        return;
    dali.SetProgress(1, 0, 100, QString());
    if (dali.SearchAState == 0xE3 || dali.SearchAState >= 0xE8)
        dali.AState = 48;
    else
        dali.SendDaliCmd(drv(0x63, dali.SearchCFG, dali.SearchINITSA), true);
}

// The driver asks for an address for the gear it found: the first free slot.
void TDaliAddressMachine::offerAddress()
{
    dali.SetProgress(dali.SearchINDEX + 10, 0, 100, QString());
    dali.SearchSHORT = 0xFF;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (dali.Lamps[size_t(i)].ShortAddr == 0) {
            dali.SearchSHORT = 2 * i + 1;
            dali.SetClearPerVarChanged(i, 1);
            break;
        }
    dali.SendDaliCmd(drv(0x79, dali.SearchINDEX, dali.SearchSHORT), true);
    dali.LampsChanged = true;
}

// A gear has its address: its groups are asked (states 50 and 51) before the run goes on.
void TDaliAddressMachine::queryGroups(bool markChanged)
{
    dali.SetProgress(dali.SearchINDEX + 10, 0, 100, QString());
    if (TDaliLamp::IsShortAddrByte(dali.SearchSHORT)) {
        dali.Lamps[size_t(dali.SearchSHORT >> 1)].ScanPresent();
        if (markChanged)
            dali.SetClearPerVarChanged(dali.SearchSHORT >> 1, 1);
    }
    dali.SendDaliCmd(uint32_t(dali.SearchSHORT & 0xFF) << 8 | 0xC0 | 0x1000000, true);
    dali.AState = 50;
    dali.LampsChanged = true;
}

// The addressing run (state 48): each driver state answered by the run's configuration bits.
void TDaliAddressMachine::stepRun()
{
    if (!dali.Volny())
        return;
    switch (dali.SearchAState) {
    case 0xF8:
        if (dali.SearchCFG & 0x10)
            dali.SendDaliCmd(drv(0x1F, 0, 0), true);
        else
            offerAddress();
        break;
    case 0xFB:
        if ((dali.SearchCFG & 0x28) == 8) {
            queryGroups(true);
        } else if ((dali.SearchCFG & 0x28) == 0) {
            if (TDaliLamp::IsShortAddrByte(dali.SearchSHORT))
                dali.SetClearPerVarChanged(dali.SearchSHORT >> 1, 1);
            dali.SendDaliCmd(drv(0x56, dali.SearchINDEX, dali.SearchSHORT), true);
        } else {
            dali.SendDaliCmd(drv(0x1F, 0, 0), true);
        }
        break;
    case 0xD7:
        if ((dali.SearchCFG & 0x28) == 0)
            queryGroups(false);
        else
            dali.SendDaliCmd(drv(0x1F, 0, 0), true);
        break;
    case 0xFC:
        if (!(dali.SearchCFG & 0x40)) {
            dali.SetProgress(90, 0, 100, QString());
            dali.SendDaliCmd(drv(0x7E, 0, 0), true);
            dali.AState = 62;
        } else {
            dali.SendDaliCmd(drv(0x1F, 0, 0), true);
        }
        break;
    case 0xFF:
        dali.SetLampScanFin();
        dali.SearchCFG = 0;
        dali.SearchFinish(true);
        break;
    default:
        dali.SendDaliCmd(drv(0x1F, 0, 0), true);
        break;
    }
}

void TDaliAddressMachine::stepGroups()
{
    if (!dali.Volny() || !dali.lastHasResult())
        return;
    if (dali.AState == 50) {
        dali.SendDaliCmd(uint32_t(dali.SearchSHORT & 0xFF) << 8 | 0xC1 | 0x1000000, true);
        dali.AState = 51;
        return;
    }
    dali.LampsChanged = true;
    dali.SearchINDEX += 1;
    dali.SendDaliCmd(drv(0x70, dali.SearchINDEX, dali.SearchSHORT), true);
    dali.AState = 48;
}
