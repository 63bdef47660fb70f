// The device popup without its window.
#include "app/DevicePopup.h"

#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppSetupModel.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementContent.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "model/Route.h"
#include "project/ProjectFile.h"
#include "radio/PacketSecurity.h"
#include "trees/DeviceTrees.h"
#include "trees/TreeMultiSelect.h"
#include "trees/TreeSetup.h"
#include "model/WindowTitle.h"

#include <algorithm>
#include <memory>

namespace {

using P = TPopupItem;

const QString kCaption = QStringLiteral("Fendral");

// Only the low 24 bits count, padded to six digits: 0x1A2B gives "001A2B".
QString Hex6(int32_t id) { return QString::asprintf("%06X", unsigned(id) & 0xFFFFFFu); }

// "%i" and "%n" of a language text replaced, every occurrence, as plain text.
QString Macro(const char *path, const QString &i, const QString &n = QString())
{
    QString t = LngText(QLatin1String(path));
    t.replace(QLatin1String("%i"), i);
    t.replace(QLatin1String("%n"), n);
    return t;
}

// One row of the item table: the name, the submenu the item hangs in (kTop for the first level)
// and whether it opens a submenu itself.
struct TItemInfo {
    const char *name;
    TPopupItem parent;
    bool submenu;
};

// Count lies one past the last item, so it can stand for "no parent" without clashing with a real
// one.
constexpr TPopupItem kTop = TPopupItem::Count;

// Indexed by the number of the TPopupItem value, so the rows must stand in the enum's order. A row
// too many does not compile, but a missing one compiles and leaves a null name at the end. The
// parent column also steers TDevicePopup::Run, which picks the handler by it.
const TItemInfo kItems[kPopupItemCount] = {
    {"TreePopupState", kTop, false},
    {"TreePopupSetup", kTop, false},
    {"TreePopupPlace", kTop, false},
    {"TreePopupPriority", kTop, false},
    {"TreePopupGoTo", kTop, true},
    {"TreePopupIdent", P::TreePopupGoTo, false},
    {"TreePopupInfo", P::TreePopupGoTo, false},
    {"TreePopupGoToRFRange", P::TreePopupGoTo, false},
    {"TreePopupGoToLinkIn", P::TreePopupGoTo, false},
    {"TreePopupGoToLinkOut", P::TreePopupGoTo, false},
    {"TreePopupDaliMenu", kTop, true},
    {"TreePopupDaliACConfig", P::TreePopupDaliMenu, false},
    {"TreePopupDaliLampConfig", P::TreePopupDaliMenu, false},
    {"TreePopupObjCmd", kTop, true},
    {"TreePopupObjCmd0", P::TreePopupObjCmd, false},
    {"TreePopupObjCmd1", P::TreePopupObjCmd, false},
    {"TreePopupObjCmd2", P::TreePopupObjCmd, false},
    {"TreePopupObjCmd3", P::TreePopupObjCmd, false},
    {"TreePopupObjCmd4", P::TreePopupObjCmd, false},
    {"TreePopupRemove", kTop, false},
    {"TreePopupMultiRemove", kTop, false},
    {"TreePopupCMDIState", kTop, false},
    {"TreePopupSetPass", kTop, false},
    {"TreePopupReconnect", kTop, false},
    {"TreePopupInit", kTop, false},
    {"TreePopupReadAll", kTop, false},
    {"TreePopupWriteDirect", kTop, false},
    {"TreePopupWriteAllDirect", kTop, false},
    {"TreePopupMultiWriteDirect", kTop, false},
    {"TreePopupCopy", kTop, true},
    {"TreePopupCopyRemoveRealID", P::TreePopupCopy, false},
    {"TreePopupCopyAssingRealID", P::TreePopupCopy, false},
    {"TreePopupCopyAssingRealIDBySource", P::TreePopupCopy, false},
    {"TreePopupCopyAllToReal", P::TreePopupCopy, false},
    {"TreePopupCopyRemoveFromVirt", P::TreePopupCopy, false},
    {"TreePopupCopyAllFromVirtual", P::TreePopupCopy, false},
    {"TreePopupDevicePreset", P::TreePopupCopy, false},
    {"TreePopupCopySourceIS", P::TreePopupCopy, false},
    {"TreePopupCopySetAsSource", P::TreePopupCopy, false},
    {"TreePopupCopyReplaceAllLinks", P::TreePopupCopy, false},
    {"TreePopupCopyObjConfig", P::TreePopupCopy, false},
    {"TreePopupCopyDeviceAndObjConfig", P::TreePopupCopy, false},
    {"TreePopupCopyIDtoCbd", P::TreePopupCopy, false},
    {"TreePopupCopyNametoCbd", P::TreePopupCopy, false},
    {"TreePopupRouteMenu", kTop, true},
    {"TreePopupRouteNew", P::TreePopupRouteMenu, false},
    {"TreePopupRouteString", P::TreePopupRouteMenu, false},
    {"TreePopupRouteEdit", P::TreePopupRouteMenu, false},
    {"TreePopupRouteSet", P::TreePopupRouteMenu, false},
    {"TreePopupRouteClean", P::TreePopupRouteMenu, false},
    {"TreePopupRouteToRange", P::TreePopupRouteMenu, false},
    {"TreePopupResearchID", P::TreePopupRouteMenu, false},
    {"TreePopupPassMenu", kTop, true},
    {"TreePopupPassCreate", P::TreePopupPassMenu, false},
    {"TreePopupPassChange", P::TreePopupPassMenu, false},
    {"TreePopupPassDelete", P::TreePopupPassMenu, false},
    {"TreePopupPassSet", P::TreePopupPassMenu, false},
    {"TreePopupRetrMenu", kTop, true},
    {"TreePopupRetrEnabled", P::TreePopupRetrMenu, false},
    {"TreePopupRetrDisable", P::TreePopupRetrMenu, false},
    {"TreePopupRetrSetup", P::TreePopupRetrMenu, false},
    {"TreePopupATSO", kTop, false},
    {"TreePServiceEdit", kTop, true},
    {"DevelopPopup", kTop, true},
    {"TreePopupBetaSubMenu", kTop, true},
    {"TreePopupDeviceId", kTop, false},
};

} // namespace

const char *PopupItemName(TPopupItem item)
{
    const int i = int(item);
    return i >= 0 && i < kPopupItemCount ? kItems[i].name : "";
}

TPopupItem PopupItemParent(TPopupItem item)
{
    // A value outside the table counts as a first-level item, which Run then hands to RunSingle,
    // where it ends in the default case.
    const int i = int(item);
    return i >= 0 && i < kPopupItemCount ? kItems[i].parent : kTop;
}

bool PopupItemIsSubmenu(TPopupItem item)
{
    const int i = int(item);
    return i >= 0 && i < kPopupItemCount && kItems[i].submenu;
}

// ---------------------------------------------------------------------------------------------
// Operations

void TPopupOperations::Install(TPopupOp op, TPopupOperation fn, int32_t elementClassType)
{
    // An operation is kept per kind of device; the class type -1 marks the entry for devices
    // without one of their own. Installing again replaces the entry, and an empty function removes
    // it.
    const auto key = std::make_pair(int(op), elementClassType);
    if (fn)
        ops_[key] = std::move(fn);
    else
        ops_.erase(key);
}

const TPopupOperation *TPopupOperations::Find(TPopupOp op, const TZRF8Element *device) const
{
    // The entry of the device's own class wins over the general one under -1; without a device
    // only the general one is looked up. The pointer leads into ops_ and holds only until that
    // entry is removed.
    if (device) {
        auto it = ops_.find(std::make_pair(int(op), device->ElementClassType));
        if (it != ops_.end())
            return &it->second;
    }
    auto it = ops_.find(std::make_pair(int(op), -1));
    return it != ops_.end() ? &it->second : nullptr;
}

int32_t TPopupOperations::Run(TPopupOp op, const TPopupOpArgs &args) const
{
    // An operation nobody installed answers -1. Callers therefore compare with 1 (the dialog
    // changed something) or test for at least 0 (it ran), and both treat a missing operation as
    // not done.
    const TPopupOperation *fn = Find(op, args.Device);
    return fn ? (*fn)(args) : -1;
}

TPopupOperations &PopupOperations()
{
    // One registry for the whole program, built at the first call, so whoever installs an
    // operation first finds it ready.
    static TPopupOperations ops;
    return ops;
}

// ---------------------------------------------------------------------------------------------
// State

namespace {

// Sets only visibility, enabling and caption. The reference returned lets the caller add Checked,
// Image or Tag; where it does not, they keep the defaults of the fresh state.
TPopupItemState &SetItem(TDevicePopupState &s, TPopupItem item, bool visible, bool enabled, const QString &caption)
{
    TPopupItemState &i = s[item];
    i.Visible = visible;
    i.Enabled = enabled;
    i.Caption = caption;
    return i;
}

// "Show ..." and its items; the submenu shows when one of them does.
void EvaluateGoTo(TDevicePopupState &s, const TPopupTerms &t)
{
    // The pattern of these rules: what the device is decides whether an item is visible, while the
    // connection and the installed operations decide whether it is enabled. Losing the connection
    // thus greys the item and leaves it in place.
    SetItem(s, P::TreePopupIdent, t.device && t.identAble, t.connected && t.opIdent,
            LngText("Listening/TreePopupAction"));
    // Info leads to view mode 1 (see RunGoTo), so it is left out while that mode is already shown.
    SetItem(s, P::TreePopupInfo, t.device && t.viewMode != 1, true,
            LngTextDef("PopupMenu/GoToInfo", QStringLiteral("Info")));
    SetItem(s, P::TreePopupGoToRFRange, t.reachable, t.opRFRange,
            LngTextDef("PopupMenu/GoToRFRange", QStringLiteral("RF range")));
    SetItem(s, P::TreePopupGoToLinkIn, t.channel && t.linkInAble, true,
            LngTextDef("PopupMenu/GoToLinkIn", QStringLiteral("Links as input")));
    SetItem(s, P::TreePopupGoToLinkOut, t.device && t.linkOutAble, true,
            LngTextDef("PopupMenu/GoToLinkOut", QStringLiteral("Links as output")));
    // Must come after the items above, since it reads their Visible flags.
    bool anyGoTo = false;
    for (TPopupItem i : {P::TreePopupIdent, P::TreePopupInfo, P::TreePopupGoToRFRange, P::TreePopupGoToLinkIn,
                         P::TreePopupGoToLinkOut})
        anyGoTo = anyGoTo || s[i].Visible;
    SetItem(s, P::TreePopupGoTo, anyGoTo, true, LngTextDef("PopupMenu/GoToMode", QStringLiteral("Show ...")));
}

void EvaluateCopyTools(TDevicePopupState &s, const TPopupTerms &t)
{
    // Separates a device's own node from a channel's: for a channel both t.device and t.channel
    // are set.
    const bool deviceOnly = t.device && !t.channel;
    SetItem(s, P::TreePopupCopy, t.device, true, LngText("PopupMenu/PMCopyTools"));
    SetItem(s, P::TreePopupCopyRemoveRealID, t.device && t.virtualDevice && t.realId > 0, true,
            Macro("PopupMenu/PMVDRemoveRealID", Hex6(t.realId), t.realIdName));
    SetItem(s, P::TreePopupCopyAssingRealID, t.device && t.virtualDevice, true, LngText("PopupMenu/PMVDAssignRealID"));
    // The copy source may be a channel's tree ID, which carries more than the device's number. The
    // low 24 bits name the device, so comparisons between devices use this value and those between
    // channels use t.copySource whole.
    const int32_t sourceDevice = t.copySource & 0xFFFFFF;
    // Offered only for a real source device that is not assigned yet; assigning the same one again
    // would change nothing.
    TPopupItemState &bySource =
        SetItem(s, P::TreePopupCopyAssingRealIDBySource,
                t.device && t.virtualDevice && sourceDevice > 0 && !t.copySourceVirtual && sourceDevice != t.realId,
                true, Macro("PopupMenu/PMVDAssignRealIDbySrc", t.copySourceText));
    // RunCopy takes the ID from this Tag instead of asking the trees again, so the command acts on
    // the source the caption named.
    bySource.Tag = sourceDevice;
    SetItem(s, P::TreePopupCopyAllToReal, t.device && t.virtualDevice && t.realIdInProject, true,
            LngText("PopupMenu/PMVDMoveAllToReal"));
    // The opposite view of the same link: here the popup stands on the real device and the virtual
    // one is the partner found for it.
    const bool assigned = t.device && t.realInProject && t.assignedVirtualId > 0;
    SetItem(s, P::TreePopupCopyRemoveFromVirt, assigned, true,
            Macro("PopupMenu/PMVDRemoveFromVirt", Hex6(t.assignedVirtualId), t.assignedVirtualName));
    SetItem(s, P::TreePopupCopyAllFromVirtual, assigned, true,
            Macro("PopupMenu/PMVDMoveAllFromVirtual", Hex6(t.assignedVirtualId), t.assignedVirtualName));
    SetItem(s, P::TreePopupDevicePreset, t.configurable && deviceOnly && t.developer, t.opPreset,
            LngText("TreePopupDevicePreset"));
    // A line to read, not to choose: it is disabled for good and only names the present source.
    SetItem(s, P::TreePopupCopySourceIS, t.device && t.copySource != 0, false,
            Macro("PopupMenu/PMCopySourceIs", t.copySourceText, t.copySourceName));
    // A channel becomes the source by its tree ID, a device by its plain ID. The item is hidden
    // when there is no valid ID or when it is the source already.
    const int32_t itemId = t.channel ? t.channelTreeId : t.deviceId;
    TPopupItemState &asSource =
        SetItem(s, P::TreePopupCopySetAsSource, t.device && itemId > 0 && itemId != t.copySource, true,
                LngText("PopupMenu/PMCopySetSource"));
    asSource.Tag = itemId;
    const bool devSource = t.developer && t.copySource != 0;
    SetItem(s, P::TreePopupCopyReplaceAllLinks, devSource && deviceOnly && t.deviceId != sourceDevice, true,
            Macro("PopupMenu/PMReplaceAllLinks", t.copySourceText));
    // Compares the whole tree ID, so another channel of the source's own device is still offered,
    // while the device items around it need a different device.
    SetItem(s, P::TreePopupCopyObjConfig, devSource && t.channel && t.channelTreeId != t.copySource, true,
            Macro("PopupMenu/PMCopyChConfig", t.copySourceText));
    SetItem(s, P::TreePopupCopyDeviceAndObjConfig, devSource && deviceOnly && t.deviceId != sourceDevice, true,
            Macro("PopupMenu/PMCopyChAndDeviceConfig", t.copySourceText));
    // A channel with an ID of its own offers that one; without it the device's ID is copied. The
    // caption and the Tag use the same choice, so the clipboard gets the number the menu shows.
    const bool ownId = t.channel && t.channelOwnId > 0;
    TPopupItemState &copyId = SetItem(
        s, P::TreePopupCopyIDtoCbd, t.device, true,
        Macro(ownId ? "PopupMenu/PMCopyTxID" : "PopupMenu/PMCopyDevID", Hex6(ownId ? t.channelOwnId : t.deviceId)));
    copyId.Tag = ownId ? t.channelOwnId : t.deviceId;
    SetItem(s, P::TreePopupCopyNametoCbd, t.device, true,
            Macro("PopupMenu/PMCopyName", QString(), t.channel ? t.channelName : t.deviceName));
}

void EvaluateRoute(TDevicePopupState &s, const TPopupTerms &t)
{
    const bool online = t.reachable && t.connected;
    TPopupItemState &route = SetItem(s, P::TreePopupRouteMenu, t.device && t.configurable, true,
                                     LngTextDef("PopupMenu/RouteMenu", QStringLiteral("Route to device")));
    // The tick and the items below hang on the same term: without a route only "new" is offered,
    // with one the route text, "change" and "delete".
    route.Checked = t.hasRoute;
    SetItem(s, P::TreePopupRouteNew, !t.hasRoute, true,
            LngTextDef("PopupMenu/RouteSet", QStringLiteral("Set the new route")));
    SetItem(s, P::TreePopupRouteString, t.hasRoute, false, t.routeText);
    SetItem(s, P::TreePopupRouteEdit, t.hasRoute, true,
            LngTextDef("PopupMenu/RouteChange", QStringLiteral("Change route")));
    // Needs view mode 9 and the device in one of the rows 1 to 4, the same conditions under which
    // RunRoute can find a row for it.
    SetItem(s, P::TreePopupRouteSet, t.viewMode == 9 && t.rfRangeRow >= 1 && t.rfRangeRow <= 4, true,
            LngTextDef("PopupMenu/RouteByRFRange", QStringLiteral("Set by RF Range")));
    SetItem(s, P::TreePopupRouteClean, t.hasRoute, true,
            LngTextDef("PopupMenu/RouteDelete", QStringLiteral("Delete route")));
    SetItem(s, P::TreePopupRouteToRange, online, t.opRFRange, LngText("PopupMenu/RouteToRFRange"));
    SetItem(s, P::TreePopupResearchID, online, true, LngText("PopupMenu/ResearchID"));
}

void EvaluatePassword(TDevicePopupState &s, const TPopupTerms &t)
{
    // Session state 8 stops creating, changing and deleting, and offers "set" even when a password
    // is stored. With a password in state 8, "change" and "delete" stay visible but disabled and
    // "set" appears with image 9; without one, "create" makes way for "set".
    const int32_t st = t.sessionState;
    TPopupItemState &pass =
        SetItem(s, P::TreePopupPassMenu, t.device && t.configurable, true, LngText("PopupMenu/PassMenu"));
    pass.Checked = t.hasPassword;
    pass.Image = t.hasPassword ? 18 : -1;
    const bool passEnabled = t.portOpen && st != 8;
    SetItem(s, P::TreePopupPassCreate, !t.hasPassword && st != 8, passEnabled, LngText("PopupMenu/PassCreate"));
    SetItem(s, P::TreePopupPassChange, t.hasPassword, passEnabled, LngText("PopupMenu/PassChange"));
    SetItem(s, P::TreePopupPassDelete, t.hasPassword, passEnabled, LngText("PopupMenu/PassDelete"));
    TPopupItemState &passSet =
        SetItem(s, P::TreePopupPassSet, !t.hasPassword || st == 8, true, LngText("PopupMenu/PassSet"));
    passSet.Image = st == 8 ? 9 : -1;
}

void EvaluateRepeater(TDevicePopupState &s, const TPopupTerms &t)
{
    // The text alone tells whether the function is on: empty means off. It also goes into the
    // caption in brackets, and "enable" and "disable" are shown in turn.
    const bool retrOn = !t.retrText.isEmpty();
    QString retrCaption = LngText("PopupMenu/RetrMenu");
    if (retrOn)
        retrCaption += QStringLiteral(" (") + t.retrText + QLatin1Char(')');
    TPopupItemState &retr =
        SetItem(s, P::TreePopupRetrMenu, t.device && t.configurable && t.retrFeature, true, retrCaption);
    retr.Checked = retrOn;
    retr.Image = retrOn ? 38 : -1;
    SetItem(s, P::TreePopupRetrEnabled, !retrOn, true, LngText("PopupMenu/RetrEnabled"));
    SetItem(s, P::TreePopupRetrDisable, retrOn, true, LngText("PopupMenu/RetrDisabled"));
    SetItem(s, P::TreePopupRetrSetup, retrOn, t.opSetup, LngText("PopupMenu/RetrSetup"));
}

// The device's ID (and channel), or the branch's count of devices, shown as the last item.
QString DeviceIdCaption(const TPopupTerms &t)
{
    // Device 0x001234 gives "001234 (dec. 4660)" and its channel 2 "001234 (dec. 4660)/2"; a
    // branch with 12 devices gives "12x". The channel is tested first because its terms have
    // device set as well. With none of the three the caption stays empty.
    QString id;
    if (t.channel)
        id = Hex6(t.deviceId) + QStringLiteral(" (dec. ") + QString::number(t.deviceId) + QStringLiteral(")/") +
             QString::number(t.channelIndex);
    else if (t.device)
        id = Hex6(t.deviceId) + QStringLiteral(" (dec. ") + QString::number(t.deviceId) + QLatin1Char(')');
    else if (t.branch)
        id = QString::number(t.branchElements) + QLatin1Char('x');
    return id;
}

} // namespace

// Turns the gathered terms into the state of the items, using nothing else but the language texts.
// Asking the kernels or trees here would break that split: whatever a rule needs has to be put
// into TPopupTerms by GatherTerms first.
TDevicePopupState TDevicePopupState::Evaluate(const TPopupTerms &t)
{
    TDevicePopupState s;
    const bool deviceOnly = t.device && !t.channel;
    // Reachable speaks of the device, connected of the link. Items that need both are shown by the
    // first and enabled by the two together.
    const bool online = t.reachable && t.connected;
    const int32_t st = t.sessionState;

    SetItem(s, P::TreePopupState, t.reachable, online && t.opSetup, LngText("PopupMenu/State"));
    SetItem(s, P::TreePopupSetup, t.device, t.opSetup, LngText("PopupMenu/Setup"));
    SetItem(s, P::TreePopupPlace, t.device, t.opPlace, LngText("PopupMenu/Place"));
    // One level or none leaves nothing to choose; RunSingle refuses the command by the same limit.
    SetItem(s, P::TreePopupPriority, t.reachable && t.priorityAble > 1, t.opPriority, LngText("PopupMenu/Priority"));

    EvaluateGoTo(s, t);

    const bool dali = t.reachable && t.daliChannel;
    SetItem(s, P::TreePopupDaliMenu, dali, true, LngText("OBJTypes/OBJType08"));
    SetItem(s, P::TreePopupDaliACConfig, dali, t.opDaliAC, LngText("Config/Setting"));
    SetItem(s, P::TreePopupDaliLampConfig, dali, t.opDaliLamp, LngText("Dimm/Config/D2SearchBtn"));

    SetItem(s, P::TreePopupObjCmd, online && t.objCmdCount > 0, true, LngText("PopupMenu/DirectCommand"));
    // Counts on TreePopupObjCmd0 to TreePopupObjCmd4 having consecutive numbers; RunSingle turns
    // the item back into the command's index by the reverse subtraction. With two commands, n = 0
    // and 1 are visible and 2 to 4 are not.
    for (int n = 0; n < 5; ++n)
        SetItem(s, TPopupItem(int(P::TreePopupObjCmd0) + n), n < t.objCmdCount, true, t.objCmdTitles[size_t(n)]);

    SetItem(s, P::TreePopupRemove, deviceOnly, true, LngText("PopupMenu/Remove"));
    // A branch offers removal only when its snapshot counted something to erase. The write item
    // further down follows the same rule but also stays greyed until there is a connection.
    const bool multiRemove = t.branch && t.branchToErase > 0;
    SetItem(s, P::TreePopupMultiRemove, multiRemove, multiRemove, LngText("PopupMenu/Remove"));

    // Outside the states 4 to 8 the state line and the two items after it are hidden. The line
    // itself is only text and cannot be chosen.
    const bool stateItem = t.reachable && st >= 4 && st <= 8;
    SetItem(s, P::TreePopupCMDIState, stateItem, false, t.sessionStateText);
    SetItem(s, P::TreePopupSetPass, stateItem && st == 8, true, LngText("PopupMenu/PassSet"));
    TPopupItemState &reconnect =
        SetItem(s, P::TreePopupReconnect, stateItem, t.connected, LngText("PopupMenu/Reconnect"));
    // The picture follows the session state: 6 gives 11, 7 gives 10, and 4, 5 and 8 share 6.
    // Another state has no picture (-1).
    reconnect.Image = st == 6 ? 11 : st == 7 ? 10 : (st == 4 || st == 5 || st == 8) ? 6 : -1;
    // Offered only in session state 0 and with at least one of the mask's bits set: an element
    // state of 0x41 passes, while 0x18 does not, because 0x18 & 0xC7 is 0.
    SetItem(s, P::TreePopupInit, t.reachable && st == 0 && (t.elementState & 0xC7) != 0, true,
            LngText("PopupMenu/Init"));
    SetItem(s, P::TreePopupReadAll, t.reachable, online, LngText("PopupMenu/Read") + QStringLiteral("     (Ctrl+R)"));
    SetItem(s, P::TreePopupWriteDirect, t.reachable, online,
            LngText("PopupMenu/Write") + QStringLiteral("     (Ctrl+W)"));
    SetItem(s, P::TreePopupWriteAllDirect, t.reachable, online, LngText("PopupMenu/WriteAll"));
    const bool multiWrite = t.branch && t.branchToWrite > 0;
    SetItem(s, P::TreePopupMultiWriteDirect, multiWrite, multiWrite && t.connected, LngText("PopupMenu/Write"));

    EvaluateCopyTools(s, t);
    EvaluateRoute(s, t);
    EvaluatePassword(s, t);
    EvaluateRepeater(s, t);

    TPopupItemState &atso =
        SetItem(s, P::TreePopupATSO, t.configurable && deviceOnly && t.atsoAble, true, QStringLiteral("ATSO Enable"));
    atso.Checked = t.atsoEnabled;

    SetItem(s, P::TreePServiceEdit, t.device && t.dbgMode && t.inProject, true, LngText("PopupMenu/ServiceEdit"));
    SetItem(s, P::DevelopPopup, t.device && t.developer && t.inProject, true, LngText("Develop"));
    // Developers get this submenu even with the beta setting off.
    SetItem(s, P::TreePopupBetaSubMenu, t.device && (t.developer || t.betaFcn) && t.inProject, true,
            QStringLiteral("BETA"));

    // Always visible and never enabled, as a plain label at the end of the menu.
    SetItem(s, P::TreePopupDeviceId, true, false, DeviceIdCaption(t));
    return s;
}

// ---------------------------------------------------------------------------------------------
// Terms

TDevicePopup::TDevicePopup(TAppKernels &kernels, TDeviceTrees &trees, std::function<bool()> connected)
    : k_(kernels), trees_(trees), connected_(std::move(connected))
{
}

TDevicePopup::~TDevicePopup() = default;

void TDevicePopup::Clear()
{
    PopupElement = nullptr;
    PopupObject = nullptr;
    PopupNode = nullptr;
    // The snapshot is reached through the tree's setup, so it has to be released before that
    // pointer is dropped.
    if (PopupTreeSetup)
        PopupTreeSetup->TreeMultiSelect.reset();
    PopupTreeSetup = nullptr;
}

// Brings the popup onto a node. The order counts: device and channel first, then the branch
// snapshot, then the terms that read both, and last the state built from the terms. The reference
// returned is the member State, which the next Open overwrites and which RunCopy reads when a
// command is chosen.
const TDevicePopupState &TDevicePopup::Open(TZRF8TreeSetup *setup, TTreeNode *node)
{
    // A snapshot left in another tree belongs to the previous popup and would otherwise stay
    // there, because only the new tree is analysed below.
    if (PopupTreeSetup && PopupTreeSetup != setup)
        PopupTreeSetup->TreeMultiSelect.reset();
    PopupTreeSetup = setup;
    PopupNode = node;
    PopupElement = nullptr;
    PopupObject = nullptr;
    // Splits the node's data into a device and, for a channel, the channel too. PopupElement
    // staying null is how the rest of the class recognises a branch or an empty place.
    TEIOClass::EIOtoZRF8(node ? node->Data : nullptr, PopupElement, PopupObject);
    // The node is passed on only when it is no device, so a device's popup has no branch contents
    // to count.
    if (setup)
        setup->tmsAnalyse(PopupElement ? nullptr : node);
    Terms = GatherTerms();
    State = TDevicePopupState::Evaluate(Terms);
    return State;
}

// Collects what the rules need into plain values, so that Evaluate works without kernels or trees.
// As a side effect it refills ZRF8PopupObjCmd, from which RunSingle later executes the chosen
// object command.
TPopupTerms TDevicePopup::GatherTerms()
{
    TPopupTerms t;
    TZRF8Element *e = PopupElement;
    TZRF8Object *o = PopupObject;
    const TPopupOperations &ops = PopupOperations();
    // The callback may be unset, which counts as not connected. The open port on the next line is
    // a separate term: the password items go by the port, reading and writing by the connection.
    t.connected = connected_ && connected_();
    t.portOpen = k_.Kom().Opened();
    t.developer = IsDbgFcnEnabled();
    t.dbgMode = AppSetup.DbgMode;
    t.betaFcn = AppSetup.BetaFcn;
    t.viewMode = trees_.ViewMode;
    t.copySource = trees_.TreeCopySourceCheck(true);
    // Zero means that no copy source is chosen; its texts then stay empty.
    if (t.copySource != 0) {
        t.copySourceText = trees_.TreeCopySourceText(true, false, false, false);
        t.copySourceName = trees_.TreeCopySourceText(false, true, false, false);
        t.copySourceVirtual = IsVirtualID(t.copySource & 0xFFFFFF);
    }
    // The object commands are offered anew each time.
    ZRF8PopupObjCmd.Clear();
    // Without a device only the counts of the branch snapshot are filled in. The early return
    // leaves the device terms at their defaults, and nothing below may run with a null device.
    if (!e) {
        const TZRF8TreeMultiSelect *ms = PopupTreeSetup ? PopupTreeSetup->TreeMultiSelect.get() : nullptr;
        t.branch = GetCounter(ms, TreeMultiCounter::Element) > 0;
        t.branchElements = GetCounter(ms, TreeMultiCounter::Element);
        t.branchToErase = GetCounter(ms, TreeMultiCounter::ToErase);
        t.branchToWrite = GetCounter(ms, TreeMultiCounter::ToWrite);
        return t;
    }
    t.device = true;
    t.channel = o != nullptr;
    t.configurable = e->IsRCSupports();
    t.reachable = e->IsRCAvailable();
    t.inProject = e->IsInArray(ElementList::Project);
    t.sessionState = e->CMDIState;
    t.hasRoute = e->RID.HasRoute(0);
    t.hasPassword = !e->Heslo.isEmpty();
    t.deviceId = e->ID;
    t.realDevice = e->IsRealDevice();
    t.virtualDevice = e->IsInArray(ElementList::Virtual);
    t.realInProject = e->IsInArray(ElementList::Real | ElementList::Further);
    if (o) {
        t.channelIndex = o->Index;
        // A channel carries several numbers: Index is its position in the device, its own ID is
        // what the clipboard and the link view use, and the tree ID is what the copy source is
        // compared with.
        t.channelOwnId = o->ID;
        t.channelTreeId = o->GetObjID();
        t.identAble = t.realDevice && e->DejTyp(o, false) != -1;
        t.linkInAble = o->ID > 0 && o->DejTyp(false) >= 0;
        t.channelName = o->Nazev(true);
    } else {
        // For a device's own node it is enough that the channel at index 0 or 1 has a type;
        // RunGoTo then skips the channels without one.
        t.identAble = t.realDevice && e->Objects && (e->DejTypIndex(0, false) != -1 || e->DejTypIndex(1, false) != -1);
    }
    t.priorityAble = e->PriorityAble(o ? o->Index : -1);
    t.linkOutAble = e->OutputLinkAble(o, 0) >= 0;
    t.daliChannel = e->ObjectOfType(8) != nullptr;
    t.elementState = k_.Engine().GetElementState(e, false);
    t.retrFeature = e->IsFWParam(0x200);
    t.retrText = e->RetrConfigGetString();
    t.atsoAble = e->ATSOConfig(0, -1) >= 0;
    // Asked only when the configuration call above did not answer with a negative number, the sign
    // of a device without this setting.
    t.atsoEnabled = t.atsoAble && e->ATSOEnabled();
    t.diagLogFeature = e->IsFWParam(0x20000000, 0x20000000);
    t.sessionStateText = e->GetCMDIStateString(0x1301);
    t.routeText = e->GetRouteString(1);
    t.deviceName = e->Nazev(-1, true);
    e->GetPopupCmdForObj(&ZRF8PopupObjCmd, o);
    // The count later indexes both title arrays, so it is held within their size whatever the
    // device reports.
    t.objCmdCount = std::clamp<int32_t>(ZRF8PopupObjCmd.CmdCount, 0, TZRF8PopupObjCmd::MAX_CMDS);
    for (int n = 0; n < t.objCmdCount; ++n)
        t.objCmdTitles[size_t(n)] = ZRF8PopupObjCmd.CmdTitle[size_t(n)];
    const TZRF8Elements *list = ProjectElements();
    if (t.virtualDevice) {
        t.realId = e->RealID();
        if (t.realId > 0 && list) {
            // Searched through all lists, so the assigned device can be named even when it is not
            // in the project. Whether it is in the project is kept separately, because only then
            // can contents be moved to it.
            if (TZRF8Element *r = list->SearchElementID(t.realId, ElementList::All, false)) {
                t.realIdName = DeviceNameOrKind(*r);
                t.realIdInProject = r->IsInArray(ElementList::Project);
            }
        }
    }
    if (t.realInProject) {
        // Found from the real device's side, by searching for the virtual device assigned to it.
        // Without one the ID stays at its default and the two items for it are hidden.
        if (TZRF8Element *v = e->SearchAssignedVirtualElement()) {
            t.assignedVirtualId = v->ID;
            t.assignedVirtualName = DeviceNameOrKind(*v);
        }
    }
    if (ops.Has(TPopupOp::RFRangeRowDevice, e)) {
        // The operation answers the ID of the device standing in a row. The search ends at the
        // first match, so a device in rows 2 and 3 gives 2; without a match the term keeps its
        // default, which Evaluate takes as "in no row".
        for (int row = 1; row <= 4 && !t.rfRangeRow; ++row) {
            TPopupOpArgs a;
            a.Index = row;
            if (ops.Run(TPopupOp::RFRangeRowDevice, a) == e->ID)
                t.rfRangeRow = row;
        }
    }
    // Settings and state need the kind's own window, which its area installs at start-up.
    t.opSetup = ops.Has(TPopupOp::Nastaveni, e) && HasDeviceSetupWindow(e);
    t.opPlace = ops.Has(TPopupOp::EditPlace, e);
    t.opPriority = ops.Has(TPopupOp::ShowPriorityForm, e);
    t.opIdent = ops.Has(TPopupOp::ShowIdentForm, e);
    t.opDaliAC = ops.Has(TPopupOp::ShowDaliACConfigForm, e);
    t.opDaliLamp = ops.Has(TPopupOp::ShowDaliCfgForm, e);
    t.opPreset = ops.Has(TPopupOp::DevicePreset, e);
    t.opRFRange = ops.Has(TPopupOp::RFRangeAdd, e);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TDevicePopup::ChangeSignal(TZRF8Element *device) { TZRF8ProjectFile::SendMessageDataChange(device); }

// Used by the commands that change the state of the session with the device; changes of the
// project's contents are told through ChangeSignal.
void TDevicePopup::Redraw(TZRF8Element *device) { k_.RFKernelChange(1, device); }

// Executes one chosen item for the node of the last Open; true means that the command was carried
// out. The item's visibility and enabling are not consulted here, which is why the handlers test
// their own preconditions again. A new command needs the same, since a caller may come by another
// way than the menu.
bool TDevicePopup::Run(TPopupItem item)
{
    // Taken out first: both items have no parent, so the switch would send them to RunSingle,
    // which does not know them and acts on a single device only.
    if (item == P::TreePopupMultiRemove || item == P::TreePopupMultiWriteDirect)
        return MultiCmd(item) > 0;
    // The parent from the item table selects the handler. The items of the submenus for showing,
    // DALI and object commands have no case here and reach RunSingle through the default.
    switch (PopupItemParent(item)) {
    case P::TreePopupCopy:
        return RunCopy(item);
    case P::TreePopupRouteMenu:
        return RunRoute(item);
    case P::TreePopupPassMenu:
        return RunPass(item);
    case P::TreePopupRetrMenu:
        return RunRetr(item);
    default:
        return RunSingle(item);
    }
}

bool TDevicePopup::RunSingle(TPopupItem item)
{
    TZRF8Element *e = PopupElement;
    TZRF8Object *o = PopupObject;
    if (!e)
        return false;
    const TPopupOperations &ops = PopupOperations();
    const bool portOpen = k_.Kom().Opened();
    TPopupOpArgs a;
    a.Device = e;
    a.Channel = o;
    // The channel when there is one, else the device. The cast gives both branches the common base
    // type, without which the conditional expression has no type.
    a.Item = o ? static_cast<TEIOClass *>(o) : e;
    switch (item) {
    case P::TreePopupState:
    case P::TreePopupSetup: {
        a.Online = portOpen;
        // One operation serves both windows and tells them apart by the index. Channel 2 gives 102
        // for the state and 2 for the settings; the device itself gives 199 and -1.
        a.Index = item == P::TreePopupState ? (o ? o->Index + 100 : 199) : (o ? o->Index : -1);
        // OK over settings as they were changes nothing the project keeps.
        const TElementContentWatch content(*e);
        // Run has to stand on the left: it shows the dialog, and the watch created before it is
        // asked only afterwards, and only when the dialog answered 1.
        if (ops.Run(TPopupOp::Nastaveni, a) == 1 && content.Changed())
            ChangeSignal(e);
        return true;
    }
    case P::TreePopupPlace:
        if (ops.Run(TPopupOp::EditPlace, a) == 1)
            ChangeSignal(e);
        return true;
    case P::TreePopupPriority:
        a.Index = o ? o->Index : -1;
        // The same limit as in Evaluate, asked of the device again because its answer depends on
        // the channel index just set.
        if (e->PriorityAble(a.Index) <= 1)
            return false;
        a.Online = portOpen;
        // A level set changes the device; reading the levels changes nothing the project keeps.
        if (ops.Run(TPopupOp::ShowPriorityForm, a) == 1)
            ChangeSignal(e);
        return true;
    case P::TreePopupIdent:
    case P::TreePopupInfo:
    case P::TreePopupGoToRFRange:
    case P::TreePopupGoToLinkIn:
    case P::TreePopupGoToLinkOut:
        return RunGoTo(item, a);
    case P::TreePopupDaliACConfig:
        a.Online = connected_ && connected_();
        ops.Run(TPopupOp::ShowDaliACConfigForm, a);
        return true;
    case P::TreePopupDaliLampConfig:
        a.Online = connected_ && connected_();
        ops.Run(TPopupOp::ShowDaliCfgForm, a);
        return true;
    case P::TreePopupObjCmd0:
    case P::TreePopupObjCmd1:
    case P::TreePopupObjCmd2:
    case P::TreePopupObjCmd3:
    case P::TreePopupObjCmd4:
        if (!o)
            return false;
        // The item's distance from TreePopupObjCmd0 is the index of the command in the list filled
        // by GatherTerms. A negative answer counts as not carried out.
        return ZRF8PopupObjCmd.CmdProcess(int(item) - int(P::TreePopupObjCmd0), o) >= 0;
    case P::TreePopupRemove: {
        if (e == k_.Engine().GetLastPrvek()) {
            Prompt().Ask(TPromptKind::Warning, kCaption, LngTextDef("Messages/NoCoupl", QStringLiteral("Nelze!")),
                         TPromptAnswer::Ok);
            return false;
        }
        // A copy, because the call takes a reference and sets it to null only when the device has
        // been removed. If it is still set afterwards, the removal was refused or declined and the
        // popup keeps its device. ShiftDown skips the question.
        TZRF8Element *device = e;
        ElementRemoveFromProject(device, ShiftDown);
        if (device)
            return false;
        PopupElement = nullptr;
        PopupObject = nullptr;
        return true;
    }
    case P::TreePopupSetPass:
        ElementPassDialog(e, PASS_ENTER, portOpen);
        ChangeSignal(e);
        return true;
    case P::TreePopupReconnect:
    case P::TreePopupInit:
    case P::TreePopupReadAll:
    case P::TreePopupWriteDirect:
    case P::TreePopupWriteAllDirect:
        return RunSessionItem(item);
    case P::TreePopupATSO:
        // A setting of the device as a whole, so a channel's popup refuses it, in line with the
        // item's visibility.
        if (o)
            return false;
        e->ATSOConfig(4, -1);
        // A setup byte changed: the project holds an edit not yet saved.
        e->ZmenaZobrazeni = true;
        ChangeSignal(e);
        return true;
    default:
        return false;
    }
}

// The items that show the device or channel elsewhere (listening, info, RF range, links).
bool TDevicePopup::RunGoTo(TPopupItem item, TPopupOpArgs &a)
{
    // The arguments come ready from RunSingle, which has already ruled out a null device. The
    // channel may be null.
    TZRF8Element *e = a.Device;
    TZRF8Object *o = a.Channel;
    const TPopupOperations &ops = PopupOperations();
    switch (item) {
    case P::TreePopupIdent:
        if (!e->IsRealDevice())
            return false;
        a.Index = 8;
        if (o) {
            ops.Run(TPopupOp::ShowIdentForm, a);
        } else {
            // On the device's own node the form is run once for each channel that has a type. Only
            // a.Channel moves along the chain; a.Item goes on naming the device.
            for (TZRF8Object *c = e->Objects; c; c = c->Dalsi) {
                if (e->DejTyp(c, false) == -1)
                    continue;
                a.Channel = c;
                ops.Run(TPopupOp::ShowIdentForm, a);
            }
        }
        return true;
    case P::TreePopupInfo: {
        const int32_t treeId = TEIOClass::GetZRF8TreeID(a.Item);
        if (treeId <= 0)
            return false;
        // The view is switched before the selection, so that the ID is looked up in the view the
        // user will see. Both callbacks are optional, and without them the command still counts as
        // done.
        if (OnViewMode)
            OnViewMode(1);
        if (OnSelectID)
            OnSelectID(treeId, -1);
        return true;
    }
    case P::TreePopupGoToRFRange:
        if (!e->IsRCSupports() || TEIOClass::GetZRF8TreeID(a.Item) <= 0)
            return false;
        ops.Run(TPopupOp::RFRangeAdd, a);
        return true;
    case P::TreePopupGoToLinkIn:
        if (!o || o->ID <= 0)
            return false;
        if (OnViewMode)
            OnViewMode(2);
        // Selects by the channel's own ID, whereas the output links below select by the tree ID of
        // the device or channel. The test above therefore demands an ID greater than 0.
        if (OnSelectID)
            OnSelectID(o->ID, -1);
        return true;
    case P::TreePopupGoToLinkOut:
        // A device without a transmitter table has no links to show.
        if (!e->TxMemAble())
            return false;
        if (OnViewMode)
            OnViewMode(2);
        if (OnSelectID)
            OnSelectID(TEIOClass::GetZRF8TreeID(a.Item), 2);
        return true;
    default:
        return false;
    }
}

// The items that ask the session for work on the device: reconnect, init, read, write.
bool TDevicePopup::RunSessionItem(TPopupItem item)
{
    // Not tested for null here: RunSingle, through which the items arrive, has already refused a
    // popup without a device.
    TZRF8Element *e = PopupElement;
    TZRF8Object *o = PopupObject;
    switch (item) {
    case P::TreePopupReconnect:
        // The request goes to the engine before the state is cleared. Only the four states named
        // next are set back to stCMDIOff; a session in another state keeps it.
        k_.Engine().SetElementState(e, ElementRq::Reconnect, false);
        if (e->CMDIState == stCMDILost || e->CMDIState == stCMDIDeviceLock || e->CMDIState == stCMDIActiveMenu ||
            e->CMDIState == stCMDIBadPass)
            e->CMDIState = stCMDIOff;
        // The engine takes up what waits for writing in it: told at its end.
        k_.WriteFollowWaiting(e);
        Redraw(e);
        return true;
    case P::TreePopupInit:
        if (!e->IsRCAvailable())
            return false;
        // Offline only (while "write all" cannot be chosen): every memory holding data is marked
        // changed, to be written at the next write.
        if (!(connected_ && connected_()))
            k_.Engine().SetElementState(e, ElementRq::Init, true);
        e->CMDIState = stCMDIOff;
        Redraw(e);
        return true;
    case P::TreePopupReadAll:
        if (!e->IsRCAvailable())
            return false;
        if (o) {
            // States beyond ReadRequested are pulled back to it, so the chosen channel is read
            // again even if its memory had been dealt with. A state at or below it is left as it
            // is.
            if (o->MemConfigState > MemState::ReadRequested)
                o->MemConfigState = MemState::ReadRequested;
            if (o->MemStateState > MemState::ReadRequested)
                o->MemStateState = MemState::ReadRequested;
        }
        // Requested for the device whether or not a channel was chosen; the channel's part is only
        // the two states lowered above.
        k_.Engine().SetElementState(e, ElementRq::Read, true);
        Redraw(e);
        return true;
    case P::TreePopupWriteDirect:
    case P::TreePopupWriteAllDirect:
        if (!e->IsRCAvailable())
            return false;
        // Followed to its end and told as the main window's write is.
        k_.WriteDevice(e, item == P::TreePopupWriteAllDirect);
        Redraw(e);
        return true;
    default:
        return false;
    }
}

bool TDevicePopup::RunCopy(TPopupItem item)
{
    TZRF8Element *e = PopupElement;
    TZRF8Object *o = PopupObject;
    if (!e)
        return false;
    TZRF8Elements *list = ProjectElements();
    // The Tags come from the last Open, so they must belong to the device the popup still holds.
    // Being a reference, it also shows a later change of State.
    const TPopupItemState &st = State[item];
    // Asked of the device now instead of taken from Terms, which describe the moment the popup was
    // opened.
    const bool isVirtual = e->IsInArray(ElementList::Virtual);
    auto notSupported = [] {
        Prompt().Ask(TPromptKind::Information, kCaption, QStringLiteral("!Not supported!"), TPromptAnswer::Ok);
        // True here means that the item was dealt with, although nothing but the message happens.
        return true;
    };
    switch (item) {
    case P::TreePopupCopyRemoveRealID:
        if (!isVirtual)
            return false;
        // An ID of 0 removes the link to the real device. As after the other edits here, the
        // device is marked as changed before the project is told.
        e->RealIDSet(0);
        e->ZmenaZobrazeni = true;
        ChangeSignal(e);
        return true;
    case P::TreePopupCopyAssingRealID: {
        if (!isVirtual)
            return false;
        // The field opens with the present assignment in the same six-digit form in which a new
        // one is expected.
        QString text = Hex6(e->RealID());
        const QString caption = e->GetFormCaption(nullptr, QStringLiteral("PopupMenu/PMVDAssignRealID"), true, true,
                                                  true, QStringLiteral(" - "));
        if (!Dialogs().InputQuery(caption, LngText("PopupMenu/PMVDAssignRealIDQuery"), text))
            return false;
        // A text that is not hexadecimal gives 0, which clears the assignment.
        bool ok = false;
        const int32_t id = int32_t(text.trimmed().toUInt(&ok, 16));
        // Cut to 24 bits: "1A2B" assigns 0x001A2B, and "11A2B3C" loses its leading digit and
        // assigns 0x1A2B3C.
        e->RealIDSet(ok ? id & 0xFFFFFF : 0);
        e->ZmenaZobrazeni = true;
        ChangeSignal(e);
        return true;
    }
    case P::TreePopupCopyAssingRealIDBySource:
        if (!isVirtual || st.Tag <= 0)
            return false;
        e->RealIDSet(st.Tag);
        e->ZmenaZobrazeni = true;
        ChangeSignal(e);
        return true;
    case P::TreePopupCopyAllToReal: {
        if (!isVirtual || !list)
            return false;
        TZRF8Element *real = e->SearchAssignedRealElement();
        // The device found must carry exactly the assigned ID; otherwise the contents would go to
        // a device the user did not assign.
        if (!real || real->ID != e->RealID())
            return false;
        list->ReplaceElement(e, real, true);
        // The virtual device is retired: the popup lets go of it.
        PopupElement = nullptr;
        PopupObject = nullptr;
        // Told for the real device, since the virtual one has been replaced and must not be used
        // any more.
        ChangeSignal(real);
        return true;
    }
    case P::TreePopupCopyRemoveFromVirt:
    case P::TreePopupCopyAllFromVirtual: {
        TZRF8Element *v = e->SearchAssignedVirtualElement();
        // Both directions have to agree: the partner found must itself point back to this device.
        if (!v || v->RealID() != e->ID)
            return false;
        if (item == P::TreePopupCopyRemoveFromVirt) {
            v->RealIDSet(0);
            v->ZmenaZobrazeni = true;
            // Both ends are marked: the virtual device lost its assignment, and the real one no
            // longer has a partner.
            e->ZmenaZobrazeni = true;
        } else if (list) {
            // The contents go from the virtual device to this one. Unlike the move to the real
            // device above, the popup's own device is the one that stays, so its pointers are
            // kept.
            list->ReplaceElement(v, e, true);
        }
        ChangeSignal(e);
        return true;
    }
    case P::TreePopupDevicePreset: {
        TPopupOpArgs a;
        a.Device = e;
        return PopupOperations().Run(TPopupOp::DevicePreset, a) >= 0;
    }
    case P::TreePopupCopySetAsSource:
        if (st.Tag <= 0)
            return false;
        // The Tag holds a channel's tree ID or a device's ID, as Evaluate chose it; the trees
        // store whichever it is as the new source.
        trees_.TreeCopySourceSet(st.Tag, nullptr);
        return true;
    case P::TreePopupCopyReplaceAllLinks:
    case P::TreePopupCopyObjConfig:
    case P::TreePopupCopyDeviceAndObjConfig:
        return notSupported();
    case P::TreePopupCopyIDtoCbd:
        // With no clipboard callback set the text goes nowhere and the answer is still true. The
        // Tag holds the number shown in the caption.
        if (OnClipboard)
            OnClipboard(Hex6(st.Tag));
        return true;
    case P::TreePopupCopyNametoCbd:
        if (OnClipboard)
            OnClipboard(o ? o->Nazev(true) : e->Nazev(-1, true));
        return true;
    default:
        return false;
    }
}

// The cases that leave the switch with break have altered the stored route and share the marking
// and notice at the end. Those that return by themselves either failed or did something that
// leaves the route alone, so they must not fall through to it.
bool TDevicePopup::RunRoute(TPopupItem item)
{
    TZRF8Element *e = PopupElement;
    if (!e)
        return false;
    const TPopupOperations &ops = PopupOperations();
    switch (item) {
    case P::TreePopupRouteNew:
    case P::TreePopupRouteEdit: {
        // The field opens with form 0 of the route text, which SetRouteByString reads back; the
        // menu line shows form 1. For a new route the same steps apply.
        QString text = e->GetRouteString(0);
        const QString caption =
            LngText("PopupMenu/RouteChangeTitle") + QStringLiteral(" [") + Hex6(e->ID) + QLatin1Char(']');
        if (!Dialogs().InputQuery(caption, LngText("PopupMenu/RouteChangeQuery"), text))
            return false;
        e->RID.SetRouteByString(text);
        break;
    }
    case P::TreePopupRouteClean:
        e->RID.Clear();
        break;
    case P::TreePopupRouteSet: {
        if (trees_.ViewMode != 9)
            return false;
        // The route runs through the devices of the rows above the device's own row.
        int32_t rows[5] = {};
        int found = 0;
        for (int row = 1; row <= 4; ++row) {
            TPopupOpArgs a;
            a.Index = row;
            rows[row] = ops.Run(TPopupOp::RFRangeRowDevice, a);
            // Keeps the first row holding the device, while the loop still reads the remaining
            // ones. The array has five places so that the row number is the index; place 0 stays
            // unused.
            if (!found && rows[row] == e->ID)
                found = row;
        }
        if (!found)
            return false;
        QStringList ids;
        // With the device in row 3, 0x000011 in row 1 and nothing in row 2, the route becomes
        // "000011". With the device in row 1 the list stays empty.
        for (int row = 1; row < found; ++row)
            if (rows[row] > 0)
                ids << Hex6(rows[row]);
        // Cleared beforehand, so that an empty list leaves the device without a route instead of
        // with its old one.
        e->RID.Clear();
        if (!ids.isEmpty())
            e->RID.SetRouteByString(ids.join(QLatin1Char(' ')));
        ops.Run(TPopupOp::RFRangeRefresh, TPopupOpArgs());
        break;
    }
    case P::TreePopupRouteToRange: {
        TPopupOpArgs a;
        a.Device = e;
        a.Item = e;
        a.WithRoute = true;
        // Adds the device together with its route. Nothing of the project changes, hence the
        // direct return; -1 from a missing operation gives false.
        return ops.Run(TPopupOp::RFRangeAdd, a) >= 0;
    }
    case P::TreePopupResearchID:
        if (!e->IsRCAvailable())
            return false;
        return k_.Sniffer().SearchStartByElement(e) >= 0;
    default:
        return false;
    }
    // The route is part of the project.
    e->ZmenaZobrazeni = true;
    ChangeSignal(e);
    return true;
}

bool TDevicePopup::RunPass(TPopupItem item)
{
    TZRF8Element *e = PopupElement;
    if (!e)
        return false;
    switch (item) {
    case P::TreePopupPassCreate:
    case P::TreePopupPassChange:
        if (!e->IsRCAvailable())
            return false;
        // Creating and changing are the same step, the present password being simply empty in the
        // first case. The answer is 1 only when a different password was confirmed.
        return ElementPassDialog(e, PASS_CHANGE, true) == 1;
    case P::TreePopupPassDelete:
        if (!e->IsRCAvailable())
            return false;
        // Deleting is a change to an empty password. The engine gets the old one along with it, so
        // Heslo must not be emptied beforehand.
        k_.Engine().ChangePass(e, e->Heslo, QString());
        e->ZmenaZobrazeni = true;
        // States from stCMDILost upwards are set back, so that the session can start afresh; a
        // lower one is left to run on.
        if (e->CMDIState >= stCMDILost) {
            e->CMDIState = stCMDIOff;
            Redraw(e);
        }
        return true;
    case P::TreePopupPassSet:
        // Stores the password in the project only, with nothing sent to the device, so it is
        // allowed for devices that cannot be reached. The open port decides whether a session
        // refused for its password is released.
        ElementPassDialog(e, PASS_ENTER, k_.Kom().Opened());
        ChangeSignal(e);
        return true;
    default:
        return false;
    }
}

bool TDevicePopup::RunRetr(TPopupItem item)
{
    TZRF8Element *e = PopupElement;
    if (!e)
        return false;
    switch (item) {
    case P::TreePopupRetrEnabled:
        // Keeps the low 16 bits of the present configuration and replaces what lies above them:
        // 0x110305 becomes 0x420305.
        e->RetrConfigSet((e->RetrConfigGet(false) & 0xFFFF) | 0x420000);
        break;
    case P::TreePopupRetrDisable:
        e->RetrConfigDisable(false);
        break;
    case P::TreePopupRetrSetup: {
        TPopupOpArgs a;
        a.Device = e;
        a.Item = e;
        a.Index = -1;
        // Opens the device's settings (index -1) as offline, unlike the settings item in
        // RunSingle, which passes on whether the port is open.
        a.Online = false;
        const TElementContentWatch content(*e);
        if (PopupOperations().Run(TPopupOp::Nastaveni, a) == 1 && content.Changed())
            ChangeSignal(e);
        // Leaves before the marking at the end: the watch has already decided whether there was a
        // change to tell.
        return true;
    }
    default:
        return false;
    }
    // A setup byte changed: the project holds an edit not yet saved.
    e->ZmenaZobrazeni = true;
    ChangeSignal(e);
    return true;
}

// Runs the single command for the devices of a branch and returns how many times it succeeded. An
// item that is no branch command, or a tree without anything to process, gives 0.
int32_t TDevicePopup::MultiCmd(TPopupItem item)
{
    const int32_t counter = item == P::TreePopupMultiRemove        ? TreeMultiCounter::ToErase
                            : item == P::TreePopupMultiWriteDirect ? TreeMultiCounter::ToWrite
                                                                   : -1;
    if (counter < 0 || !PopupTreeSetup)
        return 0;
    // The walk owns the snapshot: a removal refreshes the trees, which must not free it meanwhile.
    std::unique_ptr<TZRF8TreeMultiSelect> ms = std::move(PopupTreeSetup->TreeMultiSelect);
    // The snapshot has already been taken out of the tree, so it is released on this return as
    // well, and a second call needs a new Open first.
    if (!IsCounter(ms.get(), TreeMultiCounter::Element) || !IsCounter(ms.get(), counter))
        return 0;
    const TPopupItem single = counter == TreeMultiCounter::ToErase ? P::TreePopupRemove : P::TreePopupWriteDirect;
    int32_t n = 0;
    for (int32_t i = 0; i < ms->Count; ++i) {
        // A place that does not belong to the chosen counter gives null and is skipped, so the
        // loop runs over more places than it processes.
        TZRF8Object *c = ms->GetProcessZrf8Object(i, counter, true);
        if (!c)
            continue;
        // RunSingle works on the popup's own pointers, so they are set anew for each step; a
        // removal has just emptied them.
        PopupObject = c;
        PopupElement = c->Parent;
        // A declined or refused removal is not counted, and the walk goes on with the next device.
        // Unless ShiftDown is set, each removal asks its own question.
        if (RunSingle(single))
            ++n;
    }
    // The last device of the walk may have been freed, and the popup was opened on a branch, which
    // has no device.
    PopupElement = nullptr;
    PopupObject = nullptr;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Device operations

void TDevicePopup::ElementRemoveFromProject(TZRF8Element *&device, bool silent)
{
    if (!device || !device->IsInArray(ElementList::Project))
        return;
    // The device the engine names as its last one is refused even in silent mode, and before the
    // question is asked.
    if (device == k_.Engine().GetLastPrvek()) {
        Prompt().Ask(TPromptKind::Warning, kCaption, LngTextDef("Messages/NoCoupl", QStringLiteral("Nelze!")),
                     TPromptAnswer::Ok);
        return;
    }
    // Only a clear Yes goes on; No is the preset answer, and any other way of closing the question
    // keeps the device.
    if (!silent && Prompt().Ask(TPromptKind::Question, LngText("PopupMenu/RemoveConfCaption"),
                                LngText("PopupMenu/RemoveConfText"), TPromptAnswer::No) != TPromptAnswer::Yes)
        return;
    // Both marks come before the refresh and the clearing: the refresh must already find the
    // device outside the project, and the list clears what is marked invalid.
    device->ArrayIdent = ElementList::Removed;
    device->Platny = false;
    // The trees let go of the device before it is freed; so does the copy source.
    trees_.ViewRefresh();
    // A tree the refresh skipped (locked) drops its nodes unread.
    for (TZRF8TreeSetup *s : trees_.Setups()) {
        // A tree may hold the device's own node or one of a channel, and either would be left
        // pointing at freed memory. The search stops at the first hit.
        bool holds = s->SearchNodeByEIO(device, false) != nullptr;
        for (TZRF8Object *c = device->Objects; c && !holds; c = c->Dalsi)
            holds = s->SearchNodeByEIO(c, false) != nullptr;
        if (holds)
            s->TreeClear();
    }
    if (PopupElement == device) {
        PopupElement = nullptr;
        PopupObject = nullptr;
    }
    // From here on the device must not be touched, whatever pointer it is held by. That is why the
    // notice below goes out with null, and why the caller's pointer is set to null at the end.
    if (TZRF8Elements *list = ProjectElements())
        list->Clear(acInvalid);
    trees_.TreeCopySourceCheck(true);
    ChangeSignal(nullptr);
    device = nullptr;
}

// Returns 1 when a different password was confirmed, else 0. With enter the password is only
// recorded in the project; otherwise the engine is asked to change it in the device. The flag
// resetBadPass allows a session held up by its state to start again.
int32_t TDevicePopup::ElementPassDialog(TZRF8Element *device, bool enter, bool resetBadPass)
{
    if (!device)
        return 0;
    const QString current = device->Heslo;
    // The field shows asterisks in the length of the stored password, so the user sees that there
    // is one but not what it is.
    const QString mask(current.size(), QLatin1Char('*'));
    QString text = mask;
    const QString caption = DeviceWindowTitle(*device, LngText(enter ? QStringLiteral("PopupMenu/PassSetTitle")
                                                                     : QStringLiteral("PopupMenu/PassChangeTitle")));
    if (!PassSetupDialog(caption, QString(), text, enter ? poDeviceSetPassword : poDeviceChangePassword))
        return 0;
    // With "abc" stored, an untouched "***" and a retyped "abc" both change nothing, while an
    // emptied field is a change and goes on. With no password stored the mask is empty too, so an
    // empty field ends here.
    if (text == mask || text == current)
        return 0;
    QString stored;
    // From here on the normalised form is used, both for the project and for the engine, not the
    // text as typed.
    NormalizePassText(text, 1, stored);
    if (enter) {
        device->Heslo = stored;
        device->ZmenaZobrazeni = true;
        // Entering a password releases only a session stopped by a bad one; other states are left
        // alone.
        if (resetBadPass && device->CMDIState == stCMDIBadPass) {
            device->CMDIState = stCMDIOff;
            // The write its password held up goes on now: told at its end.
            k_.WriteFollowWaiting(device);
            Redraw(device);
        }
    } else {
        // Heslo is not written here: the engine gets the old and the new password and carries out
        // the change.
        k_.Engine().ChangePass(device, current, stored);
        device->ZmenaZobrazeni = true;
        // A wider condition than when entering: any state beyond stCMDIConnect is set back,
        // because the session was built on the old password.
        if (resetBadPass && device->CMDIState > stCMDIConnect) {
            device->CMDIState = stCMDIOff;
            Redraw(device);
        }
    }
    return 1;
}
