// The window side of the device model: sender panels by element class and the pop-up menu's
// command items.
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ui/PopupMenuItems.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/SenderDescription.h"
#include "model/SensPanelModel.h"
#include "model/ui/SenderPanels.h"
#include "model/ui/UniSensGrafika.h"

#include <QAction>
#include <QGroupBox>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A panel that tells when it goes.
struct ProbePanel : TSensPanelBase {
    explicit ProbePanel(bool &goneFlag) : gone(goneFlag) {}
    ~ProbePanel() override { gone = true; }
    bool &gone;
};

// A panel as a class adapter builds it: a group box inside the host that goes with the panel.
struct BoxPanel : TSensPanelBase {
    explicit BoxPanel(QWidget *host) : box(new QGroupBox(host)) {}
    ~BoxPanel() override { delete box; }
    QPointer<QGroupBox> box;
};

struct BoxAdapter : TSenderPanelAdapter {
    int32_t GenerujSnimacPanel(TZRF8Element &Sender, QWidget *PPanel, TZRF8Object *ASensObj, TZRF8TxRec *,
                               int32_t) override
    {
        if (!ASensObj || ASensObj->Index < 0)
            return -1;
        SetSensGraphics(Sender, std::make_unique<BoxPanel>(PPanel));
        return 1;
    }
    int32_t UvolniSnimacPanel(TZRF8Element &Sender) override
    {
        FreeSensGraphics(Sender);
        return 1;
    }
};

// Whatever its element's class, the local function (index -1000) is a receiver's own button: the
// base adapter shows it as a one-button sender in place of the element's previous panel, so that
// a link window for it has a button and its actions. Other channels get no panel from the base.
TEST(SenderPanels, BaseAdapterShowsTheLocalFunctionAsOneButton)
{
    TZRF8Element sender(nullptr, 1);
    sender.ObjNum = 1;
    sender.ObjectChain.Append(std::make_unique<TZRF8Object>(&sender, 0));
    TZRF8Object *lfb = sender.AddLFBObject(0, 97, 0x8008FFFF);
    ASSERT_EQ(lfb->Index, -1000);
    ASSERT_EQ(lfb->ID & 0xFFFFFF, 0x040000);
    QWidget host;

    // A channel of the element: its panel stays.
    bool gone = false;
    SetSensGraphics(sender, std::make_unique<ProbePanel>(gone));
    EXPECT_EQ(GenerujSnimacPanel(sender, &host, sender.Objects, nullptr, 0), 1);
    EXPECT_FALSE(gone);
    EXPECT_NE(SensGraphics(sender), nullptr);
    EXPECT_EQ(GenerujSnimacPanel(sender, &host, nullptr, nullptr, 0), 1);
    EXPECT_FALSE(gone);

    // The local-function object: the previous panel goes, and the local function's one button
    // stands in the host, ticked as a new link of it has it, with its actions to offer.
    sender.MemTx.Mem.assign(TXREC_SLOT, 0xFF);
    sender.MemTx.Length = TXREC_SLOT;
    sender.MemTx.DataAllocType = MemAlloc::FreeFF;
    sender.Platny = true;
    sender.UpdateTxRecMem(-2, -1);
    TZRF8TxRec *rec = sender.NewTxRec(TXREC_SLOT, 0x040000);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(TUniSensDesc::TxRecNew(lfb, rec), 0);
    EXPECT_EQ(GenerujSnimacPanel(sender, &host, lfb, rec, 0), 1);
    EXPECT_TRUE(gone);
    auto *panel = dynamic_cast<TUniSensGrafika *>(SensGraphics(sender));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Group()->parentWidget(), &host);
    EXPECT_EQ(panel->Model().SensType(), 2048u);
    EXPECT_TRUE(panel->Model().Ctl(scOn1).Visible);
    EXPECT_TRUE(panel->Model().Ctl(scOn1).Checked);
    EXPECT_FALSE(panel->Model().Ctl(scOn1).Caption.isEmpty());
    EXPECT_FALSE(panel->Model().Ctl(scOff1).Visible);
    EXPECT_NE(panel->Model().SensUniType() & 0xF, 0);

    gone = false;
    SetSensGraphics(sender, std::make_unique<ProbePanel>(gone));
    EXPECT_EQ(UvolniSnimacPanel(sender), 0);
    EXPECT_TRUE(gone);
    EXPECT_EQ(SensGraphics(sender), nullptr);
    EXPECT_EQ(UvolniSnimacPanel(sender), 0);
}

TEST(SenderPanels, TheSendersClassAdapterBuildsAndFreesThePanel)
{
    constexpr int32_t kClass = 77;
    RegisterSenderPanelAdapter(kClass, std::make_unique<BoxAdapter>());
    TZRF8Element sender(nullptr, kClass), other(nullptr, kClass + 1);
    TZRF8Object *channel = sender.ObjectChain.Append(std::make_unique<TZRF8Object>(&sender, 0));
    QWidget host;

    EXPECT_EQ(GenerujSnimacPanel(sender, &host, channel, nullptr, 0), 1);
    auto *panel = dynamic_cast<BoxPanel *>(SensGraphics(sender));
    ASSERT_NE(panel, nullptr);
    QPointer<QGroupBox> box = panel->box;
    EXPECT_EQ(box->parentWidget(), &host);
    // A second build replaces the first panel, whose box leaves the host.
    EXPECT_EQ(GenerujSnimacPanel(sender, &host, channel, nullptr, 0), 1);
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(host.findChildren<QGroupBox *>().size(), 1);
    EXPECT_EQ(UvolniSnimacPanel(sender), 1);
    EXPECT_TRUE(host.findChildren<QGroupBox *>().isEmpty());
    EXPECT_EQ(SensGraphics(sender), nullptr);

    // A channel without a panel, and a class without an adapter of its own.
    EXPECT_EQ(GenerujSnimacPanel(sender, &host, nullptr, nullptr, 0), -1);
    EXPECT_EQ(&SenderPanelAdapter(kClass + 1), &SenderPanelAdapter(kClass + 2));
    EXPECT_EQ(UvolniSnimacPanel(other), 0);

    RegisterSenderPanelAdapter(kClass, nullptr);
    EXPECT_EQ(UvolniSnimacPanel(sender), 0);
}

TEST(SenderPanels, AnElementTakesItsPanelAlong)
{
    bool gone = false, kept = false;
    auto sender = std::make_unique<TZRF8Element>(nullptr, 1);
    TZRF8Element stays(nullptr, 1);
    SetSensGraphics(*sender, std::make_unique<ProbePanel>(gone));
    SetSensGraphics(stays, std::make_unique<ProbePanel>(kept));
    sender.reset();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(kept);
    EXPECT_NE(SensGraphics(stays), nullptr);
    FreeSensGraphics(stays);
    EXPECT_TRUE(kept);
}

TEST(PopupMenuItems, ItemsFollowTheStoredCommands)
{
    TZRF8PopupObjCmd cmds;
    cmds.AddCmd("First", "01");
    cmds.AddCmd("Second", "02");
    QAction item;
    MenuItemUpdate(cmds, &item, 1);
    EXPECT_TRUE(item.isVisible());
    EXPECT_EQ(item.text(), "Second");
    MenuItemUpdate(cmds, &item, 2);
    EXPECT_FALSE(item.isVisible());
    item.setVisible(true);
    MenuItemUpdate(cmds, &item, 5);
    EXPECT_FALSE(item.isVisible());
    item.setVisible(true);
    MenuItemUpdate(cmds, &item, -1);
    EXPECT_FALSE(item.isVisible());
    MenuItemUpdate(cmds, nullptr, 0);
}

} // namespace
