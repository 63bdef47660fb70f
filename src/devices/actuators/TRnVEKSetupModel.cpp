/*
 * Holds what the module's windows edit and moves it to and from the shadow copies of the
 * configuration. The setup model reads and writes the shadows and raises the change flags. The
 * input dialog works on its own copy of one input's configuration, from Open through Click, until
 * Apply writes it back. The analyser dialog edits a separate 32-bit word and keeps its times in
 * order, and SetInpAnCfg is what puts such a word into the shadow.
 */
#include "devices/actuators/TRnVEKSetupModel.h"

#include "devices/actuators/TRnVEKElement.h"
#include "model/Element.h"

#include <algorithm>

// ---- Setup model ----

void TZRF8ElementSetupTRnVE::Bind(TZRF8Element *element, bool online, int32_t startObjIndex)
{
    SetElementExt(element, online, startObjIndex);
    // An element of another class leaves this pointer null although the common model is bound.
    ElementTRnVEK = dynamic_cast<TZRF8ElementTRnVEK *>(element);
}

int32_t TZRF8ElementSetupTRnVE::ContactNum() const
{
    const TZRF8Element *e = Prvek();
    // The cap keeps loops over the inputs inside the shadow entries, and no element means no
    // inputs.
    return e ? std::min<int32_t>(e->ObjNum, MaxObjects) : 0;
}

uint32_t TZRF8ElementSetupTRnVE::GetInpAnCfg() const
{
    uint32_t v = 0;
    for (int32_t n = 0; n < 4; ++n) {
        // Bytes past the end of a short shadow count as 0. Bytes 8 to 11 holding 0x82, 0x03, 0x32
        // and 0x64 give 0x64320382.
        const size_t at = size_t(AnalyserOffset + n);
        v |= uint32_t(at < ShadowCfgMem.size() ? ShadowCfgMem[at] : 0) << (8 * n);
    }
    return v;
}

void TZRF8ElementSetupTRnVE::SetInpAnCfg(uint32_t value)
{
    // The word is written whole or not at all: a shadow of fewer than 12 bytes stays as it is and
    // no change is marked.
    if (value == GetInpAnCfg() || ShadowCfgMem.size() < size_t(AnalyserOffset + 4))
        return;
    for (int32_t n = 0; n < 4; ++n)
        ShadowCfgMem[size_t(AnalyserOffset + n)] = uint8_t(value >> (8 * n));
    ChangeCfgMem = true;
}

TZRF8ContactConfig TZRF8ElementSetupTRnVE::InputConfig(int32_t i) const
{
    TZRF8ContactConfig c;
    // An index out of range leaves the default configuration, which still gets the window's level.
    if (i >= 0 && i < MaxObjects)
        c.LoadFromShadowObjConfig(ShadowObjConfig[size_t(i)]);
    c.SetCfgLevel(AdvanceMode, DevelopMode);
    return c;
}

bool TZRF8ElementSetupTRnVE::AnyInputNeedsAdvance() const
{
    for (int32_t i = 0; i < ContactNum(); ++i) {
        if (!IsInputEntry(i))
            continue;
        // The question is put to a copy, so the shadow entry stays untouched.
        TZRF8ContactConfig c = InputConfig(i);
        if (c.RequestAdvMode(false))
            return true;
    }
    return false;
}

bool TZRF8ElementSetupTRnVE::IsInputEntry(int32_t i) const
{
    return i >= 0 && i < MaxObjects && ShadowObjConfig[size_t(i)][0] > 0 &&
           ShadowObjConfig[size_t(i)][1] == TZRF8ContactConfig::ObjectType;
}

// ---- Input dialog ----

void TContactInputModel::Open(const TZRF8ElementSetupTRnVE &setup, int32_t index)
{
    AdvanceMode = setup.AdvanceMode;
    DevelopMode = setup.DevelopMode;
    EditObjIndex = index;
    ContactCfgOld = setup.InputConfig(index);
    if (ContactCfgOld.isSourceOnly()) {
        // A pair's source only: its partner holds the configuration.
        const TZRF8ContactConfig next = setup.InputConfig(index + 1);
        // The partner has to exist and be shared itself, otherwise the source is edited under its
        // own index. With index 2 and a shared input 3 the edit moves to 3.
        if (index + 1 < setup.ContactNum() && next.isSHAREDST()) {
            ContactCfgOld = next;
            EditObjIndex = index + 1;
        }
    }
    ContactCfgOld.St0123 = 0;
    ContactCfgOld.SetCfgLevel(AdvanceMode, DevelopMode);
    ContactCfgOld.RequestAdvMode(true);
    // Copied only after the level is settled, so the two differ through later edits alone.
    ContactCfg = ContactCfgOld;
}

int32_t TContactInputModel::Option(int32_t tag) const
{
    // The choice is tried on a scratch configuration, so asking for an option changes nothing in
    // the edit.
    TZRF8ContactConfig c;
    return c.CopyAndCreateTag(ContactCfg, tag);
}

bool TContactInputModel::IsChosen(int32_t tag) const
{
    TZRF8ContactConfig c;
    if (c.CopyAndCreateTag(ContactCfg, tag) == 0)
        return false;
    return c.IsEq(ContactCfg);
}

void TContactInputModel::Click(int32_t tag)
{
    const int32_t option = Option(tag);
    if (option == 0)
        return;
    ContactCfg.SetByTag(option);
    // A pair is an even input and the odd one after it, and the odd one holds the configuration:
    // an edit at index 4 moves to 5.
    if ((EditObjIndex & 1) == 0 && ContactCfg.isSHAREDST())
        ++EditObjIndex;
}

void TContactInputModel::Apply(TZRF8ElementSetupTRnVE &setup, bool all)
{
    constexpr int32_t last = TZRF8ElementSetup::MaxObjects - 1;
    // Covers a shared configuration that did not come through Click, such as one loaded at an even
    // index. The bound keeps the index inside the shadow entries.
    if (ContactCfg.isSHAREDST() && (EditObjIndex & 1) == 0 && EditObjIndex < last)
        ++EditObjIndex;
    const int32_t index = EditObjIndex;
    TZRF8ContactConfig source = ContactCfg; // becomes the SRC form when saved as a source
    setup.ChangeObjConfig[size_t(index)] = true;
    TZRF8ContactConfig cfg = ContactCfg;
    // A true result asks for the other half of the pair: saving a pair at index 3 also writes
    // entry 2 in the source form. That second save changes source itself, which the loop below
    // relies on.
    if (cfg.SaveToShadowObjConfig(setup.ShadowObjConfig[size_t(index)], false) && index > 0) {
        source.SaveToShadowObjConfig(setup.ShadowObjConfig[size_t(index - 1)], true);
        setup.ChangeObjConfig[size_t(index - 1)] = true;
    }
    if (!all)
        return;
    // Every following input gets the configuration, a pair configuration making shared pairs
    // (even inputs the source form, odd ones the pair's configuration).
    for (int32_t i = index; i <= last; ++i) {
        auto &entry = setup.ShadowObjConfig[size_t(i)];
        // A zero first byte ends the list, whereas an entry of another object type is only passed
        // over.
        if (entry[0] == 0)
            break;
        if (entry[1] != TZRF8ContactConfig::ObjectType)
            continue;
        // From a pair at index 3, inputs 3 and 5 get the pair's configuration and 4 and 6 the
        // source form. Without a pair source is still a plain copy, so both choices are equal.
        TZRF8ContactConfig c = (i & 1) ? ContactCfg : source;
        c.SaveToShadowObjConfig(entry, false);
    }
}

// ---- Analyser dialog ----

int32_t TContactAnalyserModel::GetCfgValX(int32_t param) const
{
    if (param < 0 || param > 3)
        return 0;
    // With the word 0x64320382 parameter 0 gives 2, because bit 7 is dropped, and parameter 3
    // gives 100.
    const int32_t v = int32_t((InpAnCfgValue >> (8 * param)) & 0xFF);
    return param < 2 ? (v & 0x7F) : v;
}

void TContactAnalyserModel::SetCfgValX(int32_t param, int32_t value)
{
    if (param < 0 || param > 3)
        return;
    // Replaces one byte and keeps the other three. The mask is unsigned, so shifting it by 24 bits
    // is well defined.
    const auto setByte = [this](int32_t n, uint32_t b) {
        InpAnCfgValue = (InpAnCfgValue & ~(0xFFu << (8 * n))) | ((b & 0xFF) << (8 * n));
    };
    // Values are cut to their width, not clamped: 130 for a filter is stored as 2.
    switch (param) {
    case 0:
        setByte(0, (uint32_t(value) & 0x7F) | 0x80);
        break;
    case 1:
        setByte(1, uint32_t(value) & 0x7F);
        break;
    default:
        setByte(param, uint32_t(value));
        break;
    }
    // A long time never shorter than the filter it follows.
    const int32_t v = GetCfgValX(param);
    // The value just set wins and its partner gives way. With filter 0 at 10, setting parameter 2
    // to 6 pulls the filter down to 6.
    switch (param) {
    case 0:
        if (GetCfgValX(2) < v)
            setByte(2, uint32_t(v));
        break;
    case 1:
        if (GetCfgValX(3) < v)
            setByte(3, uint32_t(v));
        break;
    case 2:
        if (v < GetCfgValX(0))
            setByte(0, (uint32_t(v) & 0x7F) | 0x80);
        break;
    default:
        if (v < GetCfgValX(1))
            setByte(1, uint32_t(v) & 0x7F);
        break;
    }
}

void TContactAnalyserModel::TrackRange(int32_t param, int32_t &min, int32_t &max) const
{
    const bool shortFilter = param < 2;
    // In units of 20 ms the normal level offers 40 to 200 ms for the filters and 100 to 5000 ms
    // for the long times.
    if (DevelopMode) {
        min = 2;
        max = shortFilter ? 127 : 255;
    } else {
        min = shortFilter ? 2 : 5;
        max = shortFilter ? 10 : 250;
    }
}

int32_t TContactAnalyserModel::TrackPosition(int32_t param) const
{
    int32_t min = 0, max = 0;
    TrackRange(param, min, max);
    // A value outside the range is shown at the nearest end but not changed in the word: a filter
    // of 12 stands at 10 at the normal level.
    return std::clamp(GetCfgValX(param), min, max);
}

int32_t TContactAnalyserModel::TrackSelEnd(int32_t param) const
{
    int32_t min = 0, max = 0;
    TrackRange(param, min, max);
    if (param < 2)
        return min;
    // Parameter 2 looks at filter 0 and parameter 3 at filter 1. A filter of 2 is shown at 5 at
    // the normal level, where the long track begins.
    return std::clamp(GetCfgValX(param - 2), min, max);
}
