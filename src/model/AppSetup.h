// Process-wide records that many parts of the program read: the application settings with
// their feature tests, the debug counters, the communication log's message filter, the
// device-specific commands of the device pop-up menu and the tree multi-selection item.
// The service password and the code words that switch developer modes are settings too:
// they are read from the settings file, never compared with texts built into the program.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TIniFile;
class TEIOClass;
class TZRF8Object;

// Internet consent values of TAppSetup::AccessToInternet.
constexpr int WEB_ACCESS_NO = 0;
constexpr int WEB_ACCESS_ASK = 1;
constexpr int WEB_ACCESS_YES = 2;

// DbgFcnEn bits.
constexpr uint32_t DBGFCN_DEVELOPER = 0x01;   // developer functions
constexpr uint32_t DBGFCN_ADVANCED = 0x02;    // advanced options of setup windows
constexpr uint32_t DBGFCN_COMM_STATUS = 0x04; // communication status window
constexpr uint32_t DBGFCN_LISTEN_ALL = 0x08;  // listen-all options
constexpr uint32_t DBGFCN_ADD_ID = 0x10;      // manual add-ID buttons
constexpr uint32_t DBGFCN_ID_8000 = 0x20;     // device IDs with bit 0x8000 accepted
constexpr uint32_t DBGFCN_RF_CHART = 0x80;    // RF range chart view
constexpr uint32_t DBGFCN_DALI_BETA = 0x100;  // DALI beta functions

// The application settings record (one global instance, AppSetup).
struct TAppSetup {
    int32_t Language = 0;     // two letters packed, first letter in the high byte
    QString AccessToInternet; // "NO", "YES" or "ASK"; anything else counts as ask
    bool Service = false;
    bool FWView = false;
    bool DbgMode = false;
    bool BetaFcn = false;
    bool VazbyDebug = false;
    uint32_t DbgFcnEn = 0;

    // "NO" -> 0, "YES" -> 2, anything else -> 1 (exact comparison).
    int32_t GetAccessToWeb() const;
    // 0 -> "NO", 2 -> "YES", anything else -> "ASK".
    void SetAccessToWeb(int32_t n);
    // Opens an http, https or mailto link outside the program after the internet-access
    // check: 1 opened, 0 refused by the "NO" setting, -1 no link, a link of another kind,
    // not confirmed, or the desktop could not open it.
    int32_t OpenURL(const QString &url) const;
};

extern TAppSetup AppSetup;

// The link as handed to the desktop when it is an absolute http or https link with a host or
// a mailto link; empty for anything else (other schemes, relative paths, malformed texts).
QString SafeLinkUrl(const QString &url);

// Called when OpenURL needs the user's attention (the main window flashes its taskbar
// button); the window layer installs it.
void SetAttentionRequest(std::function<void()> request);
// Asks for the user's attention through the installed request; nothing without one.
void RequestAttention();

// Reads [AppSetup] AnsiCodePage (default 1250) and makes it the code page in force; a
// number outside 1250-1258 leaves 1250. Returns the code page in force.
int LoadAnsiCodePageSetting(const TIniFile &ini);

// Feature tests over AppSetup.
bool IsDbgFcnEnabled();
bool IsDbgModeEnabled();
bool IsBetaFcnEnabled();
uint16_t VirtualAvailableMask(bool extended);
bool IsVirtualAvailable(uint16_t availability);

// ---------------------------------------------------------------------------------------
// Service password and code words (settings file, section [Service])

// What a text typed into the service prompt stands for.
enum class TServiceCode {
    None,         // any other text
    FWViewOnly,   // firmware view on, debug mode off
    Developer,    // developer functions announced, beta functions, DALI beta
    DaliBeta,     // DALI beta functions
    RfChart,      // RF range chart view
    Partner,      // every switch on and the partner mode
    NoService,    // service off, firmware view on
    ShowFolders,  // shows the program's folders
    ShowPangrams, // shows the pangrams of the language file
};

struct TServiceSecrets {
    QString Password;                                        // compared exactly, letter case counts
    std::vector<std::pair<QString, TServiceCode>> CodeWords; // upper-case texts

    // Reads the password and the code words from the section (keys "Password",
    // "FWViewOnly", "Developer", "DaliBeta", "RfChart", "Partner", "NoService",
    // "ShowFolders", "ShowPangrams"). Keys that are missing or empty switch nothing.
    void LoadFromIni(const TIniFile &ini, const QString &section = QStringLiteral("Service"));
    // True only for a non-empty configured password typed exactly.
    bool IsServicePassword(const QString &typed) const;
    // The code word the typed text stands for (compared upper-cased).
    TServiceCode CodeOf(const QString &typed) const;
};

extern TServiceSecrets ServiceSecrets;

// ---------------------------------------------------------------------------------------
// Debug counters (32, zero at start)

constexpr int DEBUG_COUNTER_COUNT = 32;
void DebugCounterInc(int32_t index);
int32_t DebugCounter(int32_t index);
void DebugCountersReset(uint32_t mask);
QString DebugCountersStr(uint32_t mask);
// The project's auto-save state text shown as counter 17 ("AST="); the project installs it.
void SetAutoSaveDebugText(std::function<QString()> provider);

// ---------------------------------------------------------------------------------------
// Message filter of the communication log (one global instance, ZRF8Filter)

struct TZRF8Filter {
    bool Enabled = true;
    uint8_t CFGI = 0;
    bool CFGI_Enabled = false;
    std::vector<uint8_t> MsgType;
    std::vector<uint8_t> MsgTypeMask;
    bool MsgType_Enabled = false;
    std::vector<int32_t> DevID;
    std::vector<int32_t> DevIDMask;
    bool DevID_Enabled = false;
    bool WhiteBlack_Enabled = false;
    QString WhiteList;
    QString BlackList;
    bool WhiteIniMsg = false;
    bool RefreshFilter = false;
    bool DestATSOHide = false;

    // Enabled on, CFGI 0, every switch off, arrays and lists empty.
    void Clear();
    // Reads the persisted fields from the section (empty: "ViewFilter"). Returns 1.
    int32_t LoadFromInitFile(const TIniFile &ini, const QString &section);
    // Erases the section (empty: "ViewFilter") and writes the persisted fields. Returns 1.
    int32_t SaveToInitFile(TIniFile &ini, const QString &section) const;
};

extern TZRF8Filter ZRF8Filter;

// ---------------------------------------------------------------------------------------
// Device-specific commands of the device pop-up menu (one global instance, ZRF8PopupObjCmd)

struct TZRF8PopupObjCmd {
    static constexpr int MAX_CMDS = 5;
    int32_t CmdCount = 0;
    std::array<QString, MAX_CMDS> CmdTitle;
    std::array<QString, MAX_CMDS> Cmd;

    void Clear();
    // Stores the pair at index CmdCount and returns it; -1 when five commands exist.
    int32_t AddCmd(const QString &title, const QString &command, const TZRF8Object *object = nullptr);
    // (The menu items of the commands follow them through MenuItemUpdate in model/ui/PopupMenuItems.h.)
    // Sends command n to the channel as a single-channel object command. Returns the
    // channel's result, or -1 without a channel, for an invalid n or an empty command.
    int32_t CmdProcess(int32_t n, TZRF8Object *channel) const;
};

extern TZRF8PopupObjCmd ZRF8PopupObjCmd;

// ---------------------------------------------------------------------------------------
// One item of the tree multi-selection

struct TZRF8TreeMultiSelectItem {
    bool Selected = false;
    int32_t SelExtID = 0;
    TEIOClass *SelEIOClass = nullptr;
    bool DuplicateElement = false;
    uint32_t Flags = 0;
    int32_t Status = 0;

    void ReInit(bool aSelected, TEIOClass *aEIO);
};
