/*
 * Keeps the edits of a device setup window apart from the element until they are applied.
 * SetElement fills the shadows through CreateShadow, the setters change shadows and raise flags,
 * and ApplyShadow carries the differences into the element. The polling part works on the bound
 * element directly: ObjStateInit picks the watched objects, ReadObjState marks read requests on
 * them, and ObjStateProcess turns their states into one result word. ObjStateInit has to run
 * first, because with ObjExistAndEn at 0 no object is requested or reported.
 */
#include "devconfig/ElementSetup.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/DeviceWork.h"
#include "model/Element.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Bit of FWAbleFnc that an element must have before ReadObjState sends it the cfoMULTI commands.
constexpr uint32_t kCapObjMulti = 0x1000000;

// Bytes of the memory that exist: inside both its length and its array.
int32_t existing(const TZRF8Mem &m) { return m.Usable(); }

// Up to four bytes of a buffer as one number (see GetCfgMemValue).
int32_t valueOf(const uint8_t *data, int32_t size, int32_t address, int32_t ByteCount, uint32_t ResultMask,
                int32_t DefaultResult)
{
    // Address 0 with count 0 asks for the buffer's length; mask and default play no part in that
    // answer.
    if (address == 0 && ByteCount == 0)
        return size;
    // The sign of ByteCount selects the byte order, its size the number of bytes, capped at four.
    // For bytes 12 34 (hex) a count of 2 gives 0x1234 and a count of -2 gives 0x3412.
    const int32_t n = std::min(4, std::abs(ByteCount));
    // The sum is taken in 64 bits so that an address near the int32_t limit cannot overflow. A
    // range that is only partly inside the buffer gives the default, unmasked, and not a partial
    // value.
    if (address < 0 || int64_t(address) + n > size)
        return DefaultResult;
    uint32_t v = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t b = data[address + i];
        v |= ByteCount > 0 ? b << (8 * (n - 1 - i)) : b << (8 * i);
    }
    return int32_t(v & ResultMask);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The common rule

uint8_t CommonBaseEnByte(int32_t searchIndex, bool manProgAllowed, bool manControlAllowed)
{
    // 0x45 is "visible, both allowed", with 01 in each two-bit field. Adding 4 or 1 turns a manual
    // field from 01 into 10, and each search step adds 0x40, so no field carries into the next.
    // Index 2 with programming forbidden and control allowed gives 0x45 + 4 + 0x80 = 0xC9.
    return uint8_t(0x45 + (manProgAllowed ? 0 : 4) + (manControlAllowed ? 0 : 1) +
                   0x40 * std::clamp(searchIndex, 0, 2));
}

uint32_t CommonRetrWord(uint32_t oldR, bool active, bool autoGroup, int32_t group, int32_t retrIndex)
{
    // Of the old word only bits 21-18 survive, so an earlier group or retransmitter never leaks
    // into an automatic choice.
    uint32_t r = (oldR & 0x3C0000) | 0x020000 | (active ? 0x400000 : 0x800000);
    if (!autoGroup) {
        // A manual choice starts at group 1, which keeps it apart from the automatic one; the
        // upper limit of 2047 fits the 11 bits of the field.
        const uint32_t g = uint32_t(std::clamp(group, 1, RetrItem::Groups - 1));
        const uint32_t i = uint32_t(std::clamp(retrIndex, 0, RetrItem::PerGroup - 1));
        // Group 5 with index 2 gives 0xA0 | 0x10 | 0x04 = 0xB4; on an active word with old bits of
        // 0 the result is 0x4200B4.
        r |= (g << 5) | (i << 3) | (1u << i);
    }
    return r;
}

bool ApplyCommonBaseSetup(TZRF8Element &element, const TCommonBaseSetup &setup)
{
    TZRF8Mem &m = element.MemBase;
    const int32_t n = existing(m);
    bool changed = false;
    auto put = [&](int32_t at, uint8_t v) {
        // Bytes 0-26 are out of reach here whatever Extra holds, and a short memory simply takes
        // fewer bytes.
        if (at < 27 || at > 39 || at >= n)
            return;
        if (m.Mem[size_t(at)] != v) {
            m.Mem[size_t(at)] = v;
            changed = true;
        }
    };
    if (setup.BaseEn)
        put(27, *setup.BaseEn);
    if (setup.RetrCfg) {
        put(29, uint8_t(*setup.RetrCfg >> 16));
        put(30, uint8_t(*setup.RetrCfg >> 8));
        put(31, uint8_t(*setup.RetrCfg));
    }
    // Extra goes last, so an entry for byte 27 or 29-31 would replace what was put there above.
    for (const auto &[at, v] : setup.Extra)
        put(at, v);
    // An OK that changes no byte leaves the memory's state as it was.
    if (changed)
        m.State = MemState::Changed;
    return changed;
}

// ---------------------------------------------------------------------------------------
// Binding and shadows

void TZRF8ElementSetup::SetElement(TZRF8Element *nElement)
{
    element_ = nElement;
    CreateShadow(0);
}

void TZRF8ElementSetup::SetElementExt(TZRF8Element *nElement, bool nOnline, int32_t nStartObjIndex)
{
    SetElement(nElement);
    // While Online is false ReadObjState requests nothing and ObjStateProcess reports neither idle
    // objects nor AllArrived.
    Online = nOnline;
    StartObjIndex = nStartObjIndex;
}

// Decides whether the configuration is edited as CfgRec or as plain bytes. CreateShadow and
// ApplyShadow both ask it, so the allocation type must not change between them.
bool TZRF8ElementSetup::cfgHoldsRecords() const
{
    return element_ && element_->MemConfig.DataAllocType >= MemAlloc::ChainFirst &&
           element_->MemConfig.DataAllocType <= MemAlloc::ChainLast;
}

void TZRF8ElementSetup::CreateShadow(int32_t)
{
    // Everything is reset before the null check, so unbinding or rebinding leaves nothing of the
    // previous element behind. Edits not yet applied are lost.
    DifferentCfgInDevice = false;
    ShadowBaseMem.fill(0);
    ChangeBaseMem = false;
    ShadowCfgMem.clear();
    ChangeCfgMem = false;
    CfgRec.Clear();
    ChangeCfgRec = false;
    ShadowName.fill(QString());
    ChangeName.fill(false);
    for (auto &slot : ShadowObjConfig)
        slot.fill(0);
    ChangeObjConfig.fill(false);
    highestName_ = -1;
    if (!element_)
        return;
    TZRF8Element &e = *element_;
    e.GetFWParams(false);

    // Shadow bytes beyond a short memory stay 0, and ApplyShadow does not write them back.
    const int32_t nb = std::min(existing(e.MemBase), BaseShadowSize);
    std::copy_n(e.MemBase.Mem.begin(), nb, ShadowBaseMem.begin());
    // A memory in a state other than Read counts as different from the device before the user has
    // edited anything.
    if (e.MemBase.State != MemState::Read)
        DifferentCfgInDevice = true;

    const int32_t nc = existing(e.MemConfig);
    ShadowCfgMem.assign(e.MemConfig.Mem.begin(), e.MemConfig.Mem.begin() + nc);
    // An empty configuration memory does not count as a difference, whatever its state.
    if (nc > 0) {
        if (e.MemConfig.State != MemState::Read)
            DifferentCfgInDevice = true;
        // The plain copy above is kept beside the decoded records. GetCfgMemValue reads that copy,
        // so later edits of CfgRec do not show in it.
        if (cfgHoldsRecords())
            TZRF8CfgRecList::DeCodeCfgMem(CfgRec, element_, 0);
    }

    // Each name takes 32 bytes and the first one belongs to index -1, hence the minus 2. 160 bytes
    // hold 5 names, indexes -1 to 3. Without name memory the result is -2, and the name loops here
    // and in ApplyShadow do not run.
    const int32_t labels = existing(e.MemOBJName) / 32;
    highestName_ = std::min(labels - 2, MaxObjects - 1);
    for (int32_t i = -1; i <= highestName_; ++i)
        ShadowName[size_t(i + 1)] = e.Nazev(i, false);

    // ObjNum itself is a valid index here. Where there is no object the slot keeps length 0.
    for (int32_t i = 0; i <= e.ObjNum && i < MaxObjects; ++i) {
        const TZRF8Object *o = e.ObjectOfIndex(i);
        if (!o)
            continue;
        auto &slot = ShadowObjConfig[size_t(i)];
        // One byte of the slot holds the length, so at most 31 bytes are shadowed. ApplyShadow
        // leaves a longer configuration's tail untouched.
        const int32_t len = std::min<int32_t>(int32_t(o->MemConfig.size()), ObjSlotSize - 1);
        slot[0] = uint8_t(len);
        std::copy_n(o->MemConfig.begin(), len, slot.begin() + 1);
        if (o->MemConfigState != MemState::Read)
            DifferentCfgInDevice = true;
    }
}

int32_t TZRF8ElementSetup::ApplyShadow(int32_t)
{
    if (!element_)
        return SetupApply::NoElement;
    TZRF8Element &e = *element_;

    // The record chain first, into a copy: when it does not fit, the user must free space, and
    // nothing of the element may have changed meanwhile.
    const bool cfgPresent = existing(e.MemConfig) > 0;
    // Stays empty when there are no changed records to write; otherwise it carries the encoded
    // copy down to the configuration step.
    std::optional<TZRF8Mem> cfgOut;
    if (cfgPresent && cfgHoldsRecords() && ChangeCfgRec) {
        cfgOut = e.MemConfig;
        if (TZRF8CfgRecList::EnCodeMem(CfgRec, *cfgOut, 0) < 0)
            return SetupApply::RecordsDoNotFit;
    }

    // Base memory: the setup bytes 27-39 that the memory has.
    const int32_t nb = std::min(existing(e.MemBase), BaseShadowSize);
    // The comparison is with the element as it is now, so shadow bytes written directly, without
    // BMSetByte, are found too. A byte that changed in the element since CreateShadow is
    // overwritten.
    for (int32_t i = 27; i < nb; ++i)
        if (e.MemBase.Mem[size_t(i)] != ShadowBaseMem[size_t(i)]) {
            e.MemBase.Mem[size_t(i)] = ShadowBaseMem[size_t(i)];
            ChangeBaseMem = true;
        }
    if (ChangeBaseMem)
        e.MemBase.State = MemState::Changed;

    // Configuration memory: through its records, or as plain bytes.
    if (cfgPresent) {
        if (cfgHoldsRecords()) {
            if (cfgOut) {
                e.MemConfig = std::move(*cfgOut);
                e.MemConfig.State = MemState::Changed;
            }
        } else if (ChangeCfgMem) {
            // The memory is never resized: the shorter of shadow and memory sets the length.
            const int32_t n = std::min<int32_t>(int32_t(ShadowCfgMem.size()), existing(e.MemConfig));
            std::copy_n(ShadowCfgMem.begin(), n, e.MemConfig.Mem.begin());
            e.MemConfig.State = MemState::Changed;
        }
    }

    // Only flagged names are written, from the highest index down to the element's own at -1, and
    // each flag drops once its name is handed over.
    for (int32_t i = highestName_; i >= -1; --i) {
        if (!ChangeName[size_t(i + 1)])
            continue;
        e.NastavNazev(i, ShadowName[size_t(i + 1)]);
        ChangeName[size_t(i + 1)] = false;
    }

    for (int32_t i = 0; i <= e.ObjNum && i < MaxObjects; ++i) {
        TZRF8Object *o = e.ObjectOfIndex(i);
        if (!o)
            continue;
        const auto &slot = ShadowObjConfig[size_t(i)];
        // The object's configuration may have another length than when it was copied, so the copy
        // is bounded by the slot's length and by the present size.
        const int32_t n = std::min({int32_t(slot[0]), int32_t(o->MemConfig.size()), ObjSlotSize - 1});
        for (int32_t k = 0; k < n; ++k)
            if (o->MemConfig[size_t(k)] != slot[size_t(k + 1)]) {
                o->MemConfig[size_t(k)] = slot[size_t(k + 1)];
                ChangeObjConfig[size_t(i)] = true;
            }
        if (ChangeObjConfig[size_t(i)])
            o->MemConfigState = MemState::Changed;
    }

    // Raised after every successful apply, even when no shadow differed.
    e.ZmenaZobrazeni = true;
    return SetupApply::Ok;
}

bool TZRF8ElementSetup::CheckDifferentCfgInDevice()
{
    // The result is sticky: setting a value back does not lower it, and within this class only
    // CreateShadow does.
    if (ChangeBaseMem || ChangeCfgMem || ChangeCfgRec)
        DifferentCfgInDevice = true;
    for (bool c : ChangeName)
        DifferentCfgInDevice = DifferentCfgInDevice || c;
    for (bool c : ChangeObjConfig)
        DifferentCfgInDevice = DifferentCfgInDevice || c;
    return DifferentCfgInDevice;
}

uint8_t TZRF8ElementSetup::BMGetByte(int32_t byteIndex) const
{
    if (byteIndex < 0 || byteIndex >= BaseShadowSize)
        return 0;
    return ShadowBaseMem[size_t(byteIndex)];
}

void TZRF8ElementSetup::BMSetByte(int32_t byteIndex, uint8_t byteValue)
{
    if (byteIndex < 0 || byteIndex >= BaseShadowSize)
        return;
    // Writing the value already there is not an edit, so a control that merely repeats its state
    // leaves the flag down.
    if (ShadowBaseMem[size_t(byteIndex)] != byteValue) {
        ShadowBaseMem[size_t(byteIndex)] = byteValue;
        ChangeBaseMem = true;
    }
}

int32_t TZRF8ElementSetup::GetCfgMemValue(int32_t address, int32_t ByteCount, uint32_t ResultMask,
                                          int32_t DefaultResult) const
{
    return valueOf(ShadowCfgMem.data(), int32_t(ShadowCfgMem.size()), address, ByteCount, ResultMask, DefaultResult);
}

int32_t TZRF8ElementSetup::GetObjCfgValue(int32_t aObjIndex, int32_t address, int32_t ByteCount, uint32_t ResultMask,
                                          int32_t DefaultResult) const
{
    if (aObjIndex < 0 || aObjIndex >= MaxObjects)
        return DefaultResult;
    const auto &slot = ShadowObjConfig[size_t(aObjIndex)];
    // Skips the length byte, so address 0 is the first configuration byte and slot[0] is the
    // limit.
    return valueOf(slot.data() + 1, slot[0], address, ByteCount, ResultMask, DefaultResult);
}

// ---------------------------------------------------------------------------------------
// Names, byte 27, retransmission

QString TZRF8ElementSetup::ShadowNameOf(int32_t nameIndex) const
{
    if (nameIndex < -1 || nameIndex >= MaxObjects)
        return QString();
    return ShadowName[size_t(nameIndex + 1)];
}

bool TZRF8ElementSetup::SetShadowName(int32_t nameIndex, const QString &text)
{
    // The same text is refused before the flag is touched, so refilling an edit box does not mark
    // the name as changed.
    if (nameIndex < -1 || nameIndex >= MaxObjects || ShadowName[size_t(nameIndex + 1)] == text)
        return false;
    ShadowName[size_t(nameIndex + 1)] = text;
    ChangeName[size_t(nameIndex + 1)] = true;
    return true;
}

void TZRF8ElementSetup::BaseEnCheck(int32_t tag, bool checked)
{
    const int32_t bits = tag & 0xFF;
    if (bits == 0)
        return;
    // Masking with 0x55 or 0xAA writes 01 or 10 into each two-bit field of the tag. For tag 12,
    // unchecking turns 0x45 into 0x41 | 8 = 0x49.
    const int32_t v = checked ? (bits & 0x55) : (bits & 0xAA);
    SetBM27BaseEn(uint8_t((BM27BaseEn() & ~bits) | v));
}

void TZRF8ElementSetup::BaseEnCombo(int32_t tag, int32_t itemIndex)
{
    const int32_t bits = tag & 0xFF;
    // Indexes 0 to 2 give 0x40, 0x80 and 0xC0. Index -1, no selection, gives 0 and is ignored, so
    // the search field is never set to 00.
    const int32_t v = ((itemIndex + 1) << 6) & bits;
    if (v == 0)
        return;
    SetBM27BaseEn(uint8_t((BM27BaseEn() & ~bits) | v));
}

void TZRF8ElementSetup::RetrActiveClick(bool checked)
{
    // Replaces bits 23-22 and rewrites bits 17-16 as 10, keeping the group and retransmitter below
    // them. Checking the box turns 0x8200B4 into 0x4200B4.
    SetRetrCfgData((RetrCfgData() & 0x3CFFFF) | (checked ? 0x420000u : 0x820000u));
}

void TZRF8ElementSetup::RetrComboChoose(int32_t itemValue)
{
    // The item value brings bits 17-0, including the 10 in bits 17-16; the active bits and bits
    // 21-18 stay. Group 1 with index 0 is 0x20021 and turns 0x820000 into 0x820021.
    SetRetrCfgData((uint32_t(itemValue) & 0x3FFFF) | (RetrCfgData() & 0xFC0000));
}

QString TZRF8ElementSetup::LngSetupText(int32_t tIndex) const
{
    static const char *const kSetting[] = {"Base/Config/Setting", "Base/Config/SettingChange",
                                           "Base/Config/SettingOfAllCh", "Base/Config/SettingOfInputs",
                                           "Base/Config/SettingOfOutputs"};
    static const char *const kState[] = {"Base/Config/StateControl", "Base/Config/State", "Base/Config/StateOfAllCh",
                                         "Base/Config/StateOfInputs", "Base/Config/StateOfOutputs"};
    if (tIndex == 1 || (tIndex >= 0x10000 && tIndex <= 0x1FFFF))
        return QStringLiteral("?");
    if (tIndex >= 100 && tIndex <= 104)
        return LngText(QLatin1String(kSetting[tIndex - 100]));
    if (tIndex >= 200 && tIndex <= 204) {
        // State captions prefer the element's own language document and fall back to the common
        // one.
        const pugi::xml_document *doc = element_ && element_->lngSoubor ? element_->lngSoubor : lngSoubor();
        return LngText(doc, QLatin1String(kState[tIndex - 200]));
    }
    return QString();
}

// ---------------------------------------------------------------------------------------
// Object-state polling

int32_t TZRF8ElementSetup::ObjStateInit(int32_t nInterval)
{
    ObjStateIsOld = -1;
    ObjExistAndEn = 0;
    ObjStateReadStable.fill(-1);
    ObjStateReadTime.fill(0);
    if (element_)
        for (int32_t i = 0; i < MaxObjects; ++i) {
            const TZRF8Object *o = element_->ObjectOfIndex(i);
            // Bit i stands for object i: if objects 0 and 2 pass the test, the mask is 0x05.
            if (o && o->IsObjConfigSet(0x80, 0x80))
                ObjExistAndEn = uint8_t(ObjExistAndEn | (1u << i));
        }
    ObjStateProcessResult = ObjExistAndEn;
    return nInterval == 0 ? 200 : nInterval;
}

int32_t TZRF8ElementSetup::ReadObjState(uint32_t nObjMask, bool nReconnect)
{
    if (!Online || !element_)
        return 0;
    TZRF8Element &e = *element_;
    std::vector<int32_t> requested;
    const double now = Clock().now();
    for (int32_t i = 0; i < MaxObjects; ++i) {
        if (!(nObjMask & ObjExistAndEn & (1u << i)))
            continue;
        TZRF8Object *o = e.ObjectOfIndex(i);
        // A state of Changed or above is left alone, since a read request would overwrite it.
        if (!o || o->MemStateState >= MemState::Changed)
            continue;
        o->MemStateState = MemState::ReadRequested;
        ObjStateReadTime[size_t(i)] = now;
        // From here ObjStateProcess counts the object as waiting until its state becomes Read.
        ObjStateReadStable[size_t(i)] = 0;
        ObjStateIsOld = 0;
        requested.push_back(i);
    }
    // If the element lacks the capability or a multi request is still under way, the ReadRequested
    // marks set above stand alone.
    if (!requested.empty() && (e.FWAbleFnc & kCapObjMulti) &&
        (e.ObjMultiState == MemState::None || e.ObjMultiState == MemState::Read)) {
        // One clear, one add for each requested object, then one tx. The clear and the tx are
        // addressed through the first requested object.
        e.CmdForObject(requested.front(), QString(), cfoMULTIclear);
        for (int32_t i : requested)
            e.CmdForObject(i, QStringLiteral("00"), cfoMULTIadd);
        e.CmdForObject(requested.front(), QString(), cfoMULTItx);
    }
    if (nReconnect && (e.CMDIState == stCMDILost || e.CMDIState == stCMDIActiveMenu))
        e.CMDIState = stCMDIOff;
    if (!requested.empty())
        DeviceWork::Left();
    return 0;
}

uint32_t TZRF8ElementSetup::ObjStateProcess()
{
    uint32_t result = ObjExistAndEn;
    bool waiting = false;
    if (element_)
        for (int32_t i = 0; i < MaxObjects; ++i) {
            if (!(ObjExistAndEn & (1u << i)))
                continue;
            const TZRF8Object *o = element_->ObjectOfIndex(i);
            const int32_t st = o ? o->MemStateState : 0;
            // Object 2, watched and idle, sets bits 2 and 18, which is 0x40004.
            if (Online && st < MemState::Changed)
                result |= 1u << (ObjStateBits::IdleShift + uint32_t(i));
            if (ObjStateReadStable[size_t(i)] == 0) {
                if (st == MemState::Read) {
                    ObjStateReadStable[size_t(i)] = 1;
                    // The stored time changes its meaning here, from the moment of the request to
                    // that of arrival.
                    ObjStateReadTime[size_t(i)] = Clock().now();
                } else {
                    waiting = true;
                }
            }
        }
    // Objects never requested are at -1 and do not count as waiting. Before the first request an
    // online result therefore carries AllArrived together with Old.
    if (Online && !waiting) {
        result |= ObjStateBits::AllArrived;
        if (ObjStateIsOld == 0)
            ObjStateIsOld = 1;
    }
    if (ObjStateIsOld == 0 || ObjStateIsOld == -1)
        result |= ObjStateBits::Old;
    if (CheckDifferentCfgInDevice())
        result |= ObjStateBits::Different;
    ObjStateProcessResult = result;
    return result;
}

int32_t TZRF8ElementSetup::ObjStateState(int32_t aObjIndex) const
{
    if (!element_ || aObjIndex < 0 || aObjIndex >= MaxObjects || !(ObjExistAndEn & (1u << aObjIndex)))
        return 0;
    const TZRF8Object *o = element_->ObjectOfIndex(aObjIndex);
    return o ? o->MemStateState : 0;
}

// ---------------------------------------------------------------------------------------
// Timing log

void TZRF8ElementSetup::LogTime(const QString &aLogStr, bool nRestartLog)
{
    // An empty log starts its clock at the first call, even without a restart request.
    if (nRestartLog || logLines_.empty()) {
        logLines_.clear();
        logStart_ = Clock().msec();
        if (nRestartLog || aLogStr.isEmpty()) {
            logLines_.emplace_back(0, aLogStr.isEmpty() ? QStringLiteral("Start") : aLogStr);
            return;
        }
    }
    logLines_.emplace_back(int32_t(Clock().msec() - logStart_), aLogStr);
}

void TZRF8ElementSetup::LogTimeFin(const QString &aLogStr)
{
    LogTime(aLogStr.isEmpty() ? LngText(QStringLiteral("DevTools/Steps/Done")) : aLogStr, false);
    int32_t prev = 0;
    for (auto &[ms, text] : logLines_) {
        // The text goes in last, so a percent sign in it is not taken for a placeholder. Offsets
        // 0, 120 and 150 show steps of 0, 120 and 30 ms. The leading bracket is what
        // LogTimeFinished looks for.
        text = QStringLiteral("[%1 ms] +%2 ms >> %3").arg(ms).arg(ms - prev).arg(text);
        prev = ms;
    }
}

QStringList TZRF8ElementSetup::LogTimeLines() const
{
    QStringList l;
    for (const auto &line : logLines_)
        l << line.second;
    return l;
}
