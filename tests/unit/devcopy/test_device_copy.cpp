// The device copy model over devices of the real catalogue: which destinations support a
// source's items, the items and link groups of the analysis, and the copy carried out in its
// three modes.
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devcopy/DeviceCopy.h"
#include "devices/ElementFactory.h"
#include "links/TxRecGridSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/InitRecord.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/DeviceRefusals.h"
#include "model/Object.h"
#include "project/ProjectFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <pugixml.hpp>

namespace {

// The program's English texts.
std::unique_ptr<pugi::xml_document> EnglishTexts()
{
    auto d = std::make_unique<pugi::xml_document>();
    d->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
    return d;
}
std::unique_ptr<pugi::xml_document> CzechTexts()
{
    auto d = std::make_unique<pugi::xml_document>();
    d->load_file(FENDRAL_SOURCE_DIR "/lang/CZ.lng");
    return d;
}
constexpr int32_t kRelayA = 0x200120, kRelayB = 0x200140, kButtonA = 0xB40120, kButtonB = 0xB40140;
// IP gateways: their radio side only transmits.
constexpr int32_t kGatewayA = 0xE00040, kGatewayB = 0xE00080;

class DeviceCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDeviceCatalogue();
        AppPaths::SetProgramFolder(empty_.path());
        TZRF8InitElement::FillInitElements();
        copy_.Elements = [this] { return project_.Elements.get(); };
        copy_.OnElementAddToProject = [this](std::unique_ptr<TZRF8Element> e) {
            e->ArrayIdent = ElementList::Virtual;
            project_.Elements->Add(std::move(e), true);
        };
        copy_.OnProjectChanged = [this](TZRF8Element *e) { changed_.push_back(e); };
        LngSetDocument(EnglishTexts());
    }
    void TearDown() override
    {
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        AppPaths::SetProgramFolder(QString());
        LngSetDocument(nullptr);
    }
    TZRF8Element *Add(int32_t id)
    {
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, 0x000401);
        if (!e)
            return nullptr;
        e->ArrayIdent = ElementList::Real;
        return project_.Elements->Add(std::move(e), true);
    }
    // A link in the receiver's table obeying the transmitter ID, as read from the device.
    static TZRF8TxRec *Link(TZRF8Element *receiver, int32_t transmitterID)
    {
        return receiver->NewCloneSens(nullptr, transmitterID, TXREC_READ);
    }
    std::vector<const TZRF8CopyItem *> Items() const
    {
        std::vector<const TZRF8CopyItem *> all;
        for (const TZRF8CopyItem *i = copy_.iCopyItems->subItems; i; i = i->GetNextItem(false))
            all.push_back(i);
        return all;
    }
    const TZRF8CopyItem *ItemNamed(const QString &caption) const
    {
        for (const TZRF8CopyItem *i : Items())
            if (i->caption == caption)
                return i;
        return nullptr;
    }

    QTemporaryDir empty_;
    TZRF8ProjectFile project_;
    TZRF8DeviceCopy copy_;
    std::vector<TZRF8Element *> changed_;
};

} // namespace

// Which destinations a source's items can go to, in copy mode: every item gets the same
// support, the start is offered only with support, and the compiled text holds the items then.
TEST_F(DeviceCopyTest, SupportFollowsTheKindOfSourceAndDestination)
{
    TZRF8Element *relayA = Add(kRelayA);
    TZRF8Element *relayB = Add(kRelayB);
    TZRF8Element *button = Add(kButtonA);
    ASSERT_TRUE(relayA && relayB && button);

    enum class Dest { Virtual, Itself, OtherFamily, SameFamily, None };
    struct Case {
        const char *name;
        Dest dest;
        uint8_t support;
    };
    const Case cases[] = {
        {"new virtual device from the catalogue entry", Dest::Virtual, 2},
        {"the source itself", Dest::Itself, 1},
        {"a device of another family", Dest::OtherFamily, 1},
        {"another device of the same family", Dest::SameFamily, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZRF8DeviceCopy copy;
        copy.SetCopyMode(CopyMode::Copy);
        copy.SetSourceElement(relayA);
        switch (c.dest) {
        case Dest::Virtual:
            copy.SetDestElementVirtual();
            break;
        case Dest::Itself:
            copy.AddDestElement(relayA);
            break;
        case Dest::OtherFamily:
            copy.AddDestElement(button);
            break;
        case Dest::SameFamily:
        case Dest::None:
            copy.AddDestElement(relayB);
            break;
        }
        ASSERT_NE(copy.iCopyItems->subItems, nullptr);
        for (const TZRF8CopyItem *i = copy.iCopyItems.get(); i; i = i->GetNextItem(false))
            EXPECT_EQ(i->destSupport, c.support) << i->caption.toStdString();
        EXPECT_EQ(copy.IsStartAvailable(), c.support == 2);
        copy.CompileDataStr();
        EXPECT_EQ(copy.compiledText.isEmpty(), c.support != 2);
    }

    // Information mode never offers the start; no source: nothing to analyse.
    TZRF8DeviceCopy info;
    info.SetSourceElement(relayA);
    info.AddDestElement(relayB);
    EXPECT_FALSE(info.StartVisible());
    EXPECT_FALSE(info.IsStartAvailable());
    info.SetCopyMode(CopyMode::Copy);
    info.SetSourceElement(nullptr);
    EXPECT_EQ(info.iCopyItems->subItems, nullptr);
    EXPECT_FALSE(info.IsStartAvailable());
}

// The analysis: one item per record of memories 0, 1, 3, 6 and 7 and per object, the links the
// source holds under "Input links", the links others hold for it under "Output links"; the
// item kinds and the chains of link rows follow them. An excluded branch drops out of the text.
TEST_F(DeviceCopyTest, AnalysisListsRecordsAndBothLinkGroups)
{
    TZRF8Element *relay = Add(kRelayA);
    TZRF8Element *button = Add(kButtonA);
    ASSERT_TRUE(relay && button && button->Objects);
    ASSERT_NE(Link(relay, button->Objects->ID), nullptr);

    copy_.SetSourceElement(relay);
    const TZRF8CopyItem *mem0 = ItemNamed("MEM0");
    ASSERT_NE(mem0, nullptr);
    EXPECT_EQ(mem0->GetItemType(kRelayA), CopyItemKind::Record);
    EXPECT_TRUE(mem0->recStr.startsWith(";DM0"));
    EXPECT_EQ(ItemNamed("MEM2"), nullptr) << "the objects memory is not copied";
    EXPECT_NE(ItemNamed("OBJ0"), nullptr);
    const TZRF8CopyItem *in = ItemNamed("Input links");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetItemType(kRelayA), CopyItemKind::NoRecord);
    ASSERT_NE(in->subItems, nullptr);
    EXPECT_EQ(in->subItems->caption, "Link[0] from device B40120");
    EXPECT_EQ(in->subItems->GetItemType(kRelayA), CopyItemKind::ReceivedLink);
    EXPECT_EQ(ItemNamed("Output links"), nullptr);
    ASSERT_EQ(copy_.SearchFirstLink(false, false), in->subItems->txRecData.get());
    EXPECT_EQ(copy_.SearchFirstLink(false, true), nullptr);

    // The button sends to the relay: its link lies in the relay, an output link of the button.
    copy_.SetSourceElement(button);
    const TZRF8CopyItem *out = ItemNamed("Output links");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out->subItems, nullptr);
    EXPECT_EQ(out->subItems->caption, "Link to device 200120 (0)");
    EXPECT_EQ(out->subItems->GetItemType(kButtonA), CopyItemKind::SentLink);
    EXPECT_EQ(ItemNamed("Input links"), nullptr);
    EXPECT_EQ(copy_.SearchFirstLink(true, true), out->subItems->txRecData.get());
    EXPECT_EQ(out->subItems->txRecData->ExtString, "2010") << "the group's include bit is inherited";

    // The numbering runs over the tree in pre-order.
    const std::vector<TZRF8DeviceCopy::TItemRow> rows = copy_.ItemRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].Cells[2], "root");
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].Item->absIndex, int32_t(r));

    // Excluding the group leaves its link out of the compiled text.
    copy_.AddDestElement(Add(kButtonB));
    copy_.CompileDataStr();
    EXPECT_TRUE(copy_.compiledText.contains(";TR")) << copy_.compiledText.toStdString();
    const_cast<TZRF8CopyItem *>(out)->SetState(CopyState::Exclude);
    copy_.CompileDataStr();
    EXPECT_FALSE(copy_.compiledText.contains(";TR")) << copy_.compiledText.toStdString();
}

// A destination that only transmits is never logged into: what it takes over stays in the
// project (the copy marks it as read, nothing waits to be written), and the copy's result never
// says that it was written into the device.
TEST_F(DeviceCopyTest, ADestinationThatOnlyTransmitsIsNotToldAsWritten)
{
    TZRF8Element *a = Add(kGatewayA);
    TZRF8Element *b = Add(kGatewayB);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(b->IsTxOnly());
    a->MemBase.Mem[28] = 7;
    for (TZRF8Mem *m : {&a->MemBase, &b->MemBase})
        m->State = MemState::Read;
    copy_.SetCopyMode(CopyMode::Copy);
    copy_.SetSourceElement(a);
    copy_.AddDestElement(b);
    ASSERT_TRUE(copy_.IsStartAvailable());
    const int32_t taken = copy_.StartCopy();
    ASSERT_GT(taken, 0);
    EXPECT_EQ(b->MemBase.Mem[28], 7);
    EXPECT_EQ(b->MemBase.State, MemState::Read);
    EXPECT_EQ(copy_.ResultText().toStdString(),
              std::to_string(taken) + " records and links taken over by E00080. The device only transmits: nothing is "
                                      "written into it over the air.");
}

// Copy onto a device of the same family: the chosen settings become the destination's and are
// to be written; the destination keeps its own identity bytes; a refused start changes nothing.
TEST_F(DeviceCopyTest, CopyTakesTheSettingsAndKeepsTheDestinationsIdentity)
{
    TZRF8Element *a = Add(kRelayA);
    TZRF8Element *b = Add(kRelayB);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->NastavNazev(-1, "Kitchen"), 32);
    ASSERT_GT(a->NastavNazev(0, "Light"), 0);
    ASSERT_EQ(b->NastavNazev(-1, "Hall"), 32);
    a->MemBase.Mem[28] = 7; // device group, a setup byte
    a->MemBase.Mem[13] = 0x11;
    b->MemBase.Mem[13] = 0x22; // variant: the device's own
    // The edge between the two: byte 26 (the search-answer flags) is the last of the device's
    // own bytes, byte 27 (visibility and manual operation) the first setup byte.
    a->MemBase.Mem[26] = 0x81;
    b->MemBase.Mem[26] = 0x40;
    a->MemBase.Mem[27] = 0x95;
    b->MemBase.Mem[27] = 0x45;
    for (TZRF8Mem *m : {&a->MemBase, &a->MemOBJName, &b->MemBase, &b->MemOBJName})
        m->State = MemState::Read;

    copy_.SetSourceElement(a);
    copy_.AddDestElement(b);
    EXPECT_EQ(copy_.StartCopy(), -1) << "information mode copies nothing";
    EXPECT_EQ(b->Nazev(-1, false), "Hall");
    EXPECT_EQ(b->Nazev(0, false), "");

    copy_.SetCopyMode(CopyMode::Copy);
    ASSERT_TRUE(copy_.IsStartAvailable());
    ASSERT_GT(copy_.StartCopy(), 0);
    EXPECT_EQ(copy_.LastCopyDest, b);
    // The settings, the channels' names among them, but not the device's own name: two devices
    // of one name could not be told apart.
    EXPECT_EQ(b->Nazev(-1, false), "Hall");
    EXPECT_EQ(b->Nazev(0, false), "Light");
    EXPECT_EQ(b->MemBase.Mem[28], 7);
    EXPECT_EQ(b->MemBase.Mem[13], 0x22);
    EXPECT_EQ(b->MemBase.Mem[26], 0x40);
    EXPECT_EQ(b->MemBase.Mem[27], 0x95);
    EXPECT_EQ(b->MemBase.State, MemState::Changed);
    EXPECT_EQ(b->MemOBJName.State, MemState::Changed);
    EXPECT_EQ(a->MemOBJName.State, MemState::Read) << "the source is not touched";
    EXPECT_NE(std::find(changed_.begin(), changed_.end(), b), changed_.end());

    // What the start did is told with the destination as it is now: renamed, then written.
    const QString done = copy_.ResultText();
    EXPECT_TRUE(done.contains(QStringLiteral("Hall (200140)"))) << done.toStdString();
    ASSERT_EQ(b->NastavNazev(-1, "Hall 2"), 32);
    for (TZRF8Mem *m : {&b->MemBase, &b->MemConfig, &b->MemOBJName, &b->MemType6, &b->MemTx})
        if (m->State >= MemState::Changed)
            m->State = MemState::Read;
    for (TZRF8Object *o = b->Objects; o; o = o->Dalsi)
        if (o->MemConfigState >= MemState::Changed)
            o->MemConfigState = MemState::Read;
    const QString written = copy_.ResultText();
    EXPECT_TRUE(written.contains(QStringLiteral("Hall 2 (200140)"))) << written.toStdString();
    EXPECT_NE(written, done);
    // A new choice of mode forgets it.
    copy_.SetCopyMode(CopyMode::Clone);
    EXPECT_TRUE(copy_.ResultText().isEmpty());

    // A replace puts the destination in the source's place, its name included.
    copy_.SetCopyMode(CopyMode::Replace);
    ASSERT_GT(copy_.StartCopy(), 0);
    EXPECT_EQ(b->Nazev(-1, false), "Kitchen");
}

// A memory copied to another device keeps runs of equal bytes whole: the copy's text counts a
// run of exactly 256 with three digits, and a 4096-byte run as 3840 and the 256 left over.
TEST_F(DeviceCopyTest, LongRunsOfEqualBytesReachTheDestinationWhole)
{
    TZRF8Element *a = Add(kRelayA);
    TZRF8Element *b = Add(kRelayB);
    ASSERT_TRUE(a && b);
    std::vector<uint8_t> cfg{0xA1};
    cfg.insert(cfg.end(), 256, 0x5A);
    cfg.push_back(0xA2);
    cfg.insert(cfg.end(), 4096, 0xFF);
    cfg.push_back(0xA3);
    cfg.resize((cfg.size() + 7) & ~size_t(7), 0x00);
    ZRF8MEM(&a->MemConfig).Init(MemID::Config, int32_t(cfg.size()), -1, MemState::Read);
    a->MemConfig.Mem = cfg;
    a->MemBase.State = MemState::Read;

    copy_.SetSourceElement(a);
    copy_.AddDestElement(b);
    copy_.SetCopyMode(CopyMode::Copy);
    ASSERT_TRUE(ItemNamed(QStringLiteral("MEM1")));
    ASSERT_GT(copy_.StartCopy(), 0);
    EXPECT_EQ(b->MemConfig.Mem, cfg);
    EXPECT_EQ(b->MemConfig.Length, int32_t(cfg.size()));
    EXPECT_EQ(b->MemConfig.State, MemState::Changed);
}

// The items as the installer reads them: what each is in words, with the channel's and the
// linked devices' names, and whether a start takes it.
TEST_F(DeviceCopyTest, ItemsAreToldInWords)
{
    TZRF8Element *a = Add(kRelayA);
    TZRF8Element *b = Add(kRelayB);
    TZRF8Element *button = Add(kButtonA);
    ASSERT_TRUE(a && b && button && a->Objects);
    ASSERT_GT(a->NastavNazev(0, "Light"), 0);
    ASSERT_EQ(button->NastavNazev(-1, "Door"), 32);
    ASSERT_NE(Link(a, button->Objects->ID), nullptr);
    copy_.SetSourceElement(a);
    copy_.AddDestElement(b);
    copy_.SetCopyMode(CopyMode::Copy);
    QStringList texts, taken;
    for (const TZRF8CopyItem *i : Items()) {
        texts << copy_.ItemText(*i);
        taken << copy_.ItemTaken(*i);
    }
    const QString all = texts.join(QStringLiteral(" | "));
    for (const QString &t : texts) {
        EXPECT_FALSE(t.contains(QStringLiteral("???"))) << all.toStdString();
        EXPECT_FALSE(t.startsWith(QStringLiteral("MEM")) || t.startsWith(QStringLiteral("OBJ"))) << all.toStdString();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Names of the device and its channels"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Channel 1 \u201ELight\u201C: settings"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Link from Door (B40120)"))) << all.toStdString();
    EXPECT_TRUE(taken.contains(QStringLiteral("yes")));
    // A destination of another family takes none of them.
    copy_.AddDestElement(button);
    for (const TZRF8CopyItem *i : Items())
        EXPECT_EQ(copy_.ItemTaken(*i), QStringLiteral("not for this destination"));
}

// The links other devices hold for the source: copy leaves them, clone adds one for the
// destination's channel, replace points the record at the destination.
TEST_F(DeviceCopyTest, CloneAndReplaceCarryTheSentLinks)
{
    TZRF8Element *relay = Add(kRelayA);
    TZRF8Element *src = Add(kButtonA);
    TZRF8Element *dst = Add(kButtonB);
    ASSERT_TRUE(relay && src && dst && src->Objects && dst->Objects);
    TZRF8TxRec *link = Link(relay, src->Objects->ID);
    ASSERT_NE(link, nullptr);
    auto obeying = [&](int32_t id) {
        int n = 0;
        for (TZRF8TxRec *r = relay->PrvniTx; r; r = r->Dalsi)
            n += r->GetID() == id && r->State != TXREC_DELE && r->State != TXREC_FREE;
        return n;
    };

    struct Case {
        int32_t mode;
        int srcLinks, dstLinks;
    };
    for (const Case c : {Case{CopyMode::Copy, 1, 0}, Case{CopyMode::Clone, 1, 1}, Case{CopyMode::Replace, 0, 1}}) {
        SCOPED_TRACE(c.mode);
        copy_.SetSourceElement(src);
        copy_.AddDestElement(dst);
        copy_.SetCopyMode(c.mode);
        ASSERT_GT(copy_.StartCopy(), 0);
        EXPECT_EQ(obeying(src->Objects->ID), c.srcLinks);
        EXPECT_EQ(obeying(dst->Objects->ID), c.dstLinks);
        // Back to one link for the source only.
        for (TZRF8TxRec *r = relay->PrvniTx; r; r = r->Dalsi)
            if (r->GetID() == dst->Objects->ID)
                r->SetID(c.mode == CopyMode::Replace ? src->Objects->ID : 0x020000);
        copy_.SetCopyMode(CopyMode::Info);
    }
}

// A new virtual device as the destination joins the project made from the source's entry.
TEST_F(DeviceCopyTest, NewVirtualDestinationJoinsTheProject)
{
    TZRF8Element *a = Add(kRelayA);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->NastavNazev(-1, "Hall"), 32);
    copy_.SetSourceElement(a);
    copy_.SetDestElementVirtual();
    copy_.SetCopyMode(CopyMode::Copy);
    ASSERT_TRUE(copy_.IsDestVirtualAvailable());
    const int32_t before = project_.Elements->Size();
    ASSERT_GT(copy_.StartCopy(), 0);
    ASSERT_EQ(project_.Elements->Size(), before + 1);
    ASSERT_NE(copy_.LastCopyDest, nullptr);
    EXPECT_NE(copy_.LastCopyDest, a);
    // Its own name, counted from the source's past the names the project has.
    EXPECT_EQ(copy_.LastCopyDest->Nazev(-1, false), "Hall (2)");
    ASSERT_GT(copy_.StartCopy(), 0);
    EXPECT_EQ(copy_.LastCopyDest->Nazev(-1, false), "Hall (3)");
    EXPECT_EQ(a->Nazev(-1, false), "Hall");
    EXPECT_TRUE(copy_.ResultText().contains(QStringLiteral("new virtual device Hall (3)")))
        << copy_.ResultText().toStdString();
}

// A device that answered that it has no link table takes no link from a copy: the clone of a
// link the source sends, when its receiver is such a device, and the source's link table with
// the links it receives, when the destination is one. Each such item is left out and says into
// which device it would have gone; the start makes no record there and takes the rest.
TEST_F(DeviceCopyTest, NoLinkIsMadeInADeviceWithoutALinkTable)
{
    TZRF8Element *relay = Add(kRelayA);
    TZRF8Element *relayB = Add(kRelayB);
    TZRF8Element *src = Add(kButtonA);
    TZRF8Element *dst = Add(kButtonB);
    ASSERT_TRUE(relay && relayB && src && dst && src->Objects && dst->Objects);
    ASSERT_EQ(relay->NastavNazev(-1, "Kitchen"), 32);
    ASSERT_EQ(relayB->NastavNazev(-1, "Hall"), 32);
    ASSERT_NE(Link(relay, src->Objects->ID), nullptr);
    auto records = [](const TZRF8Element *e) {
        int n = 0;
        for (const TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
            n += r->State != TXREC_DELE && r->State != TXREC_FREE;
        return n;
    };

    // The receiver of the button's link has none: the clone leaves that link out, says why.
    relay->MemTx.Missing = true;
    copy_.SetSourceElement(src);
    copy_.AddDestElement(dst);
    copy_.SetCopyMode(CopyMode::Clone);
    const TZRF8CopyItem *out = ItemNamed("Output links");
    ASSERT_TRUE(out && out->subItems);
    EXPECT_EQ(copy_.ItemTaken(*out->subItems), QStringLiteral("no: Kitchen (200120) has no link table"));
    EXPECT_FALSE(out->subItems->IsChecked(true));
    ASSERT_GE(copy_.StartCopy(), 0);
    EXPECT_EQ(records(relay), 1) << "no clone for the destination";
    // Replace points the link that is there at the destination: nothing new is made.
    copy_.SetCopyMode(CopyMode::Replace);
    out = ItemNamed("Output links");
    ASSERT_TRUE(out && out->subItems);
    EXPECT_EQ(copy_.ItemTaken(*out->subItems), QStringLiteral("yes"));

    // The destination has none: the source's link table and its received links are left out.
    relay->MemTx.Missing = false;
    relay->MemTx.State = MemState::Read;
    relayB->MemTx.Missing = true;
    copy_.SetSourceElement(relay);
    copy_.AddDestElement(relayB);
    copy_.SetCopyMode(CopyMode::Copy);
    const TZRF8CopyItem *table = ItemNamed("MEM7");
    const TZRF8CopyItem *in = ItemNamed("Input links");
    ASSERT_TRUE(table && in && in->subItems);
    for (const TZRF8CopyItem *i : {table, in, static_cast<const TZRF8CopyItem *>(in->subItems)})
        EXPECT_EQ(copy_.ItemTaken(*i), QStringLiteral("no: Hall (200140) has no link table"))
            << i->caption.toStdString();
    EXPECT_EQ(copy_.ItemTaken(*ItemNamed("MEM0")), QStringLiteral("yes"));
    ASSERT_GT(copy_.StartCopy(), 0) << "the settings are taken";
    EXPECT_EQ(records(relayB), 0);
    EXPECT_LT(relayB->MemTx.State, MemState::Changed);
}

// The source and destination panels name their devices as the trees do; before the trees have
// shown a device, by its ID and its name, and a device the installer has not named by its kind,
// never by its ID twice.
TEST_F(DeviceCopyTest, ThePanelsNameTheirDevicesWithTheirIdOnce)
{
    TZRF8Element *a = Add(kRelayA);
    TZRF8Element *b = Add(kRelayB);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(copy_.SourceName(), QStringLiteral("---"));
    ASSERT_EQ(b->NastavNazev(-1, "Hall"), 32);
    copy_.SetSourceElement(a);
    copy_.AddDestElement(b);
    const QString kind = a->Nazev(63, true).trimmed();
    ASSERT_FALSE(kind.isEmpty());
    ASSERT_NE(kind, QStringLiteral("200120"));
    EXPECT_EQ(copy_.SourceName().toStdString(), "200120 " + kind.toStdString());
    EXPECT_EQ(copy_.DestName().toStdString(), "200140 Hall");
    // Once the trees have shown it, the panel shows what they show.
    a->TreeCacheUpdate(-1);
    ASSERT_FALSE(a->TreeCacheText.isEmpty());
    EXPECT_EQ(copy_.SourceName().toStdString(), a->TreeCacheText.toStdString());
}

// A copy of a channel's settings alone changes no memory of the destination: until a write the
// result says that they are still to be written, never that they were. What a copy takes only
// into the project (a channel's sub-channel texts) is never written into the device, and the
// result says so.
TEST_F(DeviceCopyTest, ChannelSettingsAloneAreNotToldAsWrittenBeforeTheWrite)
{
    TZRF8Element *a = Add(kRelayA);
    TZRF8Element *b = Add(kRelayB);
    ASSERT_TRUE(a && b && a->ObjectOfIndex(0) && b->ObjectOfIndex(0));
    a->ObjectOfIndex(0)->MemConfig = {0x01, 0x81};
    a->ObjectOfIndex(0)->SetSubChannel(1, 0, QStringLiteral("Lamp"));
    // Both as read from the devices: nothing waits to be written.
    const auto read = [&] {
        for (TZRF8Element *e : {a, b}) {
            for (TZRF8Mem *m : {&e->MemBase, &e->MemOBJName})
                m->State = MemState::Read;
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                o->MemConfigState = MemState::Read;
        }
    };
    struct Case {
        const char *item;
        std::string told;
    };
    const Case cases[] = {
        {"OBJ0", "1 record or link taken over by 200140. Write the changes to carry it into the device."},
        {"OBJ0subch", "1 record or link taken over by 200140. It is kept in the project: nothing of it is "
                      "written into the device."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        read();
        copy_.SetSourceElement(a);
        copy_.AddDestElement(b);
        copy_.SetCopyMode(CopyMode::Copy);
        ASSERT_TRUE(ItemNamed(QLatin1String(c.item)));
        for (const TZRF8CopyItem *i : Items())
            if (!i->recStr.isEmpty())
                const_cast<TZRF8CopyItem *>(i)->SetState(i->caption == QLatin1String(c.item) ? CopyState::Include
                                                                                             : CopyState::Exclude);
        ASSERT_EQ(copy_.StartCopy(), 1);
        EXPECT_EQ(b->MemBase.State, MemState::Read);
        EXPECT_EQ(b->MemOBJName.State, MemState::Read);
        EXPECT_EQ(copy_.ResultText().toStdString(), c.told);
        EXPECT_EQ(b->ObjectOfIndex(0)->MemConfig, (TBytes{0x01, 0x81}));
        copy_.SetCopyMode(CopyMode::Info);
    }
    ASSERT_NE(b->ObjectOfIndex(0)->SubChannel, nullptr);
    EXPECT_EQ(b->ObjectOfIndex(0)->SubChannel->Popis, QStringLiteral("Lamp"));
}

// The result follows each part of the copy to what the device did with it, as the command engine
// notes the device's answers: a write it took after the copy is written (one before it is not), a
// write it refused is named with its reason, and a part that neither went in nor waits any more
// was replaced by a read before the write.
TEST_F(DeviceCopyTest, TheResultFollowsEachPartToWhatTheDeviceDidWithIt)
{
    TZRF8Element *a = Add(kRelayA);
    TZRF8Element *b = Add(kRelayB);
    ASSERT_TRUE(a && b && a->ObjectOfIndex(0) && b->ObjectOfIndex(0));
    ASSERT_EQ(b->NastavNazev(-1, "Hall"), 32);
    a->ObjectOfIndex(0)->MemConfig = {0x01, 0x81};
    for (TZRF8Element *e : {a, b}) {
        for (TZRF8Mem *m : {&e->MemBase, &e->MemOBJName})
            m->State = MemState::Read;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            o->MemConfigState = MemState::Read;
    }
    // A write of the base memory the device took before the copy is not the copy's.
    ClearDeviceRefusal(b, RefusalOf::Memory, MemID::Base, true);
    copy_.SetSourceElement(a);
    copy_.AddDestElement(b);
    copy_.SetCopyMode(CopyMode::Copy);
    for (const TZRF8CopyItem *i : Items())
        if (!i->recStr.isEmpty())
            const_cast<TZRF8CopyItem *>(i)->SetState(
                i->caption == "MEM0" || i->caption == "MEM3" || i->caption == "OBJ0" ? CopyState::Include
                                                                                     : CopyState::Exclude);
    ASSERT_EQ(copy_.StartCopy(), 3);

    const std::string head = "3 records and links taken over by Hall (200140)";
    const std::string replaced = "memory 0 was replaced by a read before the write (the project now shows what the "
                                 "device holds)";
    const std::string refused = "memory 3 is read only (the project now shows what the device holds)";
    struct Step {
        const char *what;
        std::function<void()> answer;
        std::string told;
    };
    const Step steps[] = {
        {"nothing written yet", [] {}, head + ". Write the changes to carry them into the device."},
        {"a read replaced the base memory, the names refused; the channel waits",
         [&] {
             b->MemBase.State = MemState::Read;
             NoteDeviceRefusal(b, {RefusalOf::Memory, MemID::OBJName, MemReply::ReadOnly, true});
             b->MemOBJName.State = MemState::Read;
         },
         head + ". Not written: " + replaced + "; " + refused +
             ". Write the changes to carry the rest into the device."},
        {"the channel taken",
         [&] {
             ClearDeviceRefusal(b, RefusalOf::ChannelConfig, 0, true);
             b->ObjectOfIndex(0)->MemConfigState = MemState::Read;
         },
         head + ", but not all of it was written: " + replaced + "; " + refused + "."},
        {"the base memory written after all", [&] { ClearDeviceRefusal(b, RefusalOf::Memory, MemID::Base, true); },
         head + ", but the device did not take all of it: " + refused + "."},
        {"the names taken", [&] { ClearDeviceRefusal(b, RefusalOf::Memory, MemID::OBJName, true); },
         head + ", and written to the device."},
        {"the names refused again",
         [&] {
             NoteDeviceRefusal(b, {RefusalOf::Memory, MemID::OBJName, MemReply::ReadOnly, true});
         },
         head + ", but the device did not take all of it: " + refused + "."},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.answer();
        EXPECT_EQ(copy_.ResultText().toStdString(), s.told);
    }
}

// The result goes on about what the copy took over in the form its count takes, in both
// languages: one record is carried "it", three are "them"; in Czech the sentences after "1 záznam"
// agree with one thing, those after "3 záznamy" and "5 záznamů" with several. Told while the parts
// wait to be written, once the device took them all, and for texts that stay in the project.
TEST_F(DeviceCopyTest, TheResultSpeaksOfWhatWasTakenInTheFormOfItsCount)
{
    TZRF8Element *a = Add(kRelayA);
    TZRF8Element *b = Add(kRelayB);
    ASSERT_TRUE(a && b);
    int channels = 0;
    for (TZRF8Object *o = a->Objects; o; o = o->Dalsi) {
        o->MemConfig = {0x01, uint8_t(0x81 + channels)};
        o->SetSubChannel(1, 0, QStringLiteral("Lamp %1").arg(channels));
        ++channels;
    }
    ASSERT_GE(channels, 2);
    const auto read = [&] {
        for (TZRF8Element *e : {a, b}) {
            for (TZRF8Mem *m : {&e->MemBase, &e->MemOBJName})
                m->State = MemState::Read;
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                o->MemConfigState = MemState::Read;
        }
    };
    // The records to take, by their item names.
    const QStringList one{"OBJ0"}, three{"MEM0", "MEM3", "OBJ0"}, five{"MEM0", "MEM3", "OBJ0", "OBJ1", "OBJ0subch"};
    const QStringList textOne{"OBJ0subch"}, textTwo{"OBJ0subch", "OBJ1subch"};
    struct Case {
        const char *name;
        bool czech;
        QStringList items;
        std::string waiting, written; // the result before the write, and once the device took all
    };
    const Case cases[] = {
        {"one, English", false, one,
         "1 record or link taken over by 200140. Write the changes to carry it into the device.",
         "1 record or link taken over by 200140, and written to the device."},
        {"three, English", false, three,
         "3 records and links taken over by 200140. Write the changes to carry them into the device.",
         "3 records and links taken over by 200140, and written to the device."},
        {"one, Czech", true, one, "1 záznam či vazbu převzal přístroj 200140. Zápisem změn se přenese do přístroje.",
         "1 záznam či vazbu převzal přístroj 200140 a je to do něj zapsáno."},
        {"three, Czech", true, three,
         "3 záznamy a vazby převzal přístroj 200140. Zápisem změn je přenesete do přístroje.",
         "3 záznamy a vazby převzal přístroj 200140 a byly do něj zapsány."},
        {"five, Czech", true, five,
         "5 záznamů a vazeb převzal přístroj 200140. Zápisem změn je přenesete do přístroje.",
         "5 záznamů a vazeb převzal přístroj 200140 a byly do něj zapsány."},
        {"a text, English", false, textOne,
         "1 record or link taken over by 200140. It is kept in the project: nothing of it is written into the "
         "device.",
         ""},
        {"two texts, English", false, textTwo,
         "2 records and links taken over by 200140. They are kept in the project: nothing of them is written into "
         "the device.",
         ""},
        {"a text, Czech", true, textOne,
         "1 záznam či vazbu převzal přístroj 200140. Zůstává v projektu: do přístroje se nezapisuje.", ""},
        {"two texts, Czech", true, textTwo,
         "2 záznamy a vazby převzal přístroj 200140. Zůstávají v projektu: nic z nich se do přístroje nezapisuje.", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LngSetDocument(c.czech ? CzechTexts() : EnglishTexts());
        read();
        copy_.SetSourceElement(a);
        copy_.AddDestElement(b);
        copy_.SetCopyMode(CopyMode::Copy);
        for (const QString &name : c.items)
            ASSERT_NE(ItemNamed(name), nullptr) << name.toStdString();
        for (const TZRF8CopyItem *i : Items())
            if (!i->recStr.isEmpty())
                const_cast<TZRF8CopyItem *>(i)->SetState(c.items.contains(i->caption) ? CopyState::Include
                                                                                      : CopyState::Exclude);
        ASSERT_EQ(copy_.StartCopy(), c.items.size());
        EXPECT_EQ(copy_.ResultText().toStdString(), c.waiting);
        if (!c.written.empty()) {
            // The device takes every part the copy changed.
            for (const TZRF8DeviceCopy::TCopyPart &p : copy_.LastCopyParts)
                ClearDeviceRefusal(p.Device, p.Of, p.Index, true);
            read();
            EXPECT_EQ(copy_.ResultText().toStdString(), c.written);
        }
        copy_.SetCopyMode(CopyMode::Info);
    }
}

// The analysis points at link records, channels and devices of the project. When the project
// frees or makes them (a deletion written, a read that rebuilds a link table, a device removed)
// or a link it shows changes, the next look analyses anew: the items name the links as they
// stand, never a freed record, and each item keeps the installer's choice. A source that left
// the project is forgotten. (Run under ASan, a freed record read shows as a report.)
TEST_F(DeviceCopyTest, TheAnalysisFollowsTheLinksAndDevicesOfTheProject)
{
    TZRF8Element *relay = Add(kRelayA);
    TZRF8Element *other = Add(kRelayB);
    TZRF8Element *door = Add(kButtonA);
    TZRF8Element *hall = Add(kButtonB);
    ASSERT_TRUE(relay && other && door && hall && door->Objects && hall->Objects);
    ASSERT_EQ(door->NastavNazev(-1, "Door"), 32);
    ASSERT_EQ(hall->NastavNazev(-1, "Hall"), 32);
    ASSERT_NE(Link(relay, door->Objects->ID), nullptr);
    const auto texts = [&] {
        QStringList out;
        for (const TZRF8DeviceCopy::TItemRow &r : copy_.ItemRows())
            if (r.Item->txRec)
                out << copy_.ItemText(*r.Item);
        return out.join(QStringLiteral(" | ")).toStdString();
    };
    const auto linkRows = [&](bool sent) {
        int n = 0;
        for (TZRF8TxRecDisplay *d = copy_.SearchFirstLink(true, sent); d; d = d->Next)
            ++n;
        return n;
    };
    copy_.SetSourceElement(relay);
    copy_.AddDestElement(other);
    copy_.SetCopyMode(CopyMode::Copy);
    ASSERT_EQ(texts(), "Link from Door (B40120)");
    // The installer's choice of an item outlives the analyses.
    auto *names = const_cast<TZRF8CopyItem *>(ItemNamed("MEM3"));
    ASSERT_NE(names, nullptr);
    names->SetState(CopyState::Exclude);
    EXPECT_FALSE(copy_.FollowProject()) << "nothing changed";

    struct Case {
        const char *name;
        std::function<void()> edit;
        std::string links;
        int received;
    };
    const Case cases[] = {
        {"a second link made in the source's table (a read, the links tab)",
         [&] { ASSERT_NE(Link(relay, hall->Objects->ID), nullptr); },
         "Link from Door (B40120) | Link from Hall (B40140)", 2},
        {"the first link's record freed (a deletion written, a read that rebuilt the table)",
         [&] { relay->DeleteTxRec(relay->PrvniTx, true); }, "Link from Hall (B40140)", 1},
        {"the last link's record freed", [&] { relay->DeleteTxRec(relay->PrvniTx, true); }, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.edit());
        EXPECT_TRUE(copy_.FollowProject());
        EXPECT_EQ(texts(), c.links);
        EXPECT_EQ(linkRows(false), c.received);
        ASSERT_NE(ItemNamed("MEM3"), nullptr);
        EXPECT_FALSE(ItemNamed("MEM3")->IsChecked(true)) << "the choice is kept";
        EXPECT_TRUE(ItemNamed("MEM0")->IsChecked(true));
    }

    // The links the source sends lie in other devices: one freed there, one removed with its
    // device.
    ASSERT_NE(Link(relay, door->Objects->ID), nullptr);
    ASSERT_NE(Link(other, door->Objects->ID), nullptr);
    copy_.SetSourceElement(door);
    copy_.AddDestElement(hall);
    ASSERT_EQ(texts(), "Link in 200120 | Link in 200140");
    relay->DeleteTxRec(relay->PrvniTx, true);
    EXPECT_EQ(copy_.ResultText(), QString());
    EXPECT_TRUE(copy_.FollowProject());
    EXPECT_EQ(texts(), "Link in 200140");
    other->Platny = false;
    other->Lock = 0;
    project_.Elements->ArrayClear(acInvalid);
    EXPECT_TRUE(copy_.FollowProject());
    EXPECT_EQ(texts(), "");
    EXPECT_EQ(linkRows(true), 0);

    // The source itself removed: forgotten, with every item.
    door->Platny = false;
    door->Lock = 0;
    project_.Elements->ArrayClear(acInvalid);
    copy_.FollowProject();
    EXPECT_EQ(copy_.iSource, nullptr);
    EXPECT_EQ(copy_.ItemRows().size(), 1u) << "the root alone";
}
