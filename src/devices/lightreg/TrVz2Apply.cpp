#include "devices/lightreg/TrVz2Apply.h"

#include "base/LanguageTexts.h"
#include "devconfig/ElementSetup.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>

namespace {
// Configuration bytes 1 .. last (those the object has) from shadow bytes 2 .. last + 1.
template <size_t N>
void WriteShadow(TZRF8Object *o, const std::array<uint8_t, N> &shadow, size_t last)
{
    if (!o)
        return;
    const size_t n = std::min(o->MemConfig.size(), last + 1);
    for (size_t k = 1; k < n; ++k)
        o->MemConfig[k] = shadow[k + 1];
    o->MemConfigState = MemState::Changed;
}
} // namespace

uint8_t TrVz2BM39Byte(uint8_t oldByte, int32_t suppressionIndex, bool ledHide)
{
    uint8_t b = uint8_t(oldByte & 0x40);
    if (suppressionIndex >= 0)
        b |= uint8_t(suppressionIndex & 0x3F);
    if (ledHide)
        b |= 0x80;
    return b;
}

QString TrVz2Apply(TTrVz2SetupModel &m)
{
    TZRF8Element *e = m.Prvek();
    if (!e)
        return QString();
    // The records first: when they do not fit, nothing else is written either. They are written
    // wherever the window decoded and edited them (the light input's records too), so that an
    // edited light-correction table is never dropped.
    if (m.UsesRegli2Config(false) && m.ChangeCfgRec) {
        const TBytes before = e->MemConfig.Mem;
        const int32_t state = e->MemConfig.State;
        if (TZRF8CfgRecList::EnCodeCfgMem(m.CfgRec, e, 0) < 0) {
            e->MemConfig.Mem = before;
            e->MemConfig.State = state;
            return LngText(e->lngSoubor, QStringLiteral("Base/Config/CfgRec/MemFullCaption"));
        }
    }
    if (m.ChangeLabels)
        e->NastavNazev(-1, m.DeviceName);
    for (int32_t j = 0; j < m.PocetRegli && j < TTrVz2SetupModel::MaxRegli; ++j)
        if (m.RegliChanged(j))
            WriteShadow(m.RegliObj[size_t(j)], m.NastaveniRegLi[size_t(j)], 30);
    if (m.ChangeObjPIR)
        WriteShadow(m.PirObj, m.NastaveniPIR, 14);
    if (m.ChangeObjLight)
        WriteShadow(m.LightObj, m.NastaveniLight, 14);
    // The second-generation window's controls wrote the controller's configuration into its
    // object already, and OK only keeps it; the DALI light sensor's window edits a shadow of it.
    if (m.DaliSensor && m.ChangeObjDaliAC)
        WriteShadow(m.DaliAcObj, m.NastaveniDaliAc, 30);
    m.ChangeObjDaliAC = false;

    TCommonBaseSetup setup;
    if (m.ChangeConfig || m.Base.Changed)
        m.Base.AddTo(setup, *e, m.Base.ManControl);
    const TZRF8Mem &base = e->MemBase;
    if (m.ChangeBM39 && m.HasFeature(0x400) && base.Usable() > 39 && m.BM39 >= 0)
        setup.Extra.push_back({39, uint8_t((base.Mem[39] & 0x40) | (m.BM39 & 0xBF))});
    if (setup.BaseEn || setup.RetrCfg || !setup.Extra.empty())
        ApplyCommonBaseSetup(*e, setup);
    e->ZmenaZobrazeni = true;
    return QString();
}
