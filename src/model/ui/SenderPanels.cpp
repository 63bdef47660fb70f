#include "model/ui/SenderPanels.h"

#include "model/Element.h"
#include "model/ElementClass.h"
#include "model/SensPanelModel.h"
#include "model/ui/UniSensGrafika.h"

#include <map>

namespace {

// Panels by element. The store installs the element-destruction hook when it is first used,
// so no element can go while the store keeps a panel for it without the panel going too.
class TPanelStore {
public:
    static TPanelStore &Instance()
    {
        static TPanelStore store;
        return store;
    }
    std::map<const TZRF8Element *, std::unique_ptr<TSensPanelBase>> panels;

    // Elements that outlive the store (at the program's end) find no hook.
    ~TPanelStore() { ElementDestroyedHook = nullptr; }

private:
    TPanelStore() { ElementDestroyedHook = &ElementGone; }
    static void ElementGone(TZRF8Element *element) { Instance().panels.erase(element); }
};

constexpr int32_t kLocalFunctionIndex = -1000;
// The local function's sender type (one button) and the root of its texts.
constexpr uint32_t kLocalFunctionSensType = 2048;
constexpr const char *kLocalFunctionLngPath = "Base/SensLFB/LFB0000/";

// The relay modules whose outputs send their state show the transmitter panel for such an output
// (the element tells which outputs have one), and so do the data transceiver's transmit channels,
// the light sensors' objects and the other receivers' and sensors' sending channels;
// their local-function and other virtual objects keep the base's way.
class TRelaySenderPanelAdapter : public TUniSensPanelAdapter {
public:
    int32_t GenerujSnimacPanel(TZRF8Element &Sender, QWidget *PPanel, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec,
                               int32_t UserLevel) override
    {
        if (ASensObj && ASensObj->Index <= kLocalFunctionIndex)
            return TSenderPanelAdapter::GenerujSnimacPanel(Sender, PPanel, ASensObj, ATxRec, UserLevel);
        return TUniSensPanelAdapter::GenerujSnimacPanel(Sender, PPanel, ASensObj, ATxRec, UserLevel);
    }
};

// The registry starts with the transmitter classes' adapter, so no start-up step can miss it.
std::map<int32_t, std::unique_ptr<TSenderPanelAdapter>> &Adapters()
{
    static std::map<int32_t, std::unique_ptr<TSenderPanelAdapter>> adapters = [] {
        std::map<int32_t, std::unique_ptr<TSenderPanelAdapter>> m;
        for (int32_t ect : {ectUniSens, ectButton4, ectTk4x8, ectUDavenRF, ectTKBD, ectTqM, ectTVZ, ectTempRH, ectTOJ,
                            ectTCnt, ectCO2TempRh, ectTR2Acc, ectTRJVBB, ectTR2, ectPCB})
            m[ect] = std::make_unique<TUniSensPanelAdapter>();
        m[ectRelay8] = std::make_unique<TRelaySenderPanelAdapter>();
        m[ectTRData] = std::make_unique<TRelaySenderPanelAdapter>();
        m[ectTRVZ] = std::make_unique<TRelaySenderPanelAdapter>();
        m[ectTRVZ2] = std::make_unique<TRelaySenderPanelAdapter>();
        // Senders among the receivers and sensors of other families: the contact module's inputs,
        // the analog input's channels, the thermostat's temperatures and the DALI light sensor's
        // motion object each describe their panel; without an adapter a link window showed none.
        for (int32_t ect : {ectTRnVEK, ectTAnalog, ectJVReg, ectVZHX})
            m[ect] = std::make_unique<TRelaySenderPanelAdapter>();
        return m;
    }();
    return adapters;
}

} // namespace

int32_t TSenderPanelAdapter::GenerujSnimacPanel(TZRF8Element &, QWidget *PPanel, TZRF8Object *ASensObj,
                                                TZRF8TxRec *ATxRec, int32_t)
{
    // The local function of a receiver is its own button: whatever the element's class, its link
    // windows show it as a one-button sender, the panel kept for the receiver that owns it.
    if (!ASensObj || ASensObj->Index != kLocalFunctionIndex || !ASensObj->Parent)
        return 1;
    TZRF8Element &owner = *ASensObj->Parent;
    FreeSensGraphics(owner);
    if (!PPanel)
        return 1;
    auto panel = std::make_unique<TUniSensGrafika>(PPanel, ASensObj, ATxRec);
    panel->SetSensType(kLocalFunctionSensType, QString::fromLatin1(kLocalFunctionLngPath));
    TUniSensGrafika *shown = panel.get();
    SetSensGraphics(owner, std::move(panel));
    shown->Show();
    return 1;
}

int32_t TSenderPanelAdapter::UvolniSnimacPanel(TZRF8Element &Sender)
{
    FreeSensGraphics(Sender);
    return 0;
}

int32_t TUniSensPanelAdapter::GenerujSnimacPanel(TZRF8Element &Sender, QWidget *PPanel, TZRF8Object *ASensObj,
                                                 TZRF8TxRec *ATxRec, int32_t UserLevel)
{
    if (ASensObj && ASensObj->Index == kLocalFunctionIndex)
        return TSenderPanelAdapter::GenerujSnimacPanel(Sender, PPanel, ASensObj, ATxRec, UserLevel);
    TSensPanelSetup setup;
    setup.TxRec = ATxRec;
    if (!ASensObj || !PPanel || Sender.SnimacPanelSetup(ASensObj, setup) < 0)
        return -1;
    auto panel = std::make_unique<TUniSensGrafika>(PPanel, ASensObj, ATxRec);
    if (!setup.CodeItems.empty())
        panel->Model().SetCodeItems(setup.CodeItems);
    if (!setup.CodeRadios.empty())
        panel->Model().SetCodeRadios(setup.CodeRadios);
    panel->SetSensType(setup.SensType, setup.LngPath);
    panel->LoadPicture(setup.ImageFile, setup.Aspect100);
    if (!setup.UnitCaption.isEmpty())
        panel->Model().SetUnitCaption(setup.UnitCaption);
    TUniSensGrafika *shown = panel.get();
    SetSensGraphics(Sender, std::move(panel));
    shown->Show();
    return 1;
}

int32_t TUniSensPanelAdapter::UvolniSnimacPanel(TZRF8Element &Sender)
{
    FreeSensGraphics(Sender);
    return 1;
}

TSenderPanelAdapter &SenderPanelAdapter(int32_t ElementClassType)
{
    static TSenderPanelAdapter base;
    const auto it = Adapters().find(ElementClassType);
    return it != Adapters().end() ? *it->second : base;
}

void RegisterSenderPanelAdapter(int32_t ElementClassType, std::unique_ptr<TSenderPanelAdapter> adapter)
{
    if (adapter)
        Adapters()[ElementClassType] = std::move(adapter);
    else
        Adapters().erase(ElementClassType);
}

int32_t GenerujSnimacPanel(TZRF8Element &Sender, QWidget *PPanel, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec,
                           int32_t UserLevel)
{
    return SenderPanelAdapter(Sender.ElementClassType).GenerujSnimacPanel(Sender, PPanel, ASensObj, ATxRec, UserLevel);
}

int32_t UvolniSnimacPanel(TZRF8Element &Sender)
{
    return SenderPanelAdapter(Sender.ElementClassType).UvolniSnimacPanel(Sender);
}

TSensPanelBase *SensGraphics(const TZRF8Element &element)
{
    auto &panels = TPanelStore::Instance().panels;
    const auto it = panels.find(&element);
    return it != panels.end() ? it->second.get() : nullptr;
}

void SetSensGraphics(TZRF8Element &element, std::unique_ptr<TSensPanelBase> panel)
{
    auto &panels = TPanelStore::Instance().panels;
    // The old panel goes before the new one is kept (its group box leaves the host first).
    panels.erase(&element);
    if (panel)
        panels.emplace(&element, std::move(panel));
}

void FreeSensGraphics(TZRF8Element &element) { SetSensGraphics(element, nullptr); }
