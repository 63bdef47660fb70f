#include "app/ui/PopupWindows.h"

#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/DevicePopup.h"
#include "app/ui/DevFunctions.h"
#include "app/ui/DevicePopupMenu.h"
#include "app/ui/MainForm.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/DiagLogPanel.h"
#include "devconfig/ui/DiagLogForm.h"
#include "devices/actuators/ui/PriorityForm.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dali/ui/DaliACConfigForm.h"
#include "devices/dali/ui/DaliCfgForm.h"
#include "devices/dali/ui/DaliCfgFormOld.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "rfrange/ui/RfRangeTab.h"
#include "trees/DeviceTrees.h"
#include "virtualdev/VirtualDevices.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

constexpr TPopupOp kInstalled[] = {
    TPopupOp::Nastaveni,       TPopupOp::EditPlace,           TPopupOp::ShowIdentForm,  TPopupOp::DevicePreset,
    TPopupOp::RFRangeAdd,      TPopupOp::RFRangeRowDevice,    TPopupOp::RFRangeRefresh, TPopupOp::ShowPriorityForm,
    TPopupOp::ShowDaliCfgForm, TPopupOp::ShowDaliACConfigForm};

// The memory editor's items: memory IDs 0-8, then the selected channel's configuration (-1).
struct TMemItem {
    int tag;
    const char *caption;
};
constexpr TMemItem kMemItems[] = {{MemID::Base, "Base"},       {MemID::Config, "Config"}, {MemID::OBJ, "OBJ"},
                                  {MemID::OBJName, "OBJName"}, {MemID::Scene, "Scene"},   {MemID::LowBat, "LowBat"},
                                  {MemID::Type6, "Type6"},     {MemID::Tx, "Tx"},         {MemID::Servis, "Service"},
                                  {-1, "Channel config"}};

void FillDevelopMenu(TMainForm &form, TAppController &c, QMenu &menu)
{
    TDevicePopup &popup = c.Popup;
    auto add = [&](const char *name, const char *caption, auto fn) {
        QAction *a = menu.addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        QObject::connect(a, &QAction::triggered, &menu, [&popup, fn] {
            if (popup.PopupElement)
                fn(popup.PopupElement, popup.PopupObject);
        });
        return a;
    };
    QWidget *owner = &form;
    QAction *diagLog = add("DevelopDiagLogShowPopup", "Show DIAGLOG",
                           [owner](TZRF8Element *e, TZRF8Object *) { ShowDiagLogForm(e, owner); });
    add("DevelopGetFWParamsPopup", "FW params", [](TZRF8Element *e, TZRF8Object *) { DevelopGetFWParams(e); });
    add("DevelopGetTreeCachePopup", "Tree cache",
        [owner](TZRF8Element *e, TZRF8Object *o) { DevelopGetTreeCache(owner, e, o); });
    add("DevelopGetElementStatusPopup", "Element status",
        [owner](TZRF8Element *e, TZRF8Object *) { DevelopGetElementStatus(owner, e); });
    add("DevelopCreateInitElementPopup", "Create init element",
        [owner](TZRF8Element *e, TZRF8Object *) { DevelopCreateInitElement(owner, e); });
    add("DevelopGetElementServisPopup", "Service memory",
        [owner](TZRF8Element *e, TZRF8Object *) { DevelopGetElementServis(owner, e); });
    add("DevelopReadServisMemPopup", "Read service memory again",
        [](TZRF8Element *e, TZRF8Object *) { DevelopReadServisMem(e); });
    // The diagnostic log only for a device whose firmware keeps one.
    QObject::connect(form.TreePopupMenu(), &QMenu::aboutToShow, diagLog,
                     [diagLog, &popup] { diagLog->setVisible(DiagLogOffered(popup.PopupElement)); });
}

void FillServiceEditMenu(TMainForm &form, TAppController &c, QMenu &menu)
{
    TDevicePopup &popup = c.Popup;
    QWidget *owner = &form;
    std::vector<std::pair<QAction *, int>> items;
    for (const TMemItem &m : kMemItems) {
        QAction *a = menu.addAction(QLatin1String(m.caption));
        a->setObjectName(
            QStringLiteral("TreePServiceEdit%1").arg(m.tag < 0 ? QStringLiteral("Obj") : QString::number(m.tag)));
        a->setProperty("tag", m.tag);
        const int tag = m.tag;
        QObject::connect(a, &QAction::triggered, &menu, [&popup, owner, tag] {
            if (popup.PopupElement)
                DevelopServiceMemEdit(owner, popup.PopupElement, popup.PopupObject, tag);
        });
        items.emplace_back(a, tag);
    }
    // Each item only for a memory that holds data (the channel's item for a clicked channel).
    QObject::connect(form.TreePopupMenu(), &QMenu::aboutToShow, &menu, [&popup, items] {
        TZRF8Element *e = popup.PopupElement;
        for (const auto &[a, tag] : items) {
            bool data = false;
            if (e && tag >= 0) {
                const TZRF8Mem *mem = e->GetMemP(tag);
                data = mem && mem->Usable() > 0;
            } else if (e && tag < 0) {
                data = popup.PopupObject && !popup.PopupObject->MemConfig.empty();
            }
            a->setVisible(data);
        }
    });
}

} // namespace

TDaliCfgLink ProgramDaliCfgLink(TAppController &c)
{
    return TDaliCfgLink([&c] { return c.Connected(); },
                        [&c] {
                            if (!c.Connected())
                                c.ConnectToggle();
                        },
                        [&c](TZRF8Element *e, uint64_t from) { c.Kernels().WriteFollowLeft(e, from); });
}

void InstallPopupWindows(TMainForm &form, TAppController &c)
{
    TPopupOperations &ops = PopupOperations();
    // The device's settings window through its kind (the device window service); devices
    // without a window of their own answer with their memory check.
    ops.Install(TPopupOp::Nastaveni,
                [](const TPopupOpArgs &a) { return OpenDeviceSetup(a.Device, a.Online, a.Index); });
    // The place setup window of the channel or the device.
    ops.Install(TPopupOp::EditPlace, [&c](const TPopupOpArgs &a) { return c.EditPlace(a.Item) == 1 ? 1 : 0; });
    QPointer<TMainForm> w(&form);
    // The channel priority window of any device whose channels take priorities.
    ops.Install(TPopupOp::ShowPriorityForm, [w](const TPopupOpArgs &a) {
        if (!a.Device)
            return -1;
        return ShowPriorityForm(*a.Device, a.Online, a.Index, w.data());
    });
    // The DALI configuration window of a device with a DALI controller; a dimmer of the older
    // definition has its bus set up in the older window.
    ops.Install(TPopupOp::ShowDaliCfgForm, [w, &c](const TPopupOpArgs &a) {
        if (!a.Device)
            return -1;
        if (auto *dimm = dynamic_cast<TZRF8ElementDimm1 *>(a.Device); dimm && dimm->isDimmDefineOlder())
            return ShowDaliCfgFormOld(a.Device, a.Online, w.data());
        return ShowDaliCfgForm(a.Device, a.Online, ProgramDaliCfgLink(c), w.data());
    });
    // The same window from the dimmer setup window's DALI button, over that window.
    SetDaliCfgOpener([&c](TZRF8Element *e, bool online, QWidget *owner) {
        return ShowDaliCfgForm(e, online, ProgramDaliCfgLink(c), owner);
    });
    // The older DALI window, from that window for devices of the older definition.
    SetDaliCfgOldOpener(
        [](TZRF8Element *e, bool online, QWidget *owner) { return ShowDaliCfgFormOld(e, online, owner); });
    // The application-controller configuration window (it opens the DALI window itself).
    ops.Install(TPopupOp::ShowDaliACConfigForm, [w, &c](const TPopupOpArgs &a) {
        if (!a.Device)
            return -1;
        return ShowDaliACConfigForm(a.Device, a.Online, ProgramDaliCfgLink(c), w.data());
    });
    ops.Install(TPopupOp::ShowIdentForm, [w](const TPopupOpArgs &a) {
        if (!w)
            return -1;
        w->ShowIdentForm(a.Channel, uint32_t(a.Index < 0 ? 0 : a.Index));
        return 0;
    });
    ops.Install(TPopupOp::DevicePreset, [](const TPopupOpArgs &a) {
        if (!a.Device)
            return -1;
        TDevicePresetModel model;
        model.Prvek = a.Device;
        return Dialogs().DevicePreset(model) ? 1 : 0;
    });
    // The RF range page: shown, the device selected in the project tree and placed on row 4
    // (with its repeaters on the rows above when the route is asked for).
    ops.Install(TPopupOp::RFRangeAdd, [w](const TPopupOpArgs &a) {
        if (!w || !a.Device)
            return -1;
        w->ViewModeSet(ViewModes::RfRange, 0);
        const int32_t treeId = TEIOClass::GetZRF8TreeID(a.Item ? a.Item : a.Device);
        if (treeId > 0)
            w->LeftTreeSearchAndSelectID(treeId, w->TreeView(0));
        if (a.WithRoute)
            w->RfRangeTab()->PlaceWithRoute(a.Device);
        else
            w->RfRangeTab()->AddButtonClick(4);
        return 0;
    });
    ops.Install(TPopupOp::RFRangeRowDevice, [w](const TPopupOpArgs &a) {
        if (!w || a.Index < 1 || a.Index >= TRfRangeModel::kRows)
            return 0;
        return w->RfRangeTab()->Model().Rows[size_t(a.Index)].DeviceID;
    });
    ops.Install(TPopupOp::RFRangeRefresh, [w](const TPopupOpArgs &) {
        if (!w)
            return -1;
        w->RfRangeTab()->Refresh();
        return 0;
    });

    TDevicePopupMenu *menu = form.TreePopupMenu();
    FillDevelopMenu(form, c, *menu->SubMenu(TPopupItem::DevelopPopup));
    FillServiceEditMenu(form, c, *menu->SubMenu(TPopupItem::TreePServiceEdit));
}

void RemovePopupWindows()
{
    for (TPopupOp op : kInstalled)
        PopupOperations().Install(op, nullptr);
    SetDaliCfgOpener(nullptr);
    SetDaliCfgOldOpener(nullptr);
}
