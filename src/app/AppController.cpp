// The main window's commands without the window.
#include "app/AppController.h"
#include "model/ViewChange.h"

#include "base/EventChain.h"

#include "app/AppDialogs.h"
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/DateTime.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/LngCount.h"
#include "base/Services.h"
#include "catalogue/Compatibility.h"
#include "devcopy/DeviceCopy.h"
#include "model/AppSetup.h"
#include "model/DeviceRefusals.h"
#include "model/DeviceTemplates.h"
#include "model/Element.h"
#include "model/ElementContent.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/WindowTitle.h"
#include "project/PlaceSetup.h"
#include "project/ProjectFile.h"
#include "project/ProjectSetup.h"
#include "devices/dali/DaliBusModel.h"
#include "devices/dali/DaliFlashCfg.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const QString kCaption = QStringLiteral("Fendral");

TAppDialogs *g_dialogs = nullptr;
THeadlessDialogs g_headlessDialogs;

// Ticks after which the refresh tick opens the project of the start (about 2 s).
constexpr int32_t kAutoOpenTicks = 20;
// Ticks between two full refreshes of the views (about 10 s).
constexpr int32_t kFullRefreshTicks = 100;
// Ticks the work display stays after the engine logged out.
constexpr int32_t kWorkHoldTicks = 5;

bool RedrawRequested(const TZRF8Element *e)
{
    if (e->ZmenaZobrazeni)
        return true;
    for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        if (o->ZmenaZobrazeni)
            return true;
    return false;
}

} // namespace

TAppDialogs &Dialogs() { return g_dialogs ? *g_dialogs : g_headlessDialogs; }

void SetDialogs(TAppDialogs *dialogs) { g_dialogs = dialogs; }

TAppController::TAppController(TAppKernels &kernels, const QString &iniPath)
    : Popup(kernels, Trees, [this] { return connected_; }), k_(kernels), iniPath_(iniPath),
      signals_(std::make_unique<TAppSignals>())
{
    ChainEvent(FileProgress.OnChange, signals_.get(), [this] { emit signals_->fileProgressChanged(); });
    // The link's state, after the kernels have taken it and before the windows hear it.
    QObject::connect(&k_.KomSignals(), &TComKernelSignals::status, signals_.get(),
                     [this](int32_t state, int32_t err) { LinkStatusChanged(state, err); });
    // The project's open and save dialogs are modal windows like any other.
    SetProjectFileChooser([](const TFileDialogRequest &r) { return Dialogs().ProjectFile(r); });
    k_.OnReadAllEnd = [this](const TReadAllReport &r) { ReadAllEnded(r); };
    k_.OnWriteEnd = [this](const TWriteReport &r) { WriteEnded(r); };

    // The trees' commands that need the engine or the project.
    for (TZRF8TreeSetup *s : Trees.Setups()) {
        // The keyboard's write (Ctrl+W) is the popup's Write: followed, and told at its end.
        s->OnSetElementState = [this](TZRF8Element *e, int32_t state) {
            if (state == ElementRq::Write)
                k_.WriteDevice(e, false);
            else
                k_.Engine().SetElementState(e, state, true);
        };
        s->OnProjectChanged = [] { TZRF8ProjectFile::SendMessageDataChange(nullptr); };
        s->OnToolClick = [this, s](int32_t tag) { TreeToolCmd(*s, tag); };
        // The state, settings and place buttons open the windows the device kinds installed.
        s->OnSettings = [s](TZRF8Element *e, int32_t page) {
            TPopupOpArgs a;
            a.Device = e;
            a.Item = e;
            a.Index = page;
            a.Online = s->Online;
            const TPopupOperations &ops = PopupOperations();
            return ops.Has(TPopupOp::Nastaveni, e) ? ops.Run(TPopupOp::Nastaveni, a) : e->Nastaveni(s->Online, page);
        };
        s->OnEditPlace = [this](TEIOClass *item) {
            TPopupOpArgs a;
            a.Item = item;
            a.Device = TEIOClass::asTZRF8Element(item, true);
            a.Channel = TEIOClass::GetEIOType(item) == EIOKind::Object ? static_cast<TZRF8Object *>(item) : nullptr;
            // A device kind's own place window first; the place setup window otherwise.
            if (PopupOperations().Has(TPopupOp::EditPlace, a.Device))
                return PopupOperations().Run(TPopupOp::EditPlace, a) == 1 ? 1 : 0;
            return EditPlace(item);
        };
    }
    Trees.FirstElement = [this] { return k_.Engine().PrvniPrvek(); };
}

bool TAppController::TreeToolCmd(TZRF8TreeSetup &setup, int32_t tag)
{
    bool ok = false;
    if (tag == TreeTool::Filter && setup.Filter)
        ok = Dialogs().TreeFilter(*setup.Filter, k_.Engine().PrvniPrvek(), LngText("TreeViewFilterSetup/Title"));
    else if (tag == TreeTool::Layout)
        ok = Dialogs().TreeLayout(setup);
    else
        return false;
    if (ok) {
        setup.DeferredOnChangeSet();
        Trees.TreeSetupRefresh(setup);
        setup.ttpTreeToolUpdate();
    }
    return true;
}

bool TAppController::ProjectSetupCmd()
{
    TZRF8ProjectFile *p = Project();
    if (!p)
        return false;
    TProjectSetupModel model(p);
    // Places and group names were changed as they were edited, whichever way the window closed:
    // the project is marked only when what it keeps of them (or OK's texts) changed.
    const bool ok = Dialogs().ProjectSetup(model);
    model.Close(ok);
    return ok;
}

int32_t TAppController::EditPlace(TEIOClass *item)
{
    TZRF8Element *e = nullptr;
    TZRF8Object *o = nullptr;
    TEIOClass::EIOtoZRF8(item, e, o);
    if (!e)
        return 2;
    TPlaceSetupModel model;
    model.Open(Project(), e, o, AppSetup.DbgMode, AppSetup.BetaFcn);
    // OK over a name and place as they were changes nothing the project keeps (the project's
    // own name macro marks the project itself when it changes).
    const TElementContentWatch content(*e);
    if (!Dialogs().PlaceSetup(model) || !content.Changed())
        return 2;
    e->UpdateUmisteni();
    if (TZRF8ProjectFile *p = Project())
        p->SendDataChange(e);
    return 1;
}

TAppController::~TAppController()
{
    k_.OnReadAllEnd = nullptr;
    SetProjectFileChooser(nullptr);
}

TZRF8ProjectFile *TAppController::Project() { return TZRF8ProjectFile::GetMainProject(); }

// ---------------------------------------------------------------------------------------------
// Settings

void TAppController::LoadSettings()
{
    TIniFile ini(iniPath_);
    Settings.Load(ini);
    AppSetup.AccessToInternet = Settings.AccessToInternet;
    DeviceTemplateList() = Settings.DeviceTemplates;
    TZRF8ProjectFile::AppIniLoad(ini, QStringLiteral("AppSetup"));
    // After the developer switches are known: they decide the flashing lock flags.
    DaliFlashCfgLoadStr(Settings.FlashingCfg);
    DaliFlashCfgSetCurrent(DaliFlashStartDefault.w0, DaliFlashStartDefault.w1);
    k_.Kom().SetSetupString(Settings.ComDrvSetup);
    k_.Kom().DrvSetupHistory = Settings.ComDrvSetupHistory;
    k_.Sniffer().SetCFGI(Settings.CFGI);
    ZRF8Filter.LoadFromInitFile(ini, QString());
    ServiceSettingsLoad(ini);
    Trees.LoadFromIni(ini);
    emit signals_->recentFilesChanged();
}

bool TAppController::SaveSettings()
{
    const uint32_t lng = uint32_t(AppSetup.Language);
    Settings.Language = LngCodeToText(lng);
    if (lng & LNG_DEV_VARIANT)
        Settings.Language += QStringLiteral(" *");
    Settings.AccessToInternet = AppSetup.AccessToInternet;
    Settings.ComDrvSetup = k_.Kom().GetSetupString();
    Settings.ComDrvSetupHistory = k_.Kom().DrvSetupHistory.mid(0, SETUP_HISTORY_COUNT);
    Settings.CFGI = k_.Sniffer().StoredCFGI();
    Settings.FlashingCfg = DaliFlashCfgSaveStr();
    Settings.DeviceTemplates = DeviceTemplateList();
    TIniFile ini(iniPath_);
    Settings.Save(ini);
    TZRF8ProjectFile::AppIniSave(ini, QStringLiteral("AppSetup"));
    ZRF8Filter.SaveToInitFile(ini, QString());
    Trees.SaveToIni(ini);
    if (ini.UpdateFile()) {
        settingsError_.clear();
        return true;
    }
    settingsError_ = ini.LastError();
    return false;
}

QString TAppController::SettingsSaveFailureText() const
{
    return LngText("Messages/SettingsSaveError")
        .replace(QLatin1String("%f"), QDir::toNativeSeparators(iniPath_))
        .replace(QLatin1String("%r"), settingsError_);
}

// ---------------------------------------------------------------------------------------------
// Application settings

bool TAppController::AppSetupCmd()
{
    TAppSetupModel model(AppSetup, AppPaths::ProgramFolder());
    if (!Dialogs().AppSetup(model))
        return false;
    model.Accept();
    const int32_t previous = AppSetup.Language;
    const bool languageChanged = model.Temp.Language != previous;
    AppSetup = model.Temp;
    if (languageChanged) {
        Prompt().Ask(TPromptKind::Information, kCaption, LngText("LanguageRestartRequired"), TPromptAnswer::Ok);
        const uint32_t loaded = LngLoad(uint32_t(AppSetup.Language), DefaultLngFolders());
        if (loaded)
            AppSetup.Language = int32_t(loaded);
        else
            LngLoad(uint32_t(previous), DefaultLngFolders()); // a broken file leaves the texts in force
    }
    // The settings are in force now; a file that keeps the old ones is told now, not at close.
    if (!SaveSettings())
        Prompt().Ask(TPromptKind::Error, kCaption, SettingsSaveFailureText(), TPromptAnswer::Ok);
    emit signals_->appSetupApplied(languageChanged);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Link

bool TAppController::LinkOpen() { return k_.Kom().Opened(); }

int32_t TAppController::ConnectToggle()
{
    TRF868ComKernel &kom = k_.Kom();
    if (kom.Opened()) {
        // The transceiver stops forwarding everything it hears before the link goes.
        kom.GoSnifferMode = false;
        kom.Tick();
        return kom.BeginClose();
    }
    return kom.BeginOpen(false);
}

int32_t TAppController::CommSetup()
{
    int32_t cfgi = k_.Sniffer().StoredCFGI();
    const int r = k_.Kom().Setup(cfgi, [](TComSetupChoice &c) { return Dialogs().CommSetup(c); });
    if (r == 1)
        k_.Sniffer().SetCFGI(cfgi);
    return r;
}

QString TAppController::SetupText() const { return k_.Kom().GetSetupString(); }

void TAppController::LinkStatusChanged(int32_t state, int32_t errCode)
{
    switch (state) {
    case LINK_OPENED:
        connected_ = true;
        linkLossTold_ = false;
        break;
    case LINK_CLOSED:
        connected_ = false;
        break;
    case LINK_ERROR:
        // The kernels have closed the link already.
        connected_ = false;
        if (linkLossTold_)
            linkLossTold_ = false; // the end of the read all told it
        else
            Notice(LinkFailureText(errCode));
        break;
    default:
        break;
    }
}

QString TAppController::LinkFailureReason(int32_t errCode, int32_t openFailure)
{
    switch (errCode) {
    case ERR_SETUP:
        return LngText("Messages/LinkErr/Setup");
    case ERR_NOIDENT:
        return LngText("Messages/LinkErr/NoIdent");
    case ERR_PIPE_DISABLED:
        return LngText("Messages/LinkErr/PipeDisabled");
    case ERR_LOST:
        return LngText("Messages/LinkErr/Lost");
    default:
        break;
    }
    switch (openFailure) {
    case 0:
        break;
    case ECONNREFUSED:
        return LngText("Messages/LinkErr/Refused");
    case ETIMEDOUT:
        return LngText("Messages/LinkErr/Timeout");
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EADDRNOTAVAIL:
        return LngText("Messages/LinkErr/Unreachable");
    case LINK_OS_NO_ADDRESS:
        return LngText("Messages/LinkErr/NoAddress");
    case LINK_OS_BAD_PORT:
        return LngText("Messages/LinkErr/BadPort");
    default:
        return openFailure > 0 ? QString::fromLocal8Bit(std::strerror(openFailure)) : QString();
    }
    return LngText("Messages/LinkErr/Other").replace(QLatin1String("%c"), QString::number(errCode));
}

QString TAppController::LinkFailureText(int32_t errCode) const
{
    // The interface as the setup names it: the address and port, or the serial port.
    QString where = k_.Kom().GetSetupString().trimmed();
    if (where.startsWith(QLatin1String("TCP ")) || where.startsWith(QLatin1String("COM ")))
        where = where.mid(4).trimmed();
    if (const qsizetype comma = where.indexOf(QLatin1Char(',')); comma >= 0)
        where.truncate(comma);
    QString text = LngText(errCode == ERR_LOST ? "Messages/LinkLost" : "Messages/NoConnectAt");
    return text.replace(QLatin1String("%a"), where)
        .replace(QLatin1String("%r"), LinkFailureReason(errCode, k_.Kom().OpenFailure()));
}

QString TAppController::ConnectionText()
{
    if (!LinkOpen())
        return LngText("StatusBar/Disconnected");
    double elapsed = Clock().now() - k_.StartTime;
    if (elapsed < 0)
        elapsed = 0;
    const int64_t seconds = int64_t(elapsed * 86400.0 + 0.5);
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600)
                       .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const int32_t locks = k_.Kom().IsRadioLocked();
    if (locks > 0)
        text += QStringLiteral(" (%1)").arg(locks);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Radio commands

bool TAppController::ConfirmAll(const char *textPath, TPromptAnswer defaultAnswer)
{
    return Prompt().Ask(TPromptKind::QuestionCancel, kCaption, LngText(QLatin1String(textPath)), defaultAnswer) ==
           TPromptAnswer::Yes;
}

int32_t TAppController::ReadAll()
{
    // The installer asked for the read: Enter confirms it. (Writing everything keeps Cancel as
    // its default, since it overwrites every device.)
    if (Prompt().Ask(TPromptKind::QuestionCancel, kCaption, ReadAllQuestionText(UnwrittenDevicesToRead()),
                     TPromptAnswer::Yes) != TPromptAnswer::Yes)
        return -1;
    return k_.ReadAll();
}

int32_t TAppController::UnwrittenDevicesToRead()
{
    constexpr int32_t kUnwritten = MemState::Changed | MemState::ToWrite | MemState::Write | MemState::Writing;
    int32_t n = 0;
    TZRF8Elements *list = ProjectElements();
    // The devices TAppKernels::ReadAll marks for reading.
    for (int32_t i = 0; list && i < list->Size(); ++i) {
        TZRF8Element *e = list->At(i);
        if (e->IsRCAvailable() && (k_.Engine().GetElementState(e, false) & kUnwritten))
            ++n;
    }
    return n;
}

QString TAppController::ReadAllQuestionText(int32_t unwritten)
{
    QString text = LngText("Messages/ReadAllSure");
    if (unwritten > 0)
        text += QStringLiteral("\n\n") + LngCountText(QStringLiteral("Messages/ReadAllReplacesUnwritten"), unwritten);
    return text;
}

int32_t TAppController::WriteChanges()
{
    TellPendingDaliChanges();
    return k_.WriteChanges(false);
}

void TAppController::ReadAllEnded(const TReadAllReport &report)
{
    // The link's own failure notice follows in the same event: this one says it better.
    if (report.linkLost)
        linkLossTold_ = true;
    Later([this, report] { ReadAllReportShow(report); });
}

namespace {

QString ReadAllFailure(TCMDIState state)
{
    switch (state) {
    case stCMDIBadPass:
        return LngText("Messages/ReadAllBadPass");
    case stCMDILost:
        return LngText("Messages/ReadAllNoAnswer");
    case stCMDIDeviceLock:
        return LngText("Messages/ReadAllLocked");
    case stCMDIActiveMenu:
        return LngText("Messages/ReadAllMenu");
    case stCMDINoBaseID:
        return LngText("Messages/ReadAllNoBaseID");
    default:
        return LngText("Messages/ReadAllCutOff");
    }
}

// What the device refused of a write or read, in words; empty when it refused nothing (or is no
// longer in the project).
QString RefusedText(const TReadAllReport::TFailed &f)
{
    const TZRF8Element *e = f.refused.empty() || !ProjectElements()
                                ? nullptr
                                : ProjectElements()->SearchElementID(f.id, ElementList::Real, true);
    return e ? DeviceRefusalsText(*e, f.refused) : QString();
}

// Why a device was not read or written, then what it refused before (or besides) that; the
// refusal alone when that was all.
QString FailedText(const QString &why, const QString &refused)
{
    if (why.isEmpty())
        return refused;
    return refused.isEmpty() ? why : why + QStringLiteral("; ") + refused;
}

// A device in a report: its name and ID, or for a device the installer has not named its kind
// and ID ("Relay module (250202)"), never the ID twice; the ID alone for a device the project
// does not know.
QString DeviceText(int32_t id)
{
    TZRF8Element *e = ProjectElements() ? ProjectElements()->SearchElementID(id, ElementList::Real, true) : nullptr;
    const QString name = e ? DeviceNameOrKind(*e) : QString();
    const QString hex = TZRF8Kernel::IDToStr(id);
    return name.isEmpty() ? hex : name + QStringLiteral(" (") + hex + QLatin1Char(')');
}

// "3 of 5 devices", "ze 3 přístrojů": a part of the devices of a run, in the form its numbers
// take.
QString DevicesOfText(int32_t part, int32_t devices)
{
    return LngCountText(QStringLiteral("Messages/DevicesOf"), devices, part);
}

} // namespace

void TAppController::TellPendingDaliChanges()
{
    QStringList devices;
    for (TZRF8Element *e = k_.Engine().PrvniPrvek(); e; e = e->Dalsi())
        if (e->IsInArray(ElementList::Real))
            if (const int32_t gears = DaliPendingBusChanges(e); gears > 0)
                devices << LngCountText(QStringLiteral("Messages/DaliPendingDevice"), gears)
                               .arg(DeviceText(e->ID & 0xFFFFFF));
    if (!devices.isEmpty())
        Prompt().Ask(TPromptKind::Information, kCaption,
                     LngText("Messages/DaliPendingOnWrite")
                         .arg(devices.join(QStringLiteral(", ")), LngText("Dimm/Config/D2SearchBtn"),
                              LngText("DALIConfig/WriteGroupChangesBtn"), LngText("OBJTypes/OBJType08")),
                     TPromptAnswer::Ok);
}

QString TAppController::ReadAllReportText(const TReadAllReport &r)
{
    const char *key = r.linkLost     ? "Messages/ReadAllLinkLost"
                      : r.linkClosed ? "Messages/ReadAllLinkClosed"
                                     : "Messages/ReadAllDone";
    QString text = LngText(QLatin1String(key));
    text.replace(QLatin1String("%c"), DevicesOfText(r.read, r.devices));
    if (!r.failed.empty()) {
        text += QLatin1Char('\n') + LngText("Messages/ReadAllNotRead");
        for (const TReadAllReport::TFailed &f : r.failed) {
            const QString refused = RefusedText(f);
            // A device that only refused was read to its end: the refusal is all there is to say.
            const QString why = f.notBegun ? LngText("Messages/ReadAllNotBegun")
                                : f.state != stCMDIOff || f.cutOff || refused.isEmpty() ? ReadAllFailure(f.state)
                                                                                        : QString();
            text += QStringLiteral("\n") + DeviceText(f.id) + QStringLiteral(": ") + FailedText(why, refused);
        }
    }
    if (!r.noLinkTable.empty()) {
        text += QLatin1Char('\n') + LngText("Messages/ReadAllLinksNotWritable");
        for (int32_t id : r.noLinkTable)
            text += QStringLiteral("\n") + DeviceText(id) + QStringLiteral(": ") + LngText("Messages/WriteNoLinkTable");
    }
    return text;
}

void TAppController::ReadAllReportShow(const TReadAllReport &r)
{
    const bool bad = !r.failed.empty() || !r.noLinkTable.empty() || r.linkLost || r.linkClosed;
    Prompt().Ask(bad ? TPromptKind::Warning : TPromptKind::Information, kCaption, ReadAllReportText(r),
                 TPromptAnswer::Ok);
    // A device that refused its password: its password now, and its read goes on with it.
    for (const TReadAllReport::TFailed &f : r.failed) {
        if (f.state != stCMDIBadPass)
            continue;
        TZRF8Element *e =
            ProjectElements() ? ProjectElements()->SearchElementID(f.id, ElementList::Real, true) : nullptr;
        if (!e || e->CMDIState != stCMDIBadPass)
            continue;
        QString ask = LngText("Messages/ReadAllPassQuery");
        ask.replace(QLatin1String("%d"), DeviceText(f.id));
        if (Prompt().Ask(TPromptKind::Question, kCaption, ask, TPromptAnswer::No) == TPromptAnswer::Yes)
            Popup.ElementPassDialog(e, PASS_ENTER, true);
    }
}

void TAppController::Later(std::function<void()> action)
{
    if (signals_->LaterHeard())
        emit signals_->later(action);
    else
        action();
}

int32_t TAppController::WriteAll()
{
    if (!ConfirmAll("Messages/WriteAllSure", TPromptAnswer::Cancel))
        return -1;
    TellPendingDaliChanges();
    return k_.WriteChanges(true);
}

void TAppController::WriteEnded(const TWriteReport &report)
{
    if (report.linkLost)
        linkLossTold_ = true;
    Later([report] {
        const bool bad = !report.failed.empty() || report.linkLost || report.linkClosed;
        Prompt().Ask(bad ? TPromptKind::Warning : TPromptKind::Information, kCaption, WriteReportText(report),
                     TPromptAnswer::Ok);
    });
}

QString TAppController::WriteReportText(const TWriteReport &r)
{
    if (r.devices == 0 && r.device != 0)
        return LngText(r.all ? "Messages/WriteAllDeviceNothing" : "Messages/WriteDeviceNothing")
            .replace(QLatin1String("%d"), DeviceText(r.device));
    if (r.devices == 0)
        return LngText(r.all ? "Messages/WriteAllNothing" : "Messages/WriteNothing");
    const char *key = r.linkLost     ? "Messages/WriteLinkLost"
                      : r.linkClosed ? "Messages/WriteLinkClosed"
                      : r.all        ? "Messages/WriteAllDone"
                                     : "Messages/WriteDone";
    QString text = LngText(QLatin1String(key));
    text.replace(QLatin1String("%c"), DevicesOfText(int32_t(r.written.size()), r.devices));
    // Promised only when the link left something to write.
    if ((r.linkLost || r.linkClosed) && r.resumes)
        text += QLatin1Char(' ') + LngText("Messages/WriteResumes");
    if (!r.written.empty()) {
        // A long list would make a box taller than the screen: the first devices, then a count.
        constexpr size_t kListed = 12;
        text += QLatin1Char('\n') + LngText("Messages/WriteWritten");
        for (size_t i = 0; i < r.written.size() && i < kListed; ++i)
            text += QStringLiteral("\n") + DeviceText(r.written[i]);
        if (r.written.size() > kListed)
            text += QStringLiteral("\n") +
                    LngCountText(QStringLiteral("Messages/WriteMore"), int64_t(r.written.size() - kListed));
    }
    if (!r.failed.empty()) {
        text += QLatin1Char('\n') + LngText("Messages/WriteNotWritten");
        for (const TReadAllReport::TFailed &f : r.failed) {
            const QString refused = RefusedText(f);
            // A write ended by a failure is told with what the device refused before it; one that
            // only refused, by the refusal.
            const QString why = f.noLinkTable          ? LngText("Messages/WriteNoLinkTable")
                                : f.notBegun           ? LngText("Messages/WriteNotBegun")
                                : f.state != stCMDIOff ? ReadAllFailure(f.state)
                                : refused.isEmpty()    ? LngText("Messages/WriteCutOff")
                                                       : QString();
            text += QStringLiteral("\n") + DeviceText(f.id) + QStringLiteral(": ") + FailedText(why, refused);
        }
    }
    return text;
}

int32_t TAppController::ReadServiceData()
{
    if (!ConfirmAll("Messages/ReadServiceSure", TPromptAnswer::Cancel))
        return -1;
    int32_t n = 0;
    for (TZRF8Element *e = k_.Engine().PrvniPrvek(); e; e = e->Dalsi())
        if (e->IsRCAvailable() && RereadServiceMemories(*e))
            ++n;
    return n;
}

bool RereadServiceMemories(TZRF8Element &element)
{
    bool any = false;
    for (TZRF8Mem *mem : {element.GetMemP(MemID::Base), element.GetMemP(MemID::Servis)}) {
        if (mem && mem->State == MemState::Read) {
            mem->State = MemState::Known;
            any = true;
        }
    }
    if (any)
        element.ZmenaZobrazeni = true;
    return any;
}

// ---------------------------------------------------------------------------------------------
// Project commands

void TAppController::Notice(const QString &text)
{
    if (signals_->NoticeHeard())
        emit signals_->notice(text);
    else
        Prompt().Ask(TPromptKind::Error, kCaption, text, TPromptAnswer::Ok);
}

void TAppController::Busy(bool busy) { emit signals_->busy(busy); }

void TAppController::RecentFilesUpdate(const QString &name)
{
    if (Settings.RecentFilesUpdate(name))
        emit signals_->recentFilesChanged();
}

void TAppController::BindDeviceCopy(TZRF8DeviceCopy &m)
{
    m.OnElementAddToProject = [this](std::unique_ptr<TZRF8Element> e) {
        TZRF8ProjectFile *p = Project();
        if (!p)
            return;
        e->ArrayIdent = ElementList::Virtual;
        e->TreeCacheUpdate(-1);
        p->Elements->Add(std::move(e), true);
        TickCount = 10000; // the trees take the new device at the tick
    };
    m.OnProjectChanged = [this](TZRF8Element *e) { k_.DataChange(e ? e->ID : 0); };
}

void TAppController::ReplaceProject(TZRF8ProjectFile *project)
{
    Popup.Clear();
    k_.ReadAllCancel(); // its devices are gone with the project
    TickCount = 10000;  // full refresh at the next tick
    // The windows follow through the project's signals (closing, closed, opened).
    project->SetAsMainProject(true);
}

int32_t TAppController::ProjectOpen(const QString &nameIn, bool ask, bool clearName)
{
    QString name = nameIn;
    if (name == QLatin1String("new")) {
        name.clear();
        ask = false;
        clearName = true;
    } else if (name.isEmpty() || !QFileInfo(name).isFile()) {
        ask = true;
    }
    if (ProjectSaveQuery(true, false) == SAVE_QUERY_CANCEL)
        return -1;
    if (ask) {
        name = TZRF8ProjectFile::FileOpenQuery(name);
        if (name.isEmpty())
            return 0;
    }
    Busy(true);
    // The engine must not hold on to a device of the project that goes away.
    TZRF8Kernel &engine = k_.Engine();
    if (engine.GetLastPrvek())
        engine.ClearLastPrvek(stCMDIOff);
    int32_t result = 1;
    if (name.isEmpty()) {
        ReplaceProject(new TZRF8ProjectFile());
    } else {
        // A file that cannot be read leaves the open project as it was (the load reports why).
        auto *p = new TZRF8ProjectFile();
        const int32_t r = p->LoadFromFile(name, [this](TZRF8ProjectFile *pf, TEIOClass *item, int32_t count) {
            return FileProgress.Step(pf, item, count);
        });
        if (r != 1) {
            delete p;
            if (TZRF8ProjectFile *old = Project())
                old->SetAsMainProject(false);
            result = r < -1 ? r : -2;
        } else {
            if (clearName)
                p->ClearProjectFileName();
            ReplaceProject(p);
            RecentFilesUpdate(p->iProjectFileName);
        }
    }
    Busy(false);
    return result;
}

int32_t TAppController::Open()
{
    if (!AutoOpenProjectFile.isEmpty()) {
        const QString name = AutoOpenProjectFile;
        AutoOpenProjectFile.clear();
        return ProjectOpen(name, false, false);
    }
    return ProjectOpen(QString(), true, false);
}

int32_t TAppController::OpenRecent(int k)
{
    if (k < 1 || k > RECENT_FILES_COUNT)
        return 0;
    const QString name = Settings.RecentFiles[size_t(k - 1)];
    if (name.isEmpty())
        return 0;
    return ProjectOpen(name, false, false);
}

int32_t TAppController::ProjectSaveQuery(bool beforeClean, bool saveAs)
{
    TZRF8ProjectFile *p = Project();
    if (!p)
        return SAVE_QUERY_NOT_SAVED;
    const int32_t answer = p->FileSaveQuery(beforeClean, saveAs);
    if (answer != SAVE_QUERY_SAVED)
        return answer;
    if (ProjectSaveToFile(p->resultString) <= 0)
        return SAVE_QUERY_CANCEL;
    RecentFilesUpdate(p->iProjectFileName);
    return SAVE_QUERY_SAVED;
}

int32_t TAppController::ProjectSaveToFile(const QString &name)
{
    TZRF8ProjectFile *p = Project();
    if (!p || name.isEmpty())
        return 0;
    Busy(true);
    // 0 saved, negative failed (reported)
    const int32_t r = p->SaveToFile(name, [this](TZRF8ProjectFile *pf, TEIOClass *item, int32_t count) {
        return FileProgress.Step(pf, item, count);
    });
    Busy(false);
    return r < 0 ? r : 1;
}

bool TAppController::CloseQuery()
{
    if (ProjectSaveQuery(true, false) == SAVE_QUERY_CANCEL)
        return false;
    TRF868ComKernel &kom = k_.Kom();
    if (kom.Opened()) {
        kom.GoSnifferMode = false;
        for (int i = 0; i < 4; ++i)
            kom.ProcessTimer(100);
        kom.Close();
    }
    connected_ = false;
    return true;
}

void TAppController::SetAutoOpenFromArgs(const QStringList &args)
{
    // The refresh tick counts from here: the project opens about two seconds later.
    TickCount = 0;
    AutoOpenProjectFile = QStringLiteral("new");
    MissingProjectFile.clear();
    for (const QString &arg : args) {
        if (arg.isEmpty())
            break;
        const QFileInfo info(arg);
        if (info.isFile()) {
            AutoOpenProjectFile = info.absoluteFilePath();
            MissingProjectFile.clear();
            break;
        }
        // Not a file: the language choice and options are no project, anything else was meant
        // to be one and is told as not found when the empty project opens instead.
        if (MissingProjectFile.isEmpty() && !arg.contains(QLatin1String("language=")) &&
            !arg.startsWith(QLatin1Char('-')))
            MissingProjectFile = arg;
    }
}

// ---------------------------------------------------------------------------------------------
// Refresh tick

TAppController::TTick TAppController::RefreshTick(int32_t ticks)
{
    TTick t;
    ticks = std::max(ticks, 1);
    TickCount += ticks;
    DebugCounterInc(0);
    // The file work that showed the progress is over.
    FileProgress.Hide();

    if (!AutoOpenProjectFile.isEmpty() && TickCount > kAutoOpenTicks) {
        if (AutoOpenProjectFile == QLatin1String("new")) {
            AutoOpenProjectFile.clear();
            New();
            if (!MissingProjectFile.isEmpty()) {
                Notice(LngText("Messages/ProjectNotFound").replace(QLatin1String("%f"), MissingProjectFile));
                MissingProjectFile.clear();
            }
        } else {
            Open();
        }
        AutoOpenProjectFile.clear();
    }

    if (TZRF8ProjectFile *p = Project(); p && p->AutoSaveProcess()) {
        switch (p->AutoSaveQuery(0)) {
        case EPFASSave:
            ProjectSaveQuery(false, false);
            if (Project())
                Project()->AutoSaveResetTimer();
            break;
        case EPFASSaveAs:
            ProjectSaveQuery(false, true);
            if (Project())
                Project()->AutoSaveResetTimer();
            break;
        default:
            break;
        }
    }

    // The connected transceiver must belong to the radio system; one that does not is let go.
    TRF868ComKernel &kom = k_.Kom();
    if (kom.Opened() && !kom.Busy()) {
        const int32_t id = kom.GetDeviceID();
        if (id < 1 || IdIsRFSysCompatible(id)) {
            connected_ = true;
        } else {
            connected_ = false;
            kom.GoSnifferMode = false;
            kom.Tick();
            kom.BeginClose();
            Notice(LngText("Messages/NoConnect"));
        }
    } else if (!kom.Opened()) {
        connected_ = false;
    }

    // The work display follows the device the engine is logged in to.
    if (TZRF8Element *e = k_.Engine().GetLastPrvek()) {
        WorkHold = kWorkHoldTicks;
        WorkText = LngText("CommWith") + QLatin1Char(' ') + e->Nazev(-1, true, false, false);
        WorkActive = true;
    } else if (WorkHold > 0) {
        WorkHold = std::max(WorkHold - ticks, 0);
        WorkActive = WorkHold > 0;
        if (!WorkActive)
            WorkText.clear();
    } else {
        WorkActive = false;
        WorkText.clear();
    }

    TcpNoticeTick(ticks);

    // At most one device state recomputed per tick; a full refresh now and then.
    TZRF8ProjectFile *p = Project();
    if (TickCount > kFullRefreshTicks) {
        TickCount = 0;
        t.fullRefresh = true;
    } else if (p && p->Elements && ViewChange::Count() != flagsClearAt_) {
        // A redraw flag is set only with a view change counted: while none was counted since
        // the flags were last found clear, the devices need no look.
        if (TZRF8Element *e = FirstRedrawRequested()) {
            k_.Engine().GetElementState(e, false);
            t.changed = e;
        } else {
            FlagsFoundClear();
        }
    }
    if (t.refresh()) {
        // The trees of the view follow every changed device now (they read the redraw
        // flags), and the refresh clears the flags.
        Trees.Online = Connected();
        Trees.ViewRefresh();
        FlagsFoundClear();
    }
    return t;
}

TZRF8Element *TAppController::FirstRedrawRequested()
{
    // The first in the list of the devices told of since the flags were last found clear, or
    // of every device when the journal of view changes cannot name them.
    TZRF8Element *first = k_.Engine().PrvniPrvek();
    std::vector<const TEIOClass *> told;
    if (!first || !redrawSeen_.Told(told)) {
        for (TZRF8Element *e = first; e; e = e->Dalsi())
            if (RedrawRequested(e))
                return e;
        return nullptr;
    }
    TZRF8Element *found = nullptr;
    for (const TEIOClass *item : told) {
        TZRF8Element *e = TEIOClass::asTZRF8Element(const_cast<TEIOClass *>(item), true);
        if (e && (!found || e->ListIndex < found->ListIndex) && TDeviceTrees::InListFrom(e, first) &&
            RedrawRequested(e))
            found = e;
    }
    return found;
}

void TAppController::FlagsFoundClear()
{
    flagsClearAt_ = ViewChange::Count();
    redrawSeen_.Mark();
}

bool TAppController::TickHasWork() const
{
    TRF868ComKernel &kom = k_.Kom();
    const TZRF8ProjectFile *p = Project();
    return !AutoOpenProjectFile.isEmpty() || kom.Busy() || WorkActive || WorkHold > 0 || k_.Engine().GetLastPrvek() ||
           (p && p->Elements && ViewChange::Count() != flagsClearAt_);
}

void TAppController::TcpNoticeTick(int32_t ticks)
{
    TTcpNotice &n = TcpNotice;
    const int32_t id = k_.Kom().GetActiveTCPdevID();
    if (WorkActive || id < 0) {
        n.Visible = false;
        n.Face = TNoticeFace::Normal;
        return;
    }
    if (!n.Visible)
        n.Ticks = 0;
    n.Ticks += ticks;
    n.Face = n.Ticks > 5999 ? TNoticeFace::Warning : n.Ticks > 599 ? TNoticeFace::Info : TNoticeFace::Normal;
    const TTcpNotice::TKey key{id, ViewChange::Count(), Project(), lngSoubor(), SetupText()};
    if (n.Visible && key == n.Made)
        return;
    n.Made = key;
    n.Visible = true;
    const QString hex = QString::asprintf("%06X", unsigned(id) & 0xFFFFFFu);
    const TZRF8Elements *list = ProjectElements();
    TZRF8Element *device = id >= 1 && list ? list->SearchElementID(id, 0x7FFF, false) : nullptr;
    const QString name = device ? device->Nazev(-1, true) : hex;
    // A gateway outside the project is named as a gateway with its ID, not by a bare number.
    n.Caption =
        LngText(device ? "TRIP/Config/ModbusSheet/ModbusAppStateSusp" : "TRIP/Config/ModbusSheet/ModbusAppStateSuspId")
            .replace(QLatin1String("%N"), name);
    auto withId = [&hex](const char *path) { return LngText(QLatin1String(path)).replace(QLatin1String("%n"), hex); };
    const QStringList lines{
        device ? name + QStringLiteral(" (") + device->Nazev(63, true) + QLatin1Char(')') : hex,
        QStringLiteral("ID: ") + hex + QStringLiteral(" (dec. ") + QString::number(id) + QLatin1Char(')'),
        SetupText(),
        QString(),
        withId("TRIP/Config/ModbusSheet/ModbusAppStateTcpHint"),
        withId("TRIP/Config/ModbusSheet/ModbusAppStateSuspended"),
        QString(),
        withId("TRIP/Config/ModbusSheet/ModbusAppStateResume"),
    };
    n.Hint = lines.join(QLatin1Char('\n'));
}

QString TAppController::TitleText() const
{
    const TZRF8ProjectFile *p = Project();
    return (p ? p->GetAppTitleProjectName() : QString()) + kCaption;
}

QString TAppController::StatusText() const
{
    const TZRF8ProjectFile *p = Project();
    return p ? p->GetAppStatusBarProjectName() : QString();
}

QStringList HelpFilesFind(const QStringList &folders, const QString &languageCode)
{
    QStringList files;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            files << dir.filePath(name);
    }
    std::sort(files.begin(), files.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    auto moveFirst = [&](const QString &part) {
        const QString wanted = part.toUpper();
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (files[i].toUpper().contains(wanted)) {
                files.move(i, 0);
                return true;
            }
        }
        return false;
    };
    if (!moveFirst(QStringLiteral("manual_") + languageCode))
        moveFirst(QStringLiteral("manual_EN"));
    return files;
}
