// The program's radio objects and their wiring, without a window.
#include "app/AppKernels.h"

#include "project/ProjectFile.h"
#include "base/Services.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QTimer>

namespace {

constexpr int kElementsPassMs = 100;
// Marks a pass that is running, so that one started from inside it does not walk the list.
constexpr int32_t kPassRunning = 100;

} // namespace

TAppKernels::TAppKernels(const QString &exeName)
{
    kom_ = std::make_unique<TRF868ComKernel>();
    sniffer_ = std::make_unique<TRF868SnifferKernel>(kom_.get());
    engine_ = std::make_unique<TZRF8Kernel>(exeName);

    BindTransceiverStateToModel(*kom_);
    kom_->OnStatus = [this](TRF868ComKernel *, TDRVSTATE state, int32_t err) { KomStatusChange(int32_t(state), err); };
    kom_->OnTx = [this](TRF868ComKernel *, const QString &text) {
        if (OnTextLog)
            OnTextLog(QStringLiteral("FromPC ") + text);
    };
    kom_->OnRx = [this](TRF868ComKernel *, const QString &text) {
        if (OnTextLog)
            OnTextLog(QStringLiteral("ToPC ") + text);
    };

    sniffer_->OnNewMessage = [this](TRF868SnifferKernel *, PZRF8Message &msg) { SnifferNewMessage(msg); };
    sniffer_->OnSearchFound = [this](TRF868SnifferKernel *sender, int32_t id, uint8_t rssi, PZRF8Message msg,
                                     int32_t type) { return engine_->NewIDProcess(sender, id, rssi, msg, type); };
    sniffer_->OnRMMessage = [this](TRF868SnifferKernel *sender, PZRF8Message msg) { engine_->ProcessMsg(sender, msg); };

    engine_->OnChange = [this](TZRF8Kernel *, int32_t type, TZRF8Element *e) { RFKernelChange(type, e); };
    engine_->OnData = [this](TZRF8Kernel *, TZRF8Element *e, int32_t, uint8_t *, int32_t) { return RFKernelData(e); };
    engine_->RMSendCmd = [this](PZRF8Message msg) { return sniffer_->RMSendCmd(msg); };

    TZRF8ProjectFile::SetDataChangeHandler([this](int32_t id) { DataChange(id); });

    // The windows' signals chain onto the bindings above, so they are created after them.
    komSignals_ = std::make_unique<TComKernelSignals>(*kom_);
    snifferSignals_ = std::make_unique<TSnifferSignals>(*sniffer_);
    engineSignals_ = std::make_unique<TEngineSignals>(*engine_);
    projectSignals_ = std::make_unique<TProjectSignals>();
}

TAppKernels::~TAppKernels()
{
    TZRF8ProjectFile::SetDataChangeHandler(nullptr);
    // The windows hear nothing of the teardown.
    projectSignals_.reset();
    engineSignals_.reset();
    snifferSignals_.reset();
    komSignals_.reset();
    StopTimers();
    elementsTimer_.reset();
    // No event of a kernel that is going may reach the others.
    kom_->OnStatus = nullptr;
    kom_->OnTransceiverState = nullptr;
    kom_->OnTx = nullptr;
    kom_->OnRx = nullptr;
    engine_.reset();
    sniffer_.reset();
    if (kom_->Opened())
        kom_->Close();
    kom_.reset();
}

void TAppKernels::StartTimers(bool elementPass)
{
    kom_->StartTimer();
    sniffer_->StartTimer();
    engine_->StartTimer();
    if (!elementPass)
        return;
    if (!elementsTimer_) {
        elementsTimer_ = std::make_unique<QTimer>();
        elementsTimer_->setInterval(kElementsPassMs);
        QObject::connect(elementsTimer_.get(), &QTimer::timeout, [this] { ElementsProcessTimerTimer(); });
    }
    elementsTimer_->start();
}

bool TAppKernels::ElementsTimerActive() const { return elementsTimer_ && elementsTimer_->isActive(); }

// The communication kernel's own step keeps running until the kernel goes: the link needs it.
void TAppKernels::StopTimers()
{
    if (elementsTimer_)
        elementsTimer_->stop();
    if (engine_)
        engine_->StopTimer();
    if (sniffer_)
        sniffer_->StopTimer();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TAppKernels::ElementsProcessTimerTimer()
{
    if (elementsGuard_ > 0) {
        --elementsGuard_;
        return;
    }
    elementsGuard_ = kPassRunning;
    const bool open = TransceiverLinkOpen;
    // By position: a state request may add found devices to the list meanwhile.
    TZRF8Elements *list = ProjectElements();
    for (int32_t i = 0; list && i < list->Size() && !engine_->GetLastPrvek(); ++i) {
        TZRF8Element *e = list->At(i);
        if (e->CMDIMode != CMDIModes::TxOnly)
            engine_->GetElementState(e, open && e->IsInArray(ElementList::Real));
    }
    elementsGuard_ = 0;
}

int32_t TAppKernels::ReadAll()
{
    int32_t n = 0;
    TZRF8Elements *list = ProjectElements();
    for (int32_t i = 0; list && i < list->Size(); ++i) {
        TZRF8Element *e = list->At(i);
        if (!e->IsRCAvailable())
            continue;
        engine_->SetElementState(e, ElementRq::Read, true);
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->MemConfigState > MemState::ReadRequested)
                o->MemConfigState = MemState::ReadRequested;
            if (o->MemStateState > MemState::ReadRequested)
                o->MemStateState = MemState::ReadRequested;
        }
        ++n;
    }
    return n;
}

void TAppKernels::ElementAddToProject(TZRF8Element *device)
{
    if (!device)
        return;
    if (device->CMDIMode == CMDIModes::Normal) {
        engine_->SetElementState(device, ElementRq::Read, true);
        for (TZRF8Object *o = device->Objects; o; o = o->Dalsi) {
            if (o->MemStateState == MemState::None)
                o->MemStateState = MemState::ReadRequested;
            if (o->MemConfigState == MemState::None)
                o->MemConfigState = MemState::ReadRequested;
        }
        SearchStop();
    }
    device->ArrayIdent = ElementList::Real;
    device->TreeCacheUpdate(-1);
    TZRF8ProjectFile::SendMessageDataChange(device);
}

void TAppKernels::SearchStop()
{
    TSearchParams &s = sniffer_->SearchSetup;
    if (s.State != 0 && s.SearchRound < s.SearchRoundCount)
        s.SearchRoundCount = s.SearchRound;
}

// ---------------------------------------------------------------------------------------------
// Event handlers

void TAppKernels::KomStatusChange(int32_t state, int32_t errCode)
{
    switch (state) {
    case LINK_OPENED:
        // Everything heard on air is wanted from now on.
        kom_->GoSnifferMode = true;
        StartTime = Clock().now();
        break;
    case LINK_CLOSED:
        break;
    case LINK_ERROR:
        // The window tells the user; the link is closed whatever the error.
        kom_->BeginClose();
        break;
    default:
        return;
    }
    if (OnLinkStatus)
        OnLinkStatus(state, errCode);
}

void TAppKernels::SnifferNewMessage(PZRF8Message &msg)
{
    if (!msg)
        return;
    msg->TimeRef = false;
    TZRF8ProjectFile *project = TZRF8ProjectFile::GetMainProject();
    const bool logged = LogEnabled && project && project->Log;
    if (logged)
        project->Log->AddMessage(std::unique_ptr<TZRF8Message>(msg)); // msg stays readable below
    if (OnMessage)
        OnMessage(msg, logged);
    if (!logged)
        return; // the message layer disposes of it
    TZRF8ProjectFile::SendMessageDataChange(nullptr);
    msg = nullptr; // the project's log owns it now
}

void TAppKernels::RFKernelChange(int32_t changeType, TZRF8Element *element)
{
    if (element)
        element->ZmenaZobrazeni = true;
    if (OnEngineChange)
        OnEngineChange(changeType, element);
}

int32_t TAppKernels::RFKernelData(TZRF8Element *element)
{
    TZRF8ProjectFile::SendMessageDataChange(element);
    return -1; // the engine stores the reply itself
}

void TAppKernels::DataChange(int32_t elementId)
{
    if (TZRF8ProjectFile *project = TZRF8ProjectFile::GetMainProject())
        project->SetChanged();
    if (OnProjectChanged)
        OnProjectChanged(elementId);
}
