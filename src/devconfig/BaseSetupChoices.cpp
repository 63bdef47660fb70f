/*
 * Decodes the base setup bytes of an element into separate choices, records edits to them, and
 * encodes them again for writing. Load comes first and resets everything, including the note of
 * what was edited. The setters for the retransmission also record which form was used, group
 * controls or whole word, and the last one used decides how AddTo builds the result.
 */
#include "devconfig/BaseSetupChoices.h"

#include "devconfig/ElementSetup.h"
#include "model/Element.h"

#include <algorithm>

void TBaseSetupChoices::Load(const TZRF8Element *element)
{
    *this = TBaseSetupChoices();
    if (!element)
        return;
    id_ = element->ID;
    const TZRF8Mem &base = element->MemBase;
    const int32_t n = base.Usable();
    if (n > 27) {
        const uint8_t b27 = base.Mem[27];
        ReadBaseEn = b27;
        ManProg = b27 & 0x04;
        ManControl = b27 & 0x01;
        // The stored mode is one higher than the index: 0x80 holds 2 and gives index 1, while 0
        // gives -1 for none.
        const int32_t s = ((b27 >> 6) & 3) - 1;
        SearchIndex = s >= 0 ? s : -1;
    }
    if (n > 31) {
        RetrWord = (uint32_t(base.Mem[29]) << 16) | (uint32_t(base.Mem[30]) << 8) | base.Mem[31];
        RetrActive = (base.Mem[29] & 0xC3) == 0x42;
        if (base.Mem[30] != 0 || base.Mem[31] != 0) {
            RetrAuto = false;
            // Bytes 0x02 and 0x4B give group 2 * 8 + 2 = 18, and bits 4-3 hold 1, so RetrID
            // becomes 2. A value of 3 in those bits falls back to 1.
            RetrGroupID = base.Mem[30] * 8 + (base.Mem[31] >> 5);
            const int32_t radio = (base.Mem[31] >> 3) & 3;
            RetrID = radio == 1 ? 2 : radio == 2 ? 4 : 1;
        }
    }
}

void TBaseSetupChoices::SetManProg(bool on)
{
    ManProg = on;
    Changed = true;
}

void TBaseSetupChoices::SetManControl(bool on)
{
    ManControl = on;
    Changed = true;
}

void TBaseSetupChoices::SetSearchIndex(int32_t index)
{
    SearchIndex = index;
    Changed = true;
}

void TBaseSetupChoices::SetRetrActive(bool on)
{
    RetrActive = on;
    retrEdit_ = TRetrEdit::Groups;
    Changed = true;
}

void TBaseSetupChoices::SetRetrAuto(bool on)
{
    RetrAuto = on;
    if (!on && RetrGroupID < 1)
        RetrGroupID = 1;
    retrEdit_ = TRetrEdit::Groups;
    Changed = true;
}

void TBaseSetupChoices::SetRetrManual(int32_t group, int32_t retrID)
{
    RetrGroupID = std::clamp(group, 1, RetrItem::Groups - 1);
    RetrID = retrID == 2 || retrID == 4 ? retrID : 1;
    retrEdit_ = TRetrEdit::Groups;
    Changed = true;
}

void TBaseSetupChoices::SetRetrWordActive(bool on)
{
    // The mask clears bits 23-22 and 17-16 and keeps the others: switching 0x427D00 off gives
    // 0x827D00.
    RetrWord = (RetrWord & 0x3CFFFF) | (on ? 0x420000 : 0x820000);
    retrEdit_ = TRetrEdit::Word;
    Changed = true;
}

void TBaseSetupChoices::SetRetrWordItem(int32_t itemValue)
{
    // Bits 17-16 belong to the item and to the active pattern alike, so RetrWordActive stays true
    // only with an item that has 10 there.
    RetrWord = (uint32_t(itemValue) & 0x3FFFF) | (RetrWord & 0xFC0000);
    retrEdit_ = TRetrEdit::Word;
    Changed = true;
}

// For ID 0x00120345 this is 0x45 * 8 + 2 = 554. FactoryRetrID takes the next two bits, which hold
// 2 here, and returns 4.
int32_t TBaseSetupChoices::FactoryGroup() const { return (id_ & 0xFF) * 8 + ((id_ >> 16) & 7); }

int32_t TBaseSetupChoices::FactoryRetrID() const
{
    const int32_t bits = (id_ >> 19) & 3;
    return bits == 0 ? 1 : bits == 1 ? 2 : 4;
}

void TBaseSetupChoices::AddTo(TCommonBaseSetup &setup, const TZRF8Element &element, bool manControl) const
{
    const TZRF8Mem &base = element.MemBase;
    const int32_t n = base.Usable();
    if (n > 27) {
        // The manual control bit comes from the parameter; the ManControl field is not consulted
        // here.
        uint8_t b27 = CommonBaseEnByte(SearchIndex, ManProg, manControl);
        // No search mode chosen: the device's own stays.
        if (SearchIndex < 0)
            b27 = uint8_t((b27 & 0x3F) | (base.Mem[27] & 0xC0));
        setup.BaseEn = b27;
    }
    // Rebuilding the word from choices that cannot express it would change the device's
    // retransmission behind the installer's back: an untouched word is left as it is.
    if (n > 31 && retrEdit_ == TRetrEdit::Word) {
        setup.RetrCfg = RetrWord;
    } else if (n > 31 && retrEdit_ == TRetrEdit::Groups) {
        // Turns the kept 1, 2 or 4 into the 0, 1 or 2 that CommonRetrWord is given.
        const int32_t index = RetrID == 4 ? 2 : RetrID == 2 ? 1 : 0;
        setup.RetrCfg = CommonRetrWord(0, RetrActive, RetrAuto, RetrGroupID, index);
    }
}
