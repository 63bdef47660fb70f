// The device popup of the project, left and right trees without its window: the state of every
// item (shown, enabled, checked, caption, picture) as a pure function of the terms evaluated
// when the menu opens, the gathering of those terms from the clicked device, channel or branch,
// and the commands of the items, which hand the work to the device model, the command engine,
// the message layer and the dialogs.
//
// Items that open windows of other areas (a device's settings window, the place editor, the
// priority, listening, DALI and device-preset windows, the RF range page) reach them through
// the popup operations (PopupOperations()), which the code of those windows installs with one
// line each; an item whose operation is not installed for the device's kind shows disabled.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class TAppKernels;
class TDeviceTrees;
class TEIOClass;
class TZRF8Element;
class TZRF8Object;
class TZRF8TreeMultiSelect;
class TZRF8TreeSetup;
struct TTreeNode;

// The items in menu order (submenus before their items).
enum class TPopupItem : int {
    TreePopupState,
    TreePopupSetup,
    TreePopupPlace,
    TreePopupPriority,
    TreePopupGoTo,
    TreePopupIdent,
    TreePopupInfo,
    TreePopupGoToRFRange,
    TreePopupGoToLinkIn,
    TreePopupGoToLinkOut,
    TreePopupDaliMenu,
    TreePopupDaliACConfig,
    TreePopupDaliLampConfig,
    TreePopupObjCmd,
    TreePopupObjCmd0,
    TreePopupObjCmd1,
    TreePopupObjCmd2,
    TreePopupObjCmd3,
    TreePopupObjCmd4,
    TreePopupRemove,
    TreePopupMultiRemove,
    TreePopupCMDIState,
    TreePopupSetPass,
    TreePopupReconnect,
    TreePopupInit,
    TreePopupReadAll,
    TreePopupWriteDirect,
    TreePopupWriteAllDirect,
    TreePopupMultiWriteDirect,
    TreePopupCopy,
    TreePopupCopyRemoveRealID,
    TreePopupCopyAssingRealID,
    TreePopupCopyAssingRealIDBySource,
    TreePopupCopyAllToReal,
    TreePopupCopyRemoveFromVirt,
    TreePopupCopyAllFromVirtual,
    TreePopupDevicePreset,
    TreePopupCopySourceIS,
    TreePopupCopySetAsSource,
    TreePopupCopyReplaceAllLinks,
    TreePopupCopyObjConfig,
    TreePopupCopyDeviceAndObjConfig,
    TreePopupCopyIDtoCbd,
    TreePopupCopyNametoCbd,
    TreePopupRouteMenu,
    TreePopupRouteNew,
    TreePopupRouteString,
    TreePopupRouteEdit,
    TreePopupRouteSet,
    TreePopupRouteClean,
    TreePopupRouteToRange,
    TreePopupResearchID,
    TreePopupPassMenu,
    TreePopupPassCreate,
    TreePopupPassChange,
    TreePopupPassDelete,
    TreePopupPassSet,
    TreePopupRetrMenu,
    TreePopupRetrEnabled,
    TreePopupRetrDisable,
    TreePopupRetrSetup,
    TreePopupATSO,
    TreePServiceEdit,
    DevelopPopup,
    TreePopupBetaSubMenu,
    TreePopupDeviceId,
    Count
};
constexpr int kPopupItemCount = int(TPopupItem::Count);

// The item's name (its object name in the window); its submenu (TreePopupGoTo, …), or Count for
// an item of the menu itself.
const char *PopupItemName(TPopupItem item);
TPopupItem PopupItemParent(TPopupItem item);
// True for the items that hold a submenu.
bool PopupItemIsSubmenu(TPopupItem item);

// ---------------------------------------------------------------------------------------------
// Operations of other areas' windows

enum class TPopupOp : int {
    Nastaveni,            // the device's settings window (Index: page; Online: the port is open); 1 changed
    EditPlace,            // the place editor of Item (channel, else device); 1 changed
    ShowPriorityForm,     // the priority window (Index: channel index or -1; Online: the port is open)
    ShowIdentForm,        // the listening window for Channel (Index: options)
    ShowDaliACConfigForm, // the DALI controller settings (Online: connected)
    ShowDaliCfgForm,      // the DALI lamp settings (Online: connected)
    DevicePreset,         // the device preset window
    RFRangeAdd,           // the RF range page: view it, select Device, press row 4's add button (WithRoute)
    RFRangeRowDevice,     // the device ID of RF range row Index (1-4), 0 for none
    RFRangeRefresh,       // the RF range page redraws its rows
};

struct TPopupOpArgs {
    TZRF8Element *Device = nullptr;
    TZRF8Object *Channel = nullptr;
    TEIOClass *Item = nullptr;
    int32_t Index = -1;
    bool Online = false;
    bool WithRoute = false;
};
using TPopupOperation = std::function<int32_t(const TPopupOpArgs &)>;

class TPopupOperations {
public:
    // Installs (replaces; a null function removes) the operation for the devices of one element
    // class type, or with -1 for every device that has no operation of its own.
    void Install(TPopupOp op, TPopupOperation fn, int32_t elementClassType = -1);
    // The operation for the device (its class's, else the general one); null when none.
    const TPopupOperation *Find(TPopupOp op, const TZRF8Element *device) const;
    bool Has(TPopupOp op, const TZRF8Element *device) const { return Find(op, device) != nullptr; }
    // Runs it; -1 when none is installed.
    int32_t Run(TPopupOp op, const TPopupOpArgs &args) const;
    void Clear() { ops_.clear(); }

private:
    std::map<std::pair<int, int32_t>, TPopupOperation> ops_;
};

// The program's one set of popup operations.
TPopupOperations &PopupOperations();

// ---------------------------------------------------------------------------------------------
// The state of the menu

// What the popup's state depends on, evaluated once when the menu opens.
struct TPopupTerms {
    bool device = false;       // a device was clicked (or the channel's device)
    bool channel = false;      // a channel was clicked
    bool configurable = false; // the device can be configured over the air (IsRCSupports)
    bool reachable = false;    // configurable and a real project device (IsRCAvailable)
    bool connected = false;    // the link is open and its transceiver accepted
    bool portOpen = false;     // the link is open
    bool inProject = false;    // the device is in the project's lists (IsInArray(15))
    bool developer = false;    // developer functions on
    bool dbgMode = false;      // the service's debug mode
    bool betaFcn = false;      // beta functions on
    int32_t sessionState = 0;  // CMDIState
    bool hasRoute = false;
    bool hasPassword = false;
    int32_t viewMode = 1;

    // A branch node: its multi-selection's counters.
    bool branch = false;
    int32_t branchElements = 0;
    int32_t branchToErase = 0;
    int32_t branchToWrite = 0;

    // The device and the channel.
    int32_t deviceId = 0;
    int32_t channelIndex = -1;
    int32_t channelOwnId = 0;   // the channel's own radio ID (0: none)
    int32_t channelTreeId = 0;  // the channel's tree ID (GetObjID)
    bool realDevice = false;    // IsRealDevice
    bool virtualDevice = false; // IsInArray(1)
    bool realInProject = false; // IsInArray(6)
    bool identAble = false;     // the listening window has something to listen to
    int32_t priorityAble = -1;
    bool linkInAble = false;  // a channel with an ID and a type
    bool linkOutAble = false; // OutputLinkAble not negative
    bool daliChannel = false; // a channel of object type 8
    int32_t elementState = 0; // GetElementState bits
    bool retrFeature = false; // repeater feature (capability 0x200)
    QString retrText;         // the repeater's text; empty while it is off
    bool atsoAble = false;
    bool atsoEnabled = false;
    bool diagLogFeature = false;
    QString sessionStateText;
    QString routeText;  // GetRouteString(1)
    QString deviceName; // for the clipboard item
    QString channelName;
    std::array<QString, 5> objCmdTitles;
    int32_t objCmdCount = 0;

    // Virtual devices and the copy source.
    int32_t realId = 0;            // the real ID assigned to a virtual device
    QString realIdName;            // the project device of that ID, empty when none
    bool realIdInProject = false;  // the real ID names a project device
    int32_t assignedVirtualId = 0; // a virtual device assigned to this real one (0: none)
    QString assignedVirtualName;
    int32_t copySource = 0; // TreeCopySourceCheck (0: none)
    QString copySourceText; // its ID text
    QString copySourceName;
    bool copySourceVirtual = false; // the copy source's device part is a virtual ID
    int32_t rfRangeRow = 0;         // the RF range row (1-4) showing the device, 0 for none

    // Which operations of other windows are installed for the device.
    bool opSetup = false, opPlace = false, opPriority = false, opIdent = false, opDaliAC = false, opDaliLamp = false,
         opPreset = false, opRFRange = false;
};

struct TPopupItemState {
    bool Visible = false;
    bool Enabled = true;
    bool Checked = false;
    QString Caption;
    int32_t Image = -1;
    int32_t Tag = 0;
};

class TDevicePopupState {
public:
    // The state of every item for the terms (the captions from the language texts in force).
    static TDevicePopupState Evaluate(const TPopupTerms &t);
    const TPopupItemState &operator[](TPopupItem item) const { return items_[size_t(item)]; }
    TPopupItemState &operator[](TPopupItem item) { return items_[size_t(item)]; }

private:
    std::array<TPopupItemState, kPopupItemCount> items_{};
};

// ---------------------------------------------------------------------------------------------
// The commands

// Password dialog modes of ElementPassDialog.
constexpr bool PASS_ENTER = true, PASS_CHANGE = false;

class TDevicePopup {
public:
    // connected: the connected flag of the main window.
    TDevicePopup(TAppKernels &kernels, TDeviceTrees &trees, std::function<bool()> connected);
    ~TDevicePopup();
    TDevicePopup(const TDevicePopup &) = delete;
    TDevicePopup &operator=(const TDevicePopup &) = delete;

    // The clicked device and channel and the tree of the click.
    TZRF8Element *PopupElement = nullptr;
    TZRF8Object *PopupObject = nullptr;
    TZRF8TreeSetup *PopupTreeSetup = nullptr;
    TTreeNode *PopupNode = nullptr;
    // Shift was held when the command was chosen (a removal then asks nothing).
    bool ShiftDown = false;
    // The last state computed by Open().
    TDevicePopupState State;
    TPopupTerms Terms;

    // The menu opens on a tree node (null: on no node): the popup fields are set, the object
    // commands refilled, a branch's multi-selection built, the terms gathered and the state
    // computed.
    const TDevicePopupState &Open(TZRF8TreeSetup *setup, TTreeNode *node);
    // Gathers the terms for the popup fields (the branch's selection must be built first).
    TPopupTerms GatherTerms();
    // Clears the popup fields and the branch selection (the project was replaced).
    void Clear();

    // Runs the command of an item as the menu does; false when the item has no command or the
    // command did nothing (ended early).
    bool Run(TPopupItem item);
    // The branch commands: TreePopupMultiRemove (counter 4) and TreePopupMultiWriteDirect (6);
    // the number of devices the single command ran for.
    int32_t MultiCmd(TPopupItem item);

    // Operations on one device that the popup's items run.
    // Removes a device from the project (asks first unless silent); the device the engine works
    // with cannot be removed. Clears the reference when the device was removed.
    void ElementRemoveFromProject(TZRF8Element *&device, bool silent);
    // Enters (PASS_ENTER) or changes a device's password through the password dialog; 1 when a
    // new password was taken, else 0.
    int32_t ElementPassDialog(TZRF8Element *device, bool enter, bool resetBadPass);

    // --- the window's part (each optional) ---
    // Switch the main window's view mode (the direction unchanged).
    std::function<void(int mode)> OnViewMode;
    // Select an ID in a tree (-1: the view's input tree).
    std::function<void(int32_t id, int treeIndex)> OnSelectID;
    // Put text on the clipboard.
    std::function<void(const QString &text)> OnClipboard;

private:
    void ChangeSignal(TZRF8Element *device);
    void Redraw(TZRF8Element *device);
    bool RunSingle(TPopupItem item);
    bool RunGoTo(TPopupItem item, TPopupOpArgs &a);
    bool RunSessionItem(TPopupItem item);
    bool RunCopy(TPopupItem item);
    bool RunRoute(TPopupItem item);
    bool RunPass(TPopupItem item);
    bool RunRetr(TPopupItem item);

    TAppKernels &k_;
    TDeviceTrees &trees_;
    std::function<bool()> connected_;
};
