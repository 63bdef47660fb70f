/*
 * Builds the working copy that the window's pages edit and keeps the flags that say what has
 * changed in it. The constructor does all the loading: it reads the versions and feature word,
 * walks the element's object list into the shadows, then takes the configuration memory and base
 * memory. The order matters, because a type-20 object found in the walk can switch on the second
 * layout, which later decides whether configuration records are decoded. After that the methods
 * answer from the shadows and flags, and closing rolls back an uncommitted DALI controller change.
 */
#include "devices/lightreg/TrVz2SetupModel.h"

#include "devices/dali/DaliAC.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/LightRegElement.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
// The clock starts on the first call, so a single reading means nothing; use only differences
// between two readings.
int64_t NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Copies configuration bytes 0..count-1 (those the object has) into shadow bytes 1..count and
// puts the loaded length into byte 0; the rest of the shadow is cleared.
template <size_t N>
void LoadShadow(std::array<uint8_t, N> &shadow, const TBytes &cfg, size_t count)
{
    shadow.fill(0);
    // Byte 0 keeps the object's own length, capped at 255, even when fewer bytes are copied: a
    // 40-byte regulator configuration gives 40 here but only 31 bytes in the shadow.
    shadow[0] = uint8_t(std::min<size_t>(cfg.size(), 255));
    const size_t n = std::min({cfg.size(), count, N - 1});
    std::copy_n(cfg.begin(), n, shadow.begin() + 1);
}
} // namespace

TTrVz2LoadLog::TTrVz2LoadLog() : start_(NowMs()), last_(start_) {}

void TTrVz2LoadLog::Add(const QString &step) { AddAt(step, NowMs() - start_); }

// The step time is measured from the previous entry, the first from the start: entries at 30 and
// 50 ms show +30 and +20.
void TTrVz2LoadLog::AddAt(const QString &step, int64_t msSinceStart)
{
    const int64_t now = start_ + msSinceStart;
    // A fixed format: the step name is data, never part of the format.
    entries_ << QStringLiteral("[%1 ms] +%2 ms >> %3").arg(msSinceStart).arg(now - last_).arg(step);
    last_ = now;
}

TTrVz2SetupModel::TTrVz2SetupModel(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, bool DaliSensorWindow)
    : DaliSensor(DaliSensorWindow), prvek_(Prvek), online_(Online), startObjIndex_(StartObjIndex)
{
    // Without an element the model stays at its defaults, with empty shadows and BM39 at -1.
    if (!prvek_)
        return;
    isRegliServiceMode = IsDbgModeEnabled();
    prvek_->GetFWParams(true);
    VerzeMaster = prvek_->FWVer;
    VerzeSlave = prvek_->FW2Ver / 16;
    DeviceFeatures = LightRegFeatures(prvek_, 0xFFFFFFFFu);
    DifferentCfgInDevice = prvek_->MemBase.State != MemState::Read || prvek_->MemConfig.State != MemState::Read ||
                           prvek_->MemTx.State != MemState::Read;

    if (!DaliSensor) {
        daliAC_ = std::make_unique<TDALIAC>(prvek_);
        daliAC_->ShadowDaliAcCfgCreate();
    }

    // Must come before the object walk: LoadObject only ever sets this to true, so assigning it
    // later would lose what a type-20 object reported.
    Regli2Used = HasFeature(LightReg::FeatRecordsR2);
    Regli29Used = !DaliSensor && HasFeature(LightReg::FeatLevelRefs);

    for (TZRF8Object *o = prvek_->Objects; o; o = o->Dalsi) {
        if (o->MemConfigState == MemState::Read) {
            // Only indexes 0-7 fit the 16-bit mask. Object 2, read and enabled, sets bits 10 and
            // 2, which is 0x0404.
            if (o->Index >= 0 && o->Index < 8) {
                StateObjEnabled |= uint16_t(1u << (8 + o->Index));
                if (o->IsObjConfigSet(0x80, 0x80))
                    StateObjEnabled |= uint16_t(1u << o->Index);
            }
        } else {
            DifferentCfgInDevice = true;
        }
        // Called whatever the read state, so an object not yet read still takes its place in the
        // count.
        LoadObject(o);
    }

    const TZRF8Mem &cm = prvek_->MemConfig;
    for (int32_t i = 0; i < CfgMemLen && i < cm.Usable(); ++i)
        CfgMem[size_t(i)] = cm.Mem[size_t(i)];
    if (UsesRegli2Config(false))
        TZRF8CfgRecList::DeCodeCfgMem(CfgRec, prvek_, 0);

    DeviceName = prvek_->Nazev(-1, false);
    Base.Load(prvek_);
    const TZRF8Mem &base = prvek_->MemBase;
    if (base.Usable() > 39)
        BM39 = base.Mem[39];
    Base.Changed = false;
}

// Defined here because the header only forward-declares TDALIAC, and unique_ptr needs the complete
// type to delete it.
TTrVz2SetupModel::~TTrVz2SetupModel() = default;

// Regulators and dimmers beyond the fourth are ignored. For motion and light objects the last one
// found wins. A length warning does not stop the loading; the bytes are already in the shadow by
// then.
void TTrVz2SetupModel::LoadObject(TZRF8Object *o)
{
    const TBytes &cfg = o->MemConfig;
    const size_t len = cfg.size();
    auto warn = [this](const char *caption) {
        warnings_.push_back({QString::fromLatin1(caption), QStringLiteral("Messages/InvalidObjCfg")});
    };
    switch (prvek_->DejTyp(o, true)) {
    case 4:
        if (PocetDimm >= MaxDimm)
            return;
        LoadShadow(NastaveniDimm[size_t(PocetDimm)], cfg, 15);
        DimmObj[size_t(PocetDimm)] = o;
        ++PocetDimm;
        if (len > 20)
            warn("OBJTypes/OBJType04");
        return;
    case LightRegObj::RegliGen1:
    case LightRegObj::RegliGen2: {
        if (PocetRegli >= MaxRegli)
            return;
        const auto n = size_t(PocetRegli);
        const int32_t type = prvek_->DejTyp(o, true);
        LoadShadow(NastaveniRegLi[n], cfg, 31);
        RegliObj[n] = o;
        RegliType[n] = type;
        ++PocetRegli;
        if (type == LightRegObj::RegliGen2) {
            Regli2Used = true;
            // Each regulator gets its own pair of curve codes: n = 1 gives 3 at position 1 and 2
            // at position 5, so four regulators share out codes 0-7 without overlap.
            const auto k = uint8_t(2 * n);
            RegLiPomocneH[n] = {0, uint8_t(k + 1), 40, 0, 248, k, 200, 0, 0, 0};
            if (len < 22 || len > 23)
                warn("OBJTypes/OBJType14");
        } else if (len > 14) {
            warn("OBJTypes/OBJType13");
        }
        return;
    }
    case LightRegObj::Pir:
        LoadShadow(NastaveniPIR, cfg, 15);
        PirObj = o;
        ++PocetPir;
        if (len > 8)
            warn("OBJTypes/OBJType43");
        return;
    case LightRegObj::Light:
        LoadShadow(NastaveniLight, cfg, 15);
        LightObj = o;
        ++PocetLight;
        if (len > 12)
            warn("OBJTypes/OBJType53");
        return;
    case LightRegObj::DaliAC:
        // A controller configuration of any length is kept without a warning.
        if (DaliSensor && !DaliAcObj) {
            // The first controller object wins; later ones are skipped.
            LoadShadow(NastaveniDaliAc, cfg, DaliAcShadowLen - 1);
            DaliAcObj = o;
        }
        return;
    default:
        return;
    }
}

int32_t TTrVz2SetupModel::FamilyCode() const { return prvek_ ? prvek_->GetFC(0xFF8000) & 0xFF0000 : 0; }

bool TTrVz2SetupModel::HasDaliACObj() const { return TDALIAC::HasDaliACObj(daliAC_.get()); }

bool TTrVz2SetupModel::UsesRegli2Config(bool RegliOnly) const
{
    if (DaliSensor)
        return Regli2Used;
    return Regli2Used || (!RegliOnly && HasFeature(LightReg::FeatLight2));
}

// Gaps count too: if only the third regulator is enabled, the result is 3.
int32_t TTrVz2SetupModel::ActiveRegliCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < PocetRegli && i < MaxRegli; ++i) {
        const TRegliShadow &s = NastaveniRegLi[size_t(i)];
        // Shadow byte 2 is configuration byte 1.
        if (s[0] >= 22 && (s[2] & 0x80) != 0)
            count = i + 1;
    }
    return count;
}

TTrVz2Page TTrVz2SetupModel::StartPage() const
{
    switch (startObjIndex_) {
    case 0:
        return TTrVz2Page::PIR;
    case 1:
        return TTrVz2Page::Light;
    case 2:
    case 3:
    case 4:
    case 5:
        // Relies on Reg1 to Reg4 being consecutive in the enum: index 5 gives Reg1 + 3, which is
        // Reg4.
        return TTrVz2Page(int32_t(TTrVz2Page::Reg1) + startObjIndex_ - 2);
    default:
        return startObjIndex_ >= 100 ? TTrVz2Page::State : TTrVz2Page::Element;
    }
}

bool TTrVz2SetupModel::NothingChanged() const
{
    return !ChangeLabels && !ChangeConfig && !ChangeBM39 && !ChangeObjPIR && !ChangeObjLight && !ChangeObjDimm &&
           !ChangeObjDaliAC && !ChangeCfgMem && !ChangeCfgRec && !Base.Changed &&
           std::none_of(ChangeObjRegLiX.begin(), ChangeObjRegLiX.end(), [](bool b) { return b; });
}

bool TTrVz2SetupModel::RegliChanged(int32_t j) const
{
    if (j < 0 || j >= MaxRegli)
        return false;
    if (DaliSensor)
        return std::any_of(ChangeObjRegLiX.begin(), ChangeObjRegLiX.end(), [](bool b) { return b; });
    return ChangeObjRegLiX[size_t(j)];
}

void TTrVz2SetupModel::SetBM39(int32_t value)
{
    // A negative BM39 means the base memory has no byte 39, so there is nothing to edit.
    if (BM39 < 0 || value == BM39)
        return;
    BM39 = value & 0xFF;
    ChangeBM39 = true;
}

void TTrVz2SetupModel::SetDeviceName(const QString &name)
{
    if (name == DeviceName)
        return;
    DeviceName = name;
    ChangeLabels = true;
}

void TTrVz2SetupModel::Close()
{
    // Code that commits the controller's configuration has to clear ChangeObjDaliAC before this
    // runs, or the change is rolled back. Clearing it here makes a second call do nothing.
    if (HasDaliACObj() && ChangeObjDaliAC) {
        daliAC_->ShadowDaliAcCfgRestore();
        ChangeObjDaliAC = false;
    }
}
