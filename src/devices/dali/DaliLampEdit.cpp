/*
 * Takes one lamp slot into working copies, lets the window change them and hands the differences
 * back to the machine. ChooseTarget and Replace settle shadowNewSAType and the two target indexes,
 * which Warning shows and AddressCommand packs into one word. Apply sends that word first, because
 * the remaining edits must land in the slot the gear moves to.
 */
#include "devices/dali/DaliLampEdit.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/DaliTexts.h"

#include <algorithm>

TDaliLampEditModel::TDaliLampEditModel(TDALISEARCH &search, int32_t slot, uint32_t cmd)
    : DaliSearch(search), EditLampIndex(slot), LampConfigCmd(cmd)
{
    if (slot < 0 || slot >= DaliSlot::Group0)
        return;
    const TDaliLamp &l = search.Lamps[size_t(slot)];
    if (TDaliLamp::IsShortAddrByte(l.OldShortAddr)) {
        // A move not yet written: the gear keeps its target until the move is done.
        shadowNewSAType = 1;
        shadowSA = l.OldShortAddr;
        shadowNewSAIndex = slot;
        // With this false AddressCommand returns 0, so Apply can't send a second move on top of
        // the waiting one.
        EditSAAble = false;
    } else {
        shadowSA = l.ShortAddr;
        EditSAAble = true;
    }
    shadowName = l.GetName(false, false);
    shadowLock = l.LockShort;
    shadowGroup = uint16_t(l.Groups >> 8 & 0xFFFF);
    const uint32_t kind = cmd >> 24 & 0x7F;
    if (kind == 7) {
        showGroups = true;
    } else if (kind == 4 || kind == 5) {
        showGroups = true;
        // Raises -1 to 0 but keeps the 1 that a waiting move has set.
        shadowNewSAType = std::max(shadowNewSAType, 0);
        focusAddress = true;
    }
}

QString TDaliLampEditModel::Caption() const
{
    return LngText(QStringLiteral("DALILampEdit/Caption")) + QString::number(EditLampIndex);
}

QString TDaliLampEditModel::AddressText() const { return DaliAddrByteToStr(shadowSA); }

std::vector<std::pair<int32_t, QString>> TDaliLampEditModel::Targets() const
{
    std::vector<std::pair<int32_t, QString>> t;
    // The edited slot is left out unless it is itself the current target, as with a waiting move.
    for (int32_t a = 0; a < DaliSlot::Group0; ++a)
        if (a != EditLampIndex || a == shadowNewSAIndex)
            t.emplace_back(a, DaliSearch.Lamps[size_t(a)].GetName(true, true));
    return t;
}

bool TDaliLampEditModel::GroupDriven(int32_t g) const
{
    return DaliSearch.DaliACMB2.GetLocalIDbyAddr(0x80 + 2 * g, true, true) != 0;
}

bool TDaliLampEditModel::ReplaceVisible() const
{
    return shadowNewSAType == 1 && shadowNewSAIndex >= 1 && DaliSearch.Lamps[size_t(shadowNewSAIndex)].ConfigState != 0;
}

QString TDaliLampEditModel::Warning() const
{
    QString t;
    if (shadowNewSAType > 0 && shadowNewSAIndex >= 0 && shadowNewSAIndex2 >= 0) {
        t = QStringLiteral("CG A%1 >> A%2").arg(shadowNewSAIndex).arg(shadowNewSAIndex2);
        if (shadowNewSAType == 2)
            t += LngText(QStringLiteral("DALILampEdit/AndClearName"));
    }
    return t + QStringLiteral("  ");
}

void TDaliLampEditModel::OfferAddressChange()
{
    showGroups = true;
    shadowNewSAType = std::max(shadowNewSAType, 0);
}

void TDaliLampEditModel::ChooseTarget(int32_t t)
{
    shadowNewSAType = 0;
    shadowNewSAIndex = shadowNewSAIndex2 = -1;
    if (t < 0 || t >= DaliSlot::Group0)
        return;
    shadowNewSAIndex = t;
    // 2 * t + 1 is the target's own address byte. While the second index stays negative, the
    // warning is blank and the command carries no free address.
    if (DaliSearch.Lamps[size_t(t)].ConfigState > 1)
        shadowNewSAIndex2 = DaliSearch.GetFreeLampIndex(0, 2 * t + 1);
    shadowNewSAType = 1;
}

void TDaliLampEditModel::Replace()
{
    if (shadowNewSAIndex < 0 || DaliSearch.Lamps[size_t(shadowNewSAIndex)].ConfigState == 0)
        return;
    const TDaliLamp &target = DaliSearch.Lamps[size_t(shadowNewSAIndex)];
    shadowName = target.Name;
    shadowGroup = uint16_t(target.GetGroups(false) & 0xFFFF);
    // Type 2 changes the command from 4 to 5 and hides the replace offer, which needs type 1.
    shadowNewSAType = 2;
}

uint32_t TDaliLampEditModel::AddressCommand() const
{
    if (!EditSAAble || shadowNewSAType <= 0 || shadowNewSAIndex < 0)
        return 0;
    // Target 5 gives 0x0B; free address 9 adds 0x1300, so a move is 0x0400130B and a replacement
    // 0x0500130B.
    uint32_t word = uint32_t(2 * shadowNewSAIndex + 1);
    if (shadowNewSAIndex2 >= 0)
        word |= 0x100u | uint32_t(shadowNewSAIndex2) << 9;
    return word | (shadowNewSAType == 1 ? 0x04000000u : 0x05000000u);
}

void TDaliLampEditModel::Apply(bool withFlag)
{
    int32_t i = EditLampIndex;
    if (i < 0 || i >= DaliSlot::Group0)
        return;
    if (const uint32_t cmd = AddressCommand()) {
        DaliSearch.LampConfigCmd(i, cmd);
        // From here on group, name and flag are compared with the target slot and stored there.
        i = shadowNewSAIndex;
    }
    TDaliLamp &l = DaliSearch.Lamps[size_t(i)];
    // Only a changed group mask is sent: group 3 alone is 0x0008 and gives 0x02000800.
    if (shadowGroup != (l.GetGroups(false) & 0xFFFF))
        DaliSearch.LampConfigCmd(i, uint32_t(shadowGroup) * 256 + 0x02000000u);
    if (l.Name != shadowName) {
        l.Name = shadowName;
        DaliSearch.LampsChanged = true;
    }
    if (withFlag)
        shadowLock = true;
    if (l.LockShort != shadowLock) {
        l.LockShort = shadowLock;
        DaliSearch.LampsChanged = true;
    }
}
