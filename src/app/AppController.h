// The main window's commands without the window: connect and disconnect, the communication
// setup, read all, write changes, write all, and the project commands new, open, recent file,
// save, save as and close, with the save query that guards every project change; the settings
// file read at start and written at close; and the window-free steps of the 100 ms refresh tick
// (automatic opening, auto-save, the check of the connected transceiver, the device refresh).
//
// It works over the application's kernels (TAppKernels), the prompt service for messages and
// questions and the dialog service (AppDialogs.h) for modal windows, so tests drive every flow
// headless. The window maps its controls to it, follows its signals (Signals()) and derives its
// enabled states from Connected(), LinkOpen() and the project. It follows the link's state
// itself (the communication kernel's status signal reaches LinkStatusChanged()), before any
// window hears it.
#pragma once

#include "app/AppKernels.h"
#include "app/AppSettings.h"
#include "app/AppSignals.h"
#include "app/AppSetupModel.h"
#include "app/DevicePopup.h"
#include "base/Services.h"
#include "app/FileProgress.h"
#include "trees/DeviceTrees.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class TZRF8ProjectFile;
class TZRF8Element;
class TZRF8DeviceCopy;

// Answers of the save query.
constexpr int32_t SAVE_QUERY_SAVED = 6, SAVE_QUERY_NOT_SAVED = 7, SAVE_QUERY_CANCEL = 2;

class TAppController {
public:
    TAppController(TAppKernels &kernels, const QString &iniPath);
    ~TAppController();
    TAppController(const TAppController &) = delete;
    TAppController &operator=(const TAppController &) = delete;

    TAppKernels &Kernels() { return k_; }
    static TZRF8ProjectFile *Project();

    // --- device trees ---
    // The four trees of the main window without their widgets; their layouts live in the
    // settings file, their tool commands reach the engine and the dialogs from here.
    TDeviceTrees Trees;
    // Tree tool commands 31 (filter dialog) and 32 (layout dialog); after OK the tree is
    // rebuilt. True when the command was one of these.
    bool TreeToolCmd(TZRF8TreeSetup &setup, int32_t tag);
    // The device popup of the trees: its state and commands (the window shows it).
    TDevicePopup Popup;

    // --- settings file ---
    TAppSettings Settings;
    const QString &IniPath() const { return iniPath_; }
    // Reads the file and hands its values to their owners: the setup text and its history to
    // the communication kernel, the CFGI to the message layer, the internet consent, the
    // auto-save keys, the log view filter and the service secrets to their records.
    void LoadSettings();
    // Takes the values back from their owners and writes the file. False when it could not be
    // written (SettingsSaveFailureText() then tells why).
    bool SaveSettings();
    // The notice of the last failed SaveSettings(): the file and the reason.
    QString SettingsSaveFailureText() const;

    // --- application settings ---
    // The settings window over a working copy of AppSetup. On OK the copy becomes AppSetup and
    // the settings file is written (a file that cannot be written is told at once, with the
    // reason); a changed language is announced and loaded at once; then appSetupApplied is
    // signalled. Returns true on OK.
    bool AppSetupCmd();

    // --- project settings and places ---
    // The project settings dialog over the main project (places and group names change at once);
    // on OK the project's texts are taken. The project is marked changed when its settings
    // changed, however the window closed. True on OK.
    bool ProjectSetupCmd();
    // The place setup dialog of a device or channel item (the tree's place tool, the popup);
    // after OK the device holds the label, group and place and its cached places are renewed.
    // 1 on OK (the project is then changed), 2 otherwise and for other items.
    int32_t EditPlace(TEIOClass *item);

    // --- link ---
    // The connected flag: the link is open and its transceiver accepted.
    bool Connected() const { return connected_; }
    bool LinkOpen();
    // Connect or disconnect, by the link's state (non-waiting: the outcome arrives as a status
    // event). Returns what the kernel's call returned.
    int32_t ConnectToggle();
    // The communication setup window: 1 OK (setup text, history and CFGI taken), 2 cancelled.
    int32_t CommSetup();
    QString SetupText() const;
    // The link's status (4 opened, 6 closed, 7 error; others are left alone): the connected
    // flag, and a notice when the link failed.
    void LinkStatusChanged(int32_t state, int32_t errCode);
    // The connected time ("h:mm:ss", with " (n)" while the radio is locked n times), or the
    // disconnected text.
    QString ConnectionText();

    // --- radio commands (each asks the user first where the command does) ---
    // Each returns the number of devices it gave work to (read all: marked for reading; write
    // changes: with changed data to write; write all: with data to write); -1 when the user did
    // not confirm. Read all's question tells how many of the devices it reads hold changes not
    // yet written, which the read replaces with what the devices hold.
    int32_t ReadAll();
    // The devices "Read all" would read that hold changes not yet written (names, settings, new
    // or deleted links, a password to set, a write under way).
    int32_t UnwrittenDevicesToRead();
    // Read all's question for that many devices with unwritten changes.
    static QString ReadAllQuestionText(int32_t unwritten);
    int32_t WriteChanges();
    int32_t WriteAll();
    // Read service data (developer functions): after a confirmation every device that can be
    // configured over the air reads its base and service memories again; the count of devices
    // that will, -1 when not confirmed.
    int32_t ReadServiceData();
    // The end of a "Read all" (the kernels' OnReadAllEnd): how many devices were read and which
    // were not, and why, is told once the step that ended it has returned; for each device that
    // refused its password the password dialog is offered (a new password lets its read go on).
    // A link lost during the read is told as lost, instead of the link's failure notice.
    void ReadAllEnded(const TReadAllReport &report);
    // The text that tells a "Read all"'s outcome.
    static QString ReadAllReportText(const TReadAllReport &report);
    // The end of "Write changes" or "Write all" (the kernels' OnWriteEnd), told as the end of a
    // read is: the devices written (by name), those not written and why, or that there was
    // nothing to write.
    void WriteEnded(const TWriteReport &report);
    static QString WriteReportText(const TWriteReport &report);
    // The notice of a link that could not be opened or failed: the interface's address (the
    // setup text) and the reason the link gave.
    QString LinkFailureText(int32_t errCode) const;
    // The reason part of it: by the link's error code and the system's reason of the last
    // attempt (TRF868ComKernel::OpenFailure).
    static QString LinkFailureReason(int32_t errCode, int32_t openFailure);

    // --- project commands ---
    // name: a file, "new", or empty; ask: show the open dialog; clearName: the project opens
    // unnamed. -1 cancelled at the save query, 0 no file chosen, 1 opened, below -1 the file
    // could not be read (reported; the open project stays).
    int32_t ProjectOpen(const QString &name, bool ask, bool clearName);
    // 6 saved, 7 not saved, 2 cancelled or failed.
    int32_t ProjectSaveQuery(bool beforeClean, bool saveAs);
    // 1 saved; 0 or below: failed (reported by the project; the recent files are unchanged).
    int32_t ProjectSaveToFile(const QString &name);
    int32_t New() { return ProjectOpen(QStringLiteral("new"), false, true); }
    int32_t Open();
    // Entry k (1 … 10) of the recent files.
    int32_t OpenRecent(int k);
    int32_t Save() { return ProjectSaveQuery(false, false); }
    int32_t SaveAs() { return ProjectSaveQuery(false, true); }
    // The close query: false when the user cancelled the save question; otherwise the link is
    // closed (sniffer mode off first) and true.
    bool CloseQuery();

    // The project named on the command line (the first argument naming an existing file), or
    // "new"; opened by the refresh tick after about two seconds.
    QString AutoOpenProjectFile;
    // The argument that was meant as the project to open but names no file (empty when none, or
    // when a file was found): told when the empty project opens in its place.
    QString MissingProjectFile;
    void SetAutoOpenFromArgs(const QStringList &args);

    // --- refresh tick, window-free part ---
    struct TTick {
        bool fullRefresh = false;        // every view is to be redrawn
        TZRF8Element *changed = nullptr; // the device whose state was recomputed
        bool refresh() const { return fullRefresh || changed; }
    };
    // Ticks since the last full refresh; 10000 forces one at the next tick.
    int32_t TickCount = 0;
    // ticks: the 100 ms periods since the last tick (a timer that rests between ticks counts
    // all the periods it let pass, so that what counts ticks keeps to its time).
    TTick RefreshTick(int32_t ticks = 1);
    // Something the tick carries on needs it every 100 ms: a project waiting to be opened at
    // the tick, the link opening or closing, the work display, redraw flags not yet looked at.
    // Otherwise the tick only watches the clock (auto-save, the TCP notice's face).
    bool TickHasWork() const;
    // The work display: the device the engine is logged in to, held for five ticks after it.
    int32_t WorkHold = 0;
    QString WorkText;
    bool WorkActive = false;

    // The TCP-active notice of the work panel: while the link runs over TCP to a transceiver
    // and no device is being worked with, the panel tells which transceiver is held (its Modbus
    // application waits meanwhile). Its face turns to the info colour after about a minute and
    // to yellow after about ten.
    enum class TNoticeFace { Normal, Info, Warning };
    struct TTcpNotice {
        bool Visible = false;
        QString Caption;
        // Lines separated by "\n"; also the text of the message its button shows.
        QString Hint;
        // Ticks during which it has been shown.
        int32_t Ticks = 0;
        TNoticeFace Face = TNoticeFace::Normal;
        // What the texts were made from: they are made again only when it changes (the
        // device's name is looked up among all the project's devices).
        struct TKey {
            int32_t id = -1;
            uint32_t viewChanges = 0;
            const void *project = nullptr;
            const void *language = nullptr;
            QString setup;
            bool operator==(const TKey &) const = default;
        } Made;
    };
    TTcpNotice TcpNotice;

    // The load and save progress panel (the project file's progress callback).
    TFileProgress FileProgress;

    QString TitleText() const;
    QString StatusText() const;

    // A device copy's reports, bound as the program binds them: a new virtual device joins the
    // main project (the trees take it at the next tick), a change marks the project changed.
    void BindDeviceCopy(TZRF8DeviceCopy &copy);

    // The controller's notices for the windows (the project's own are TProjectSignals').
    TAppSignals &Signals() { return *signals_; }

private:
    void Notice(const QString &text);
    // A write of the devices' memories does not carry the DALI bus: gears whose groups or
    // address were changed in a DALI window and kept with OK wait there for its write run. The
    // installer is told which devices and how they are written.
    void TellPendingDaliChanges();
    void Later(std::function<void()> action);
    void ReadAllReportShow(const TReadAllReport &report);
    void Busy(bool busy);
    void ReplaceProject(TZRF8ProjectFile *project);
    void RecentFilesUpdate(const QString &name);
    bool ConfirmAll(const char *textPath, TPromptAnswer defaultAnswer);
    void TcpNoticeTick(int32_t ticks);

    TAppKernels &k_;
    QString iniPath_;
    std::unique_ptr<TAppSignals> signals_;
    bool connected_ = false;
    // A read all's end has told the link as lost: its failure notice is not shown again.
    bool linkLossTold_ = false;
    // Why the settings file was last not written.
    QString settingsError_;
    // The view change count when the redraw flags were last found or left all clear.
    uint32_t flagsClearAt_ = ~0u;
    // The devices told of since then (the journal of view changes).
    ViewChange::TToldReader redrawSeen_;
    TZRF8Element *FirstRedrawRequested();
    void FlagsFoundClear();
};

// The help documents: every "*.pdf" file of the folders (in this order), sorted without regard
// to case, with the first whose path holds "manual_" + the language code moved to the front, or
// else the first holding "manual_EN".
// A device's base and service memories that were read go back to be read again; true when any did.
bool RereadServiceMemories(TZRF8Element &element);

QStringList HelpFilesFind(const QStringList &folders, const QString &languageCode);
