// The device popup without its window: the state of its items as a function of its terms (a
// table over the situations that change it), the terms gathered from real devices of a project,
// and the commands that work on the model: removal (single and for a branch), the password
// dialog's device modes, the copy source and the virtual device's real ID.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppSetupModel.h"
#include "app/AppStart.h"
#include "app/DevicePopup.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "engine/CommandEngine.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/unit/radio_keys_fixture.h"
#include "trees/TreeMultiSelect.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

using P = TPopupItem;

// The item is shown: it and the submenu it stands in are visible.
bool Shown(const TDevicePopupState &s, TPopupItem item)
{
    // A parent of Count means the item stands in no submenu, which ends the recursion. An item
    // whose own Visible is true still counts as hidden when a submenu above it is hidden, so tests
    // about visibility use this function and not the bare flag.
    const TPopupItem parent = PopupItemParent(item);
    return s[item].Visible && (parent == TPopupItem::Count || Shown(s, parent));
}

// Returns names in a sorted set, so a test can compare the complete menu at once: an item too many
// fails just like a missing one, and the order of the enum plays no part.
std::set<std::string> ShownItems(const TDevicePopupState &s)
{
    std::set<std::string> out;
    for (int i = 0; i < kPopupItemCount; ++i)
        if (Shown(s, TPopupItem(i)))
            out.insert(PopupItemName(TPopupItem(i)));
    return out;
}

// A project device that can be configured over the air, not connected.
TPopupTerms ReachableDevice()
{
    // The starting point of the table below: a case changes only the terms its situation needs.
    // The link terms connected and portOpen are not set here, so a case is offline unless it sets
    // them.
    TPopupTerms t;
    t.device = t.configurable = t.reachable = t.inProject = t.realDevice = t.realInProject = true;
    t.deviceId = 0x201B2C;
    t.deviceName = QStringLiteral("Kitchen");
    return t;
}

// AppSetup and the loaded language are shared by the whole process, so they are set before a test
// and put back after it. Captions are built from the language texts, which is why even a pure
// evaluation of terms needs the language loaded.
class PopupLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()});
        AppSetup = TAppSetup();
    }
    void TearDown() override
    {
        LngSetDocument(nullptr);
        AppSetup = TAppSetup();
    }
};

using DevicePopupState = PopupLanguage;

// Each case starts from ReachableDevice, applies its own changes and evaluates the result. The
// shown set must match exactly, while the enabled list names only the items worth checking; items
// left out of it are not tested for their enabled state. The optional function looks at captions,
// tags, images and check marks.
TEST_F(DevicePopupState, ItemsFollowTheTerms)
{
    // The menu of an offline project device, used as the base of most cases. Reading and writing
    // belong to it although there is no link: they are shown greyed, not hidden.
    const std::set<std::string> device{
        "TreePopupState",          "TreePopupSetup",     "TreePopupPlace",           "TreePopupGoTo",
        "TreePopupGoToRFRange",    "TreePopupRemove",    "TreePopupReadAll",         "TreePopupWriteDirect",
        "TreePopupWriteAllDirect", "TreePopupCopy",      "TreePopupCopySetAsSource", "TreePopupCopyIDtoCbd",
        "TreePopupCopyNametoCbd",  "TreePopupRouteMenu", "TreePopupRouteNew",        "TreePopupPassMenu",
        "TreePopupPassCreate",     "TreePopupPassSet",   "TreePopupDeviceId"};
    // Takes the set by value, so the base set stays untouched for the next case. Additions come
    // before removals, so a name given in both lists ends up removed.
    auto with = [](std::set<std::string> s, std::initializer_list<const char *> add,
                   std::initializer_list<const char *> remove = {}) {
        for (const char *a : add)
            s.insert(a);
        for (const char *r : remove)
            s.erase(r);
        return s;
    };
    // The function terms edits a copy of the base terms or replaces it entirely; more may be null
    // when there is nothing beyond visibility and enabling to check.
    struct Case {
        const char *name;
        std::function<void(TPopupTerms &)> terms;
        std::set<std::string> shown;
        std::vector<std::pair<TPopupItem, bool>> enabled;
        std::function<void(const TDevicePopupState &)> more;
    };
    const Case cases[] = {
        {"offline device",
         [](TPopupTerms &) {},
         device,
         {{P::TreePopupReadAll, false},
          {P::TreePopupWriteDirect, false},
          {P::TreePopupWriteAllDirect, false},
          {P::TreePopupState, false},
          {P::TreePopupSetup, false}, // no settings window installed for its kind
          {P::TreePopupPassCreate, false},
          {P::TreePopupRemove, true}},
         [](const TDevicePopupState &s) {
             // The ID appears in hexadecimal and decimal: 0x201B2C is 2097152 + 6956 = 2104108.
             EXPECT_EQ(s[P::TreePopupDeviceId].Caption, "201B2C (dec. 2104108)");
             EXPECT_EQ(s[P::TreePopupReadAll].Caption, LngText("PopupMenu/Read") + "     (Ctrl+R)");
             // The tag carries the ID the command will work with, so it has to be right at
             // evaluation time. For a plain device it is the device ID; the channel case further
             // down expects another one.
             EXPECT_EQ(s[P::TreePopupCopySetAsSource].Tag, 0x201B2C);
         }},
        {"online device with its settings window",
         [](TPopupTerms &t) {
             // The same items as offline turn from greyed to enabled once the link terms are set,
             // and opSetup does the same for the settings item. Changing the route item to enabled
             // would need a further term, which stays unset here.
             t.connected = t.portOpen = true;
             t.opSetup = true;
         },
         with(device, {"TreePopupRouteToRange", "TreePopupResearchID"}),
         {{P::TreePopupReadAll, true},
          {P::TreePopupWriteDirect, true},
          {P::TreePopupWriteAllDirect, true},
          {P::TreePopupState, true},
          {P::TreePopupSetup, true},
          {P::TreePopupPassCreate, true},
          {P::TreePopupRouteToRange, false}}, // the RF range page is not installed
         nullptr},
        {"offline device with memory work pending offers init",
         [](TPopupTerms &t) { t.elementState = 0x41; },
         with(device, {"TreePopupInit"}),
         {},
         nullptr},
        {"session state 7 (menu active on the device)",
         [](TPopupTerms &t) {
             // The link is up here, so reconnect can be used, while the item showing the session
             // state is only a label and stays disabled.
             t.connected = t.portOpen = true;
             t.sessionState = 7;
             t.sessionStateText = QStringLiteral("menu active");
         },
         with(device, {"TreePopupCMDIState", "TreePopupReconnect", "TreePopupRouteToRange", "TreePopupResearchID"}),
         {{P::TreePopupCMDIState, false}, {P::TreePopupReconnect, true}},
         [](const TDevicePopupState &s) {
             // The image depends on the state: 10 for state 7 here, 6 for state 8 in the next
             // case.
             EXPECT_EQ(s[P::TreePopupReconnect].Image, 10);
             EXPECT_EQ(s[P::TreePopupCMDIState].Caption, "menu active");
         }},
        {"session state 8 (bad password) with a stored password",
         [](TPopupTerms &t) {
             // No link is set, so the items that must talk to the device, reconnect and password
             // change, are greyed. Entering the password stays enabled without a link. The stored
             // password replaces "create" by "change" and "delete".
             t.sessionState = 8;
             t.hasPassword = true;
         },
         with(device,
              {"TreePopupCMDIState", "TreePopupSetPass", "TreePopupReconnect", "TreePopupPassChange",
               "TreePopupPassDelete"},
              {"TreePopupPassCreate"}),
         {{P::TreePopupReconnect, false}, {P::TreePopupPassChange, false}, {P::TreePopupPassSet, true}},
         [](const TDevicePopupState &s) {
             EXPECT_EQ(s[P::TreePopupReconnect].Image, 6);
             EXPECT_EQ(s[P::TreePopupPassSet].Image, 9);
             EXPECT_TRUE(s[P::TreePopupPassMenu].Checked);
             EXPECT_EQ(s[P::TreePopupPassMenu].Image, 18);
         }},
        {"virtual device with a real ID and a copy source",
         [](TPopupTerms &t) {
             // Starts again from empty terms, because the base marks a reachable real device.
             // Without those terms the items for state, reading, writing and going to the device
             // drop out of the expected set.
             t = TPopupTerms();
             t.device = t.configurable = t.inProject = t.virtualDevice = true;
             t.deviceId = 0xC01000;
             t.realId = 0x201B2C;
             t.realIdName = QStringLiteral("Kitchen");
             t.realIdInProject = true;
             // The source 222D3E differs from the assigned real ID 201B2C, so assigning the source
             // as real ID is still offered. Once both are equal that item is hidden, which the
             // test of the virtual device below checks on a real model.
             t.copySource = 0x222D3E;
             t.copySourceText = QStringLiteral("222D3E");
             t.copySourceName = QStringLiteral("Hall");
         },
         {"TreePopupSetup", "TreePopupPlace", "TreePopupRemove", "TreePopupCopy", "TreePopupCopyRemoveRealID",
          "TreePopupCopyAssingRealID", "TreePopupCopyAssingRealIDBySource", "TreePopupCopyAllToReal",
          "TreePopupCopySourceIS", "TreePopupCopySetAsSource", "TreePopupCopyIDtoCbd", "TreePopupCopyNametoCbd",
          "TreePopupRouteMenu", "TreePopupRouteNew", "TreePopupPassMenu", "TreePopupPassCreate", "TreePopupPassSet",
          "TreePopupDeviceId"},
         {{P::TreePopupCopySourceIS, false}},
         [](const TDevicePopupState &s) {
             // The ID and the name must both have been put into the text, and no percent sign may
             // remain, which would show a placeholder left unfilled.
             EXPECT_TRUE(s[P::TreePopupCopyRemoveRealID].Caption.contains("201B2C"));
             EXPECT_TRUE(s[P::TreePopupCopyRemoveRealID].Caption.contains("Kitchen"));
             EXPECT_FALSE(s[P::TreePopupCopyRemoveRealID].Caption.contains("%"));
             // This tag is the source's ID and not that of the clicked device, since the command
             // assigns the source.
             EXPECT_EQ(s[P::TreePopupCopyAssingRealIDBySource].Tag, 0x222D3E);
             EXPECT_TRUE(s[P::TreePopupCopySourceIS].Caption.contains("222D3E"));
             EXPECT_TRUE(s[P::TreePopupCopySourceIS].Caption.contains("Hall"));
         }},
        {"copy source is the clicked device itself",
         [](TPopupTerms &t) { t.copySource = 0x201B2C; },
         with(device, {"TreePopupCopySourceIS"}, {"TreePopupCopySetAsSource"}),
         {},
         nullptr},
        {"branch node with devices to remove and write, offline",
         [](TPopupTerms &t) {
             // The three counts differ on purpose: the caption "3x" can then only come from
             // branchElements, not from the number to erase (7) or to write (4). The write item is
             // visible because the count is above zero, but greyed because there is no link.
             t = TPopupTerms();
             t.branch = true;
             t.branchElements = 3;
             t.branchToErase = 7;
             t.branchToWrite = 4;
         },
         {"TreePopupMultiRemove", "TreePopupMultiWriteDirect", "TreePopupDeviceId"},
         {{P::TreePopupMultiRemove, true}, {P::TreePopupMultiWriteDirect, false}, {P::TreePopupDeviceId, false}},
         [](const TDevicePopupState &s) { EXPECT_EQ(s[P::TreePopupDeviceId].Caption, "3x"); }},
        {"branch node of devices that cannot be written, online",
         [](TPopupTerms &t) {
             // branchToWrite stays 0, so the write item is hidden even though the link is up. The
             // count decides whether it is shown, the link only whether it is enabled.
             t = TPopupTerms();
             t.connected = t.portOpen = true;
             t.branch = true;
             t.branchElements = 2;
             t.branchToErase = 2;
         },
         {"TreePopupMultiRemove", "TreePopupDeviceId"},
         {},
         nullptr},
        {"developer functions on, with a copy source",
         [](TPopupTerms &t) {
             // The copy source is set as well because some developer items copy from it. The
             // preset item is shown but stays greyed.
             t.developer = true;
             t.copySource = 0x222D3E;
         },
         with(device, {"TreePopupCopySourceIS", "TreePopupCopyReplaceAllLinks", "TreePopupCopyDeviceAndObjConfig",
                       "TreePopupDevicePreset", "DevelopPopup", "TreePopupBetaSubMenu"}),
         {{P::TreePopupDevicePreset, false}},
         nullptr},
        {"developer functions on, a channel with its own ID",
         [](TPopupTerms &t) {
             // Three different IDs take part, so a mix-up shows: the device is 201B2C, the
             // channel's own ID is 201B2D, and the tree ID 41201B2C has the device ID in its low
             // 24 bits. Removal is not offered for a channel.
             t.developer = true;
             t.channel = true;
             t.channelIndex = 1;
             t.channelOwnId = 0x201B2D;
             t.channelTreeId = 0x41201B2C;
             t.linkInAble = true;
             t.copySource = 0x222D3E;
         },
         with(device,
              {"TreePopupCopySourceIS", "TreePopupCopyObjConfig", "TreePopupGoToLinkIn", "DevelopPopup",
               "TreePopupBetaSubMenu"},
              {"TreePopupRemove"}),
         {},
         [](const TDevicePopupState &s) {
             // The caption keeps the device ID and adds the channel index, giving "/1" at the end.
             // The clipboard item takes the channel's own ID, and the copy source takes the tree
             // ID, so the chosen channel is not lost.
             EXPECT_EQ(s[P::TreePopupDeviceId].Caption, "201B2C (dec. 2104108)/1");
             EXPECT_EQ(s[P::TreePopupCopyIDtoCbd].Tag, 0x201B2D);
             EXPECT_TRUE(s[P::TreePopupCopyIDtoCbd].Caption.contains("201B2D"));
             EXPECT_EQ(s[P::TreePopupCopySetAsSource].Tag, 0x41201B2C);
         }},
        {"repeater on and ATSO on",
         [](TPopupTerms &t) {
             // The repeater text ends up in brackets after the menu caption, so the state can be
             // read without opening the submenu. The setup item is shown greyed.
             t.retrFeature = true;
             t.retrText = QStringLiteral("RT2 0x1234 [0]");
             t.atsoAble = t.atsoEnabled = true;
         },
         with(device, {"TreePopupRetrMenu", "TreePopupRetrDisable", "TreePopupRetrSetup", "TreePopupATSO"}),
         {{P::TreePopupRetrSetup, false}},
         [](const TDevicePopupState &s) {
             EXPECT_EQ(s[P::TreePopupRetrMenu].Caption, LngText("PopupMenu/RetrMenu") + " (RT2 0x1234 [0])");
             EXPECT_TRUE(s[P::TreePopupRetrMenu].Checked);
             EXPECT_EQ(s[P::TreePopupRetrMenu].Image, 38);
             EXPECT_TRUE(s[P::TreePopupATSO].Checked);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPopupTerms t = ReachableDevice();
        c.terms(t);
        // The state is computed from the terms alone; neither a window nor a device of the engine
        // is involved, which is what makes the table possible.
        const TDevicePopupState s = TDevicePopupState::Evaluate(t);
        const std::set<std::string> shown = ShownItems(s);
        // The function that joins the names runs only when the comparison fails, as GoogleTest
        // evaluates the streamed message only then.
        EXPECT_EQ(shown, c.shown) << [&] {
            std::string out;
            for (const std::string &x : shown)
                out += x + " ";
            return out;
        }();
        for (const auto &[item, enabled] : c.enabled)
            EXPECT_EQ(s[item].Enabled, enabled) << PopupItemName(item);
        // Question marks in a caption stand for a text that was not found. Hidden items are
        // skipped here; the next test checks the captions of hidden ones too.
        for (int i = 0; i < kPopupItemCount; ++i) {
            if (Shown(s, TPopupItem(i))) {
                EXPECT_FALSE(s[TPopupItem(i)].Caption.contains("???")) << PopupItemName(TPopupItem(i));
            }
        }
        // An empty std::function throws when called, so the cases that pass nullptr must be
        // skipped.
        if (c.more)
            c.more(s);
    }
}

// Guards the language files: a new popup item needs its text in both languages, or this test names
// the item that lacks it.
TEST_F(DevicePopupState, EveryCaptionIsFoundInBothLanguages)
{
    // The cast gives both list elements one type, which a braced list in a range-based for needs.
    for (uint32_t language : {LNG_CODE_EN, uint32_t(0x435A)}) {
        // The returned code must be the requested one. If another language had been loaded
        // instead, the captions would pass without the requested language ever being looked at.
        ASSERT_EQ(LngLoad(language, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), language);
        SCOPED_TRACE(LngCodeToText(language).toStdString());
        // Captions are made for every item, shown or not; a channel names its own ID.
        TPopupTerms device = ReachableDevice();
        // The copy differs from the device only in being a channel with its own ID, which changes
        // some of the captions.
        TPopupTerms channel = device;
        channel.channel = true;
        channel.channelOwnId = 0x201B2D;
        for (const TPopupTerms &t : {device, channel}) {
            const TDevicePopupState s = TDevicePopupState::Evaluate(t);
            for (int i = 0; i < kPopupItemCount; ++i) {
                const QString &caption = s[TPopupItem(i)].Caption;
                EXPECT_FALSE(caption.contains("???") || caption.contains("!!!")) << PopupItemName(TPopupItem(i));
                // Looks for placeholders that were not replaced by an ID or a name.
                EXPECT_FALSE(caption.contains("%i") || caption.contains("%n")) << PopupItemName(TPopupItem(i));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Gathered from a project and the commands

// The password window as a person fills it: the current field or the new and repeat fields.
class TPassDialogs final : public TAppDialogs {
public:
    // Returns false, as if the window had been cancelled; these tests have no use for it.
    bool CommSetup(TComSetupChoice &) override { return false; }
    QString ProjectFile(const TFileDialogRequest &) override { return QString(); }
    bool PassSetup(const TPassSetupRules &rules, TPassSetupFields &fields) override
    {
        // The options and caption are noted before the answer is looked at, so a cancelled dialog
        // is recorded too.
        seen.push_back(rules.Options);
        captions << rules.Caption;
        if (!answer)
            return false;
        // Only fields the mode shows are filled; the others stay empty. New and repeat get the
        // same text, so a mismatch between them cannot be simulated with this class.
        fields.Current = rules.CurrentVisible() ? typed : QString();
        fields.New = rules.NewVisible() ? typed : QString();
        fields.Repeat = rules.RepeatVisible() ? typed : QString();
        // The rules' own check decides, as it would on pressing OK. A refused entry returns false,
        // which the caller cannot tell from a cancelled dialog.
        return rules.OkCheck(fields.Current, fields.New, fields.Repeat) == TPassOkCheck::Accept;
    }
    bool InputQuery(const QString &, const QString &, QString &value) override
    {
        value = input;
        return true;
    }
    // False plays a person who cancels the password window. InputQuery does not look at it and
    // returns true with the text of input.
    bool answer = true;
    QString typed;
    QString input;
    std::vector<TPassOptions> seen;
    QStringList captions;
};

// Runs the popup of a real controller on a real engine with three project devices. Questions and
// dialogs are answered by the scripted members, so no window opens.
class DevicePopupCommands : public TAppKernelsTest {
protected:
    void SetUp() override
    {
        // Must come first: the controller below is built from k_ and program_, which belong to the
        // base fixture.
        TAppKernelsTest::SetUp();
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()});
        c_ = std::make_unique<TAppController>(*k_, program_->FilePath("Fendral.ini"));
        // Two relay modules that can be written, 201B2C and 222D3E, and the transmit-only BF1234.
        // The expected counts in the tests, 3 on the branch and 2 to write, rest on this mix.
        for (int32_t id : {0x201B2C, 0x222D3E, 0xBF1234}) {
            TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
            ASSERT_NE(e, nullptr);
            // Makes the device part of the project; ProjectCount and the project tree depend on
            // it.
            e->ArrayIdent = ElementList::Real;
        }
        TDeviceTrees &trees = c_->Trees;
        trees.ProjectTreeSetup.SetByHexMask(0x10000010); // device groups, then the devices
        // Without this refresh the tree would not yet hold the devices just made, and NodeOf and
        // Branch would have nothing to find.
        trees.TreeSetupRefresh(trees.ProjectTreeSetup);
    }
    void TearDown() override
    {
        // The controller goes first, while the kernel it refers to and the scripted dialogs still
        // exist. The base fixture is taken down last for the same reason.
        c_.reset();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
        AppSetup = TAppSetup();
        TAppKernelsTest::TearDown();
    }
    TTreeNode *NodeOf(TEIOClass *item) { return c_->Trees.ProjectTreeSetup.SearchNodeByEIO(item, false); }
    // Finds the first node directly below the root that does not stand for a device, which with
    // this tree setup is the device group. Returns null when there is none, for example once the
    // tree has been emptied and refreshed.
    TTreeNode *Branch()
    {
        for (const auto &n : c_->Trees.ProjectTreeSetup.Root()->Children)
            if (!TEIOClass::asTZRF8Element(n->Data, true))
                return n.get();
        return nullptr;
    }
    // Walks the engine's linked list instead of the tree, so a removal is checked in the model
    // itself and does not depend on the tree having been refreshed.
    int ProjectCount()
    {
        int n = 0;
        for (TZRF8Element *e = k_->Engine().PrvniPrvek(); e; e = e->Dalsi())
            if (e->IsInArray(ElementList::Project))
                ++n;
        return n;
    }

    TFixtureKeysScope keys_;
    TScriptedPrompt prompt_;
    TPassDialogs dialogs_;
    // Held by pointer because it can be built only after the base fixture's SetUp and has to go
    // before its TearDown.
    std::unique_ptr<TAppController> c_;
};

// Open gathers the terms from the clicked node and evaluates the state from them. This test covers
// what the table cannot: that the terms come out right for a device, a transmit-only device and a
// branch.
TEST_F(DevicePopupCommands, TermsOfARealDeviceAndABranch)
{
    TZRF8Element *relay = Find(0x201B2C);
    TDevicePopup &popup = c_->Popup;
    const TDevicePopupState &s = popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_EQ(popup.PopupElement, relay);
    // Reachable describes what the device is able to do, connected whether there is a link now.
    // Hence the read item is visible but disabled.
    EXPECT_TRUE(popup.Terms.reachable);
    EXPECT_FALSE(popup.Terms.connected);
    EXPECT_TRUE(Shown(s, P::TreePopupReadAll));
    EXPECT_FALSE(s[P::TreePopupReadAll].Enabled) << "no link";
    EXPECT_TRUE(s[P::TreePopupDeviceId].Caption.startsWith("201B2C"));

    // A transmit-only device is neither read nor written from the popup.
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(Find(0xBF1234)));
    EXPECT_FALSE(Shown(popup.State, P::TreePopupReadAll));
    EXPECT_TRUE(Shown(popup.State, P::TreePopupRemove));

    // The device-group branch holds all three; two can be written.
    TTreeNode *branch = Branch();
    ASSERT_NE(branch, nullptr);
    popup.Open(&c_->Trees.ProjectTreeSetup, branch);
    // A branch has no single device, so the element is null. Code that runs after Open must check
    // for this before using it.
    EXPECT_EQ(popup.PopupElement, nullptr);
    EXPECT_TRUE(popup.Terms.branch);
    EXPECT_EQ(popup.Terms.branchElements, 3);
    // Only the sign of the count matters for the menu. The exact number of devices written is
    // checked by the branch write test.
    EXPECT_GT(popup.Terms.branchToWrite, 0);
    EXPECT_EQ(popup.State[P::TreePopupDeviceId].Caption, "3x");
    EXPECT_TRUE(Shown(popup.State, P::TreePopupMultiWriteDirect));
    EXPECT_FALSE(Shown(popup.State, P::TreePopupCopy));
}

TEST_F(DevicePopupCommands, RemoveAsksRefusesTheSessionDeviceAndWalksABranchOncePerDevice)
{
    TDevicePopup &popup = c_->Popup;
    TZRF8Element *relay = Find(0x201B2C);
    // The device the engine works with stays.
    k_->Engine().SetLastPrvek(relay);
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_FALSE(popup.Run(P::TreePopupRemove));
    // Stops the test here when nothing was reported, since back() on an empty list is undefined.
    ASSERT_FALSE(prompt_.Calls().empty());
    EXPECT_EQ(prompt_.Calls().back().text, LngText("Messages/NoCoupl"));
    k_->Engine().ClearLastPrvek(stCMDIOff);
    EXPECT_EQ(ProjectCount(), 3);

    // The question answered No keeps it; Yes removes it and the tree lets it go.
    prompt_.Clear();
    // Answers are queued before the command asks. The first run uses up No and the count stays 3;
    // the second uses up Yes and it falls to 2.
    prompt_.Queue(TPromptAnswer::No);
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_FALSE(popup.Run(P::TreePopupRemove));
    EXPECT_EQ(ProjectCount(), 3);
    prompt_.Queue(TPromptAnswer::Yes);
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_TRUE(popup.Run(P::TreePopupRemove));
    EXPECT_EQ(ProjectCount(), 2);
    // The removed device must not stay behind in the popup, where a later command would reach it.
    EXPECT_EQ(popup.PopupElement, nullptr);
    EXPECT_TRUE(!Project()->iSaved) << "the removal is a change of the project";
    // Brings the tree in step with the model, so the branch opened next holds only the two
    // remaining devices.
    c_->Trees.TreeSetupRefresh(c_->Trees.ProjectTreeSetup);

    // The branch: one question per device (the devices of several channels too), Shift asks none.
    prompt_.Clear();
    popup.Open(&c_->Trees.ProjectTreeSetup, Branch());
    ASSERT_TRUE(popup.State[P::TreePopupMultiRemove].Visible);
    popup.ShiftDown = true;
    // The result is the number of devices handled, here the two left after the single removal. The
    // empty list of prompt calls below shows that Shift suppressed the questions.
    EXPECT_EQ(popup.MultiCmd(P::TreePopupMultiRemove), 2);
    popup.ShiftDown = false;
    EXPECT_TRUE(prompt_.Calls().empty());
    EXPECT_EQ(ProjectCount(), 0);
    // The multiple selection is dropped once the command is done, so the tree keeps no selection
    // of removed devices.
    EXPECT_EQ(c_->Trees.ProjectTreeSetup.TreeMultiSelect, nullptr);
}

// Opening a branch prepares the selection and MultiCmd consumes it. One Open therefore serves one
// command, and a second call without opening again handles nothing.
TEST_F(DevicePopupCommands, BranchWriteMarksEachWritableDeviceOnce)
{
    TDevicePopup &popup = c_->Popup;
    popup.Open(&c_->Trees.ProjectTreeSetup, Branch());
    EXPECT_EQ(popup.MultiCmd(P::TreePopupMultiWriteDirect), 2) << "the two relay modules, not the switch";
    EXPECT_EQ(popup.MultiCmd(P::TreePopupMultiWriteDirect), 0) << "the selection was used up";
}

TEST_F(DevicePopupCommands, OfflineInitMarksDataChangedAndReconnectEndsAnErrorState)
{
    TDevicePopup &popup = c_->Popup;
    TZRF8Element *relay = Find(0x201B2C);
    // The two memories are put into opposite states on purpose: init must turn the one with
    // pending work into Changed and leave the one in state None alone.
    relay->MemBase.State = MemState::ReadRequested; // work pending: "init" is offered
    relay->MemScene.State = MemState::None;
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    ASSERT_TRUE(Shown(popup.State, P::TreePopupInit));
    EXPECT_TRUE(popup.Run(P::TreePopupInit));
    EXPECT_EQ(relay->MemBase.State, MemState::Changed) << "a memory holding data is to be written";
    EXPECT_EQ(relay->MemScene.State, MemState::None);

    // A device whose menu was active (state 7): reconnect returns it to state 0.
    relay->CMDIState = stCMDIActiveMenu;
    // Terms are gathered on opening, so a changed session state shows in the menu only after
    // another Open.
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    ASSERT_TRUE(Shown(popup.State, P::TreePopupReconnect));
    EXPECT_EQ(popup.State[P::TreePopupReconnect].Image, 10);
    EXPECT_TRUE(popup.Run(P::TreePopupReconnect));
    EXPECT_EQ(relay->CMDIState, stCMDIOff);
}

TEST_F(DevicePopupCommands, PasswordDialogEntersAndChangesDevicePasswords)
{
    TDevicePopup &popup = c_->Popup;
    TZRF8Element *relay = Find(0x222D3E);

    // Enter: only the current field, prefilled empty; a bad-password state is reset.
    relay->CMDIState = stCMDIBadPass;
    dialogs_.typed = QStringLiteral("Kitch1");
    // Returns 1 when a password was taken and 0 when nothing changed; the checks below rely on
    // both.
    EXPECT_EQ(popup.ElementPassDialog(relay, PASS_ENTER, true), 1);
    ASSERT_EQ(dialogs_.seen.size(), 1u);
    EXPECT_EQ(dialogs_.seen.back(), TPassOptions(poCurrentPass));
    EXPECT_FALSE(relay->Heslo.isEmpty());
    EXPECT_NE(relay->Heslo, "Kitch1") << "stored coded, never as typed";
    EXPECT_EQ(relay->CMDIState, stCMDIOff);
    EXPECT_TRUE(dialogs_.captions.back().contains(LngText("PopupMenu/PassSetTitle")));
    // Kept to prove that the following calls leave the stored password alone.
    const QString stored = relay->Heslo;

    // The mask typed back unchanged, or a cancelled dialog, change nothing.
    dialogs_.typed = QString(stored.size(), QLatin1Char('*'));
    EXPECT_EQ(popup.ElementPassDialog(relay, PASS_ENTER, true), 0);
    dialogs_.answer = false;
    EXPECT_EQ(popup.ElementPassDialog(relay, PASS_CHANGE, true), 0);
    EXPECT_EQ(relay->Heslo, stored);
    // Entering a password only stores it locally; no change on the device has been requested so
    // far.
    EXPECT_FALSE(relay->HesloRqSet);

    // Change: new and repeat fields with labels; the engine is asked to change it on the device.
    dialogs_.answer = true;
    dialogs_.typed = QStringLiteral("Pass42");
    // Set to a state other than off, so the last check of this block can show that the dialog
    // resets it.
    relay->CMDIState = stCMDILost;
    EXPECT_EQ(popup.ElementPassDialog(relay, PASS_CHANGE, true), 1);
    EXPECT_EQ(dialogs_.seen.back(), TPassOptions(poNewPass | poRepeatNewPass | poLabels));
    // A change is a request: the flag is set and the new password waits in HesloNew, while Heslo
    // keeps the old one.
    EXPECT_TRUE(relay->HesloRqSet);
    EXPECT_EQ(relay->Heslo, stored) << "the old password logs in for the change";
    EXPECT_FALSE(relay->HesloNew.isEmpty());
    EXPECT_NE(relay->HesloNew, stored);
    EXPECT_EQ(relay->CMDIState, stCMDIOff);

    // Through the popup: delete asks the engine for an empty password.
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_TRUE(Shown(popup.State, P::TreePopupPassDelete));
    EXPECT_TRUE(popup.Run(P::TreePopupPassDelete));
    // The flag is what gives the empty HesloNew its meaning: with it set, empty means delete the
    // password; without it, no request is waiting.
    EXPECT_TRUE(relay->HesloRqSet);
    EXPECT_TRUE(relay->HesloNew.isEmpty());
}

TEST_F(DevicePopupCommands, CopySourceAndRealIdOfAVirtualDevice)
{
    TDevicePopup &popup = c_->Popup;
    TZRF8Element *hall = Find(0x222D3E);
    TZRF8Element *relay = Find(0x201B2C);
    relay->ArrayIdent = ElementList::Virtual;
    // The kind of the device was changed directly in the model, so its cached tree data and then
    // the tree are brought up to date before a node is looked up.
    relay->TreeCacheUpdate(-1);
    c_->Trees.TreeSetupRefresh(c_->Trees.ProjectTreeSetup);

    // The hall becomes the copy source; on itself the item is then hidden.
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(hall));
    EXPECT_TRUE(popup.Run(P::TreePopupCopySetAsSource));
    EXPECT_EQ(c_->Trees.iTreeCopySourceID, 0x222D3E);
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(hall));
    EXPECT_FALSE(Shown(popup.State, P::TreePopupCopySetAsSource));
    EXPECT_TRUE(Shown(popup.State, P::TreePopupCopySourceIS));

    // The virtual device takes the source as its real device, then a typed ID, then a text that
    // is not hexadecimal, which clears the assignment.
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    // The item is offered because a copy source is set and the relay has no real ID equal to it
    // yet.
    ASSERT_TRUE(Shown(popup.State, P::TreePopupCopyAssingRealIDBySource));
    EXPECT_TRUE(popup.Run(P::TreePopupCopyAssingRealIDBySource));
    EXPECT_EQ(relay->RealID(), 0x222D3E);
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_TRUE(Shown(popup.State, P::TreePopupCopyRemoveRealID));
    EXPECT_TRUE(Shown(popup.State, P::TreePopupCopyAllToReal));
    EXPECT_FALSE(Shown(popup.State, P::TreePopupCopyAssingRealIDBySource)) << "already assigned";
    // Typed in lower case to show that hexadecimal input is taken in either case.
    dialogs_.input = QStringLiteral("bf1234");
    EXPECT_TRUE(popup.Run(P::TreePopupCopyAssingRealID));
    EXPECT_EQ(relay->RealID(), 0xBF1234);
    // The real device, which has no name, by its ID once and its kind.
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    const QString removeReal = popup.State[P::TreePopupCopyRemoveRealID].Caption;
    EXPECT_EQ(removeReal.count(QStringLiteral("BF1234")), 1) << removeReal.toStdString();
    EXPECT_TRUE(removeReal.endsWith(Find(0xBF1234)->Nazev(63, true))) << removeReal.toStdString();
    dialogs_.input = QStringLiteral("xyz");
    // Clearing the assignment counts as a successful command, so the result is true although the
    // text is no ID.
    EXPECT_TRUE(popup.Run(P::TreePopupCopyAssingRealID));
    EXPECT_EQ(relay->RealID(), 0);

    // The clipboard gets the device's ID.
    QString clip;
    // The callback refers to the local string, so it must not be called after this test has
    // returned.
    popup.OnClipboard = [&clip](const QString &t) { clip = t; };
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(hall));
    EXPECT_TRUE(popup.Run(P::TreePopupCopyIDtoCbd));
    EXPECT_EQ(clip, "222D3E");
}

// The settings item needs two registrations for the device's class: the operation and the opener
// of its window. The test adds them one by one, then takes the operation away again.
TEST_F(DevicePopupCommands, OperationsOfOtherWindowsEnableTheirItemsPerDeviceKind)
{
    TPopupOperations &ops = PopupOperations();
    TZRF8Element *relay = Find(0x201B2C);
    TZRF8Element *hall = Find(0x222D3E);
    ASSERT_NE(relay->ElementClassType, 0);
    int calls = 0;
    int32_t page = 0;
    // The handler holds references to local variables and the registry is shared, so it must be
    // removed before the test ends.
    ops.Install(
        TPopupOp::Nastaveni,
        [&](const TPopupOpArgs &a) {
            ++calls;
            page = a.Index;
            // The first OK changes the device's setup; the next one keeps it as it was.
            if (calls == 1)
                a.Device->MemBase.State = MemState::Changed;
            return 1;
        },
        relay->ElementClassType);
    TDevicePopup &popup = c_->Popup;
    // Settings need the kind's own window as well: until it is installed, the item stays off.
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_FALSE(popup.State[P::TreePopupSetup].Enabled);
    const QString form = SetupFormOfClass(relay->ElementClassType);
    ASSERT_FALSE(form.isEmpty());
    SetSetupWindowOpener(form, [](TZRF8Element &, bool, int32_t) { return 1; });
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_TRUE(popup.State[P::TreePopupSetup].Enabled);
    EXPECT_TRUE(popup.Run(P::TreePopupSetup));
    EXPECT_EQ(calls, 1);
    // The popup names no particular page, which reaches the handler as index -1.
    EXPECT_EQ(page, -1);
    EXPECT_TRUE(!Project()->iSaved) << "the window reported a change";
    // The tree's settings button reaches the same window; its OK over the setup as it was
    // leaves the project unchanged.
    Project()->iSaved = true;
    c_->Trees.ProjectTreeSetup.ttpEIOCmd(TreeTool::Settings, relay);
    EXPECT_EQ(calls, 2);
    // The handler returned 1 both times, so the result alone does not mark the project; what
    // counts is whether the device's setup was altered during the call.
    EXPECT_TRUE(Project()->iSaved);
    // If both devices were of one class, the registration would serve the hall too and the check
    // would not apply.
    if (hall->ElementClassType != relay->ElementClassType) {
        popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(hall));
        EXPECT_FALSE(popup.State[P::TreePopupSetup].Enabled) << "no window for its kind";
    }
    // A null handler removes the registration. The window opener is still installed at this point,
    // so the disabled item shows that the opener alone is not enough.
    ops.Install(TPopupOp::Nastaveni, nullptr, relay->ElementClassType);
    popup.Open(&c_->Trees.ProjectTreeSetup, NodeOf(relay));
    EXPECT_FALSE(popup.State[P::TreePopupSetup].Enabled);
    // Removed as well, so that tests running later in the same process find no opener for this
    // form.
    SetSetupWindowOpener(form, nullptr);
}

} // namespace
