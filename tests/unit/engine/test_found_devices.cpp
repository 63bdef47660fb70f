// The command engine's side of found devices and of what a reply leaves behind: NewIDProcess
// over the real catalogue and a project list, the signal strength of replies, and the names
// and places decoded after the names memory was read. The engine's RMSendCmd is bound to a
// recorder and replies are handed to ProcessMsg as the message layer would; the whole road
// through the simulator is tests/e2e/test_app_e2e.cpp.
#include "engine/CommandEngine.h"
#include "base/AppPaths.h"
#include "base/Services.h"
#include "model/Object.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The real catalogue (built-in table only) and an empty project list.
struct Project {
    QTemporaryDir empty;
    TZRF8Elements list;
    TManualClock clock;
    Project()
    {
        SetClock(&clock);
        InstallDeviceCatalogue();
        AppPaths::SetProgramFolder(empty.path());
        AppPaths::SetDataFolder(empty.path());
        TZRF8InitElement::FillInitElements();
        SetProjectElements(&list);
    }
    ~Project()
    {
        SetProjectElements(nullptr);
        list.Clear(acForce);
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        SetXmlElementReader(nullptr);
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
        SetClock(nullptr);
    }
};

// A search answer as the message layer decodes it: the device heard the search at `heard`,
// the transceiver heard the answer at `rssi`; routed back through `hop` when given.
TZRF8Message Answer(int32_t id, int8_t rssi, int8_t heard, uint8_t flags, int32_t hop = 0)
{
    TZRF8Message m;
    InitZRF8Message(m);
    m.MsgType = 0x85;
    m.DevID = uint32_t(id);
    m.DevID2 = 0x15;
    m.RSSI = rssi;
    m.DecodeState = 0;
    const Bytes d{
        18, 0x85, 0x15, uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), uint8_t(heard), 1, 2, flags, 0, 0, 0, 0, 0, 0,
        0,  0,    0};
    std::copy(d.begin(), d.end(), m.MsgData);
    if (hop) {
        m.RouteState = 0xC8; // one repeater, on the way back at the transceiver
        m.RID.RouteID[0] = hop;
    }
    return m;
}

// A transmitter's own telegram (listening).
TZRF8Message Telegram(int32_t id, uint8_t type, int8_t rssi)
{
    TZRF8Message m;
    InitZRF8Message(m);
    m.MsgType = type;
    m.DevID = uint32_t(id);
    m.RSSI = rssi;
    m.DecodeState = 0;
    const Bytes d{6, type, 0x80, uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), 1};
    std::copy(d.begin(), d.end(), m.MsgData);
    return m;
}

TZRF8Element *ProjectDevice(Project &p, int32_t id, int32_t arrayIdent)
{
    std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, 0);
    EXPECT_NE(e, nullptr);
    e->ArrayIdent = arrayIdent;
    return p.list.Add(std::move(e), true);
}

constexpr int32_t kRelay = 0x201B2C, kShutter = 0x241000, kButton = 0x400123;

} // namespace

TEST(NewIDProcess, SearchAnswersCreateSearchResultsWithRouteStrengthAndFlagByte)
{
    Project p;
    TZRF8Kernel k;
    TZRF8Message a = Answer(kRelay, -52, -64, 0x5A);
    TZRF8Element *relay = k.NewIDProcess(nullptr, kRelay, uint8_t(-64), &a, 0x85);
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(p.list.SearchElementID(kRelay, ElementList::All, true), relay);
    EXPECT_EQ(relay->ArrayIdent, ElementList::Search1);
    EXPECT_TRUE(relay->ZmenaZobrazeni);
    ASSERT_GE(relay->MemBase.Mem.size(), 32u);
    EXPECT_EQ(relay->MemBase.Mem[26], 0x5A);
    EXPECT_FALSE(relay->RID.HasRoute(-999));
    EXPECT_EQ(int8_t(relay->RssiArray[0].Rssi), -52);
    EXPECT_EQ(int8_t(relay->RssiArray[2].Rssi), -64); // its own report of the search

    // Through a repeater: the route the answer came is the device's route.
    TZRF8Message b = Answer(kShutter, -55, -71, 0x10, kRelay);
    TZRF8Element *shutter = k.NewIDProcess(nullptr, kShutter, uint8_t(-71), &b, 0x85);
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(shutter->RID.RouteID[0], kRelay);
    EXPECT_EQ(shutter->RID.RouteID[1], 0);
    EXPECT_EQ(int8_t(shutter->RssiArray[1].Rssi), -55);
    EXPECT_EQ(shutter->RssiArray[1].ID, kRelay);
    EXPECT_EQ(int8_t(shutter->RssiArray[3].Rssi), -71);

    // Found again, now directly: the same element; a search result takes the new way.
    TZRF8Message c = Answer(kShutter, -60, -58, 0x11);
    EXPECT_EQ(k.NewIDProcess(nullptr, kShutter, uint8_t(-58), &c, 0x85), shutter);
    EXPECT_FALSE(shutter->RID.HasRoute(-999));
    EXPECT_EQ(shutter->MemBase.Mem[26], 0x11);
    EXPECT_EQ(p.list.Count(ElementList::All), 2);
}

TEST(NewIDProcess, ProjectDeviceKeepsItsRouteAndRemovedOnesComeBackAsFound)
{
    Project p;
    TZRF8Kernel k;
    TZRF8Element *own = ProjectDevice(p, kShutter, ElementList::Real);
    own->RID.SetRouteIDs(0x223344, 0, 0, 0);
    TZRF8Message a = Answer(kShutter, -50, -51, 0x22, kRelay);
    EXPECT_EQ(k.NewIDProcess(nullptr, kShutter, 0, &a, 0x85), own);
    EXPECT_EQ(own->ArrayIdent, ElementList::Real);
    EXPECT_EQ(own->RID.RouteID[0], 0x223344);
    EXPECT_EQ(own->MemBase.Mem[26], 0x22);
    EXPECT_EQ(int8_t(own->RssiArray[1].Rssi), -50);

    // A removed element still in the list is marked found: by search without a device
    // telegram type, heard for types 0-15.
    struct Case {
        int32_t type;
        int32_t mark;
    };
    for (const Case c :
         {Case{-1, ElementList::Search1}, Case{0x85, ElementList::Search1}, Case{3, ElementList::Search2}}) {
        own->ArrayIdent = ElementList::Removed;
        EXPECT_EQ(k.NewIDProcess(nullptr, kShutter, 0, nullptr, c.type), own) << c.type;
        EXPECT_EQ(own->ArrayIdent, c.mark) << c.type;
    }
    EXPECT_EQ(p.list.Count(0xFFFF), 1);
}

// The search lists only what the project lacks: a project device that answers or is heard is
// told apart (once), a found or removed one is listed instead, and an ID typed without a
// message tells nothing.
TEST(NewIDProcess, ProjectDevicesThatAnswerOrAreHeardAreToldOnce)
{
    Project p;
    TZRF8Kernel k;
    TZRF8Element *own = ProjectDevice(p, kShutter, ElementList::Real);
    TZRF8Message a = Answer(kShutter, -50, -51, 0x22);
    EXPECT_EQ(k.NewIDProcess(nullptr, kShutter, 0, &a, 0x85), own);
    EXPECT_EQ(k.NewIDProcess(nullptr, kShutter, 0, &a, 0x85), own);
    TZRF8Message t = Telegram(kButton, 3, -80);
    TZRF8Element *heard = k.NewIDProcess(nullptr, kButton, uint8_t(-80), &t, 3);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(k.ProjectAnswers, std::vector<int32_t>{kShutter});
    heard->ArrayIdent = ElementList::Real;
    EXPECT_EQ(k.NewIDProcess(nullptr, kButton, uint8_t(-80), &t, 3), heard);
    EXPECT_EQ(k.ProjectAnswers, (std::vector<int32_t>{kShutter, kButton}));
    // Typed, or removed and found again: nothing told.
    EXPECT_EQ(k.NewIDProcess(nullptr, kRelay, 0, nullptr, -1)->ArrayIdent, ElementList::NewFromCatalogue);
    own->ArrayIdent = ElementList::Removed;
    EXPECT_EQ(k.NewIDProcess(nullptr, kShutter, 0, &a, 0x85), own);
    EXPECT_EQ(k.ProjectAnswers.size(), 2u);
}

TEST(NewIDProcess, RefusedIDsListeningAndIDsWithoutMessage)
{
    Project p;
    TZRF8Kernel k;
    TZRF8Message t = Telegram(kButton, 3, -80);
    // The end notice of a search, IDs outside the radio system, a family the catalogue does
    // not know: nothing is made.
    EXPECT_EQ(k.NewIDProcess(nullptr, 0, 0, nullptr, -1), nullptr);
    EXPECT_EQ(k.NewIDProcess(nullptr, 0xF01234, 0, nullptr, -1), nullptr);
    EXPECT_EQ(k.NewIDProcess(nullptr, 0xB21234, 0, nullptr, -1), nullptr);
    TZRF8Message unknown = Answer(0x0A1B2C, -50, -50, 0);
    EXPECT_EQ(k.NewIDProcess(nullptr, 0x0A1B2C, 0, &unknown, 0x85), nullptr);
    EXPECT_EQ(p.list.Count(0xFFFF), 0);

    // Heard while listening: a device of the project made from its telegram.
    TZRF8Element *button = k.NewIDProcess(nullptr, kButton, uint8_t(-80), &t, 3);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ArrayIdent, ElementList::Search2);
    EXPECT_EQ(int8_t(button->RssiArray[4].Rssi), -80);

    // An ID the user typed: made from the ID alone, nothing to record.
    TZRF8Element *typed = k.NewIDProcess(nullptr, kRelay, 0, nullptr, -1);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->ArrayIdent, ElementList::NewFromCatalogue);
    EXPECT_EQ(typed->RssiArray[0].Rssi, 0);

    // A transceiver's telegram is taken as if it came without one.
    TZRF8Message own = Telegram(0xE01234, 3, -40);
    TZRF8Element *pcb = k.NewIDProcess(nullptr, 0xE01234, 0, &own, 3);
    ASSERT_NE(pcb, nullptr);
    EXPECT_EQ(pcb->ArrayIdent, ElementList::NewFromCatalogue);
    EXPECT_EQ(pcb->RssiArray[4].Rssi, 0);
    EXPECT_EQ(p.list.Count(0xFFFF), 3);

    // Without an open project nothing is made.
    SetProjectElements(nullptr);
    EXPECT_EQ(k.NewIDProcess(nullptr, kShutter, 0, nullptr, -1), nullptr);
}

// A transmitter typed in the listening window's developer item: whatever list it stands in, a
// transmitter ends up heard (or stays in the project); an ID that names no transmitter makes
// nothing and changes nothing.
TEST(HeardIDProcess, TransmittersBecomeHeardOthersAreRefused)
{
    Project p;
    TZRF8Kernel k;
    constexpr int32_t kOwnButton = 0x400124, kFound = 0x400125, kGone = 0x400126, kNew = 0x400127;
    ProjectDevice(p, kOwnButton, ElementList::Real);
    ProjectDevice(p, kFound, ElementList::Search1);
    ProjectDevice(p, kGone, ElementList::Removed);
    TZRF8Element *relay = ProjectDevice(p, kRelay, ElementList::Search1);
    struct Case {
        int32_t id;
        bool taken;
        int32_t arrayIdent; // after the call
    };
    const Case cases[] = {
        {kOwnButton, true, ElementList::Real},
        {kFound, true, ElementList::Search1 | ElementList::Search2},
        {kGone, true, ElementList::Search2},
        {kNew, true, ElementList::Search2},
        {kRelay, false, ElementList::Search1}, // a receiver, not a transmitter
        {0xF01234, false, 0},                  // outside the radio system
        {kShutter, false, 0},                  // the catalogue makes no transmitter of it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        TZRF8Element *e = k.HeardIDProcess(c.id);
        EXPECT_EQ(e != nullptr, c.taken);
        TZRF8Element *inList = p.list.SearchElementID(c.id, ElementList::All | ElementList::Removed, true);
        if (c.arrayIdent == 0) {
            EXPECT_EQ(inList, nullptr);
            continue;
        }
        ASSERT_NE(inList, nullptr);
        EXPECT_EQ(inList->ArrayIdent, c.arrayIdent);
        if (c.taken) {
            EXPECT_EQ(e, inList);
        }
    }
    EXPECT_EQ(relay->ArrayIdent, ElementList::Search1);
    SetProjectElements(nullptr);
    EXPECT_EQ(k.HeardIDProcess(kNew + 1), nullptr);
}

// A session through a recorder: each reply is what the device answers to the last command.
TEST(KernelReplies, StrengthOfRepliesAndNamesAfterTheNamesMemory)
{
    TManualClock clock;
    SetClock(&clock);
    TZRF8Kernel k;
    TZRF8Element e;
    e.ID = kRelay;
    e.Platny = true;
    e.ArrayIdent = ElementList::Real;
    e.CMDIMode = CMDIModes::Normal;
    e.SetCMDIHoldTime(600000);
    for (int i = 0; i < 2; ++i) {
        e.ObjectChain.Append(std::make_unique<TZRF8Object>(&e, i))->Index = i;
    }
    e.ObjNum = 2;
    TZRF8Message cmd;
    k.RMSendCmd = [&](PZRF8Message m) {
        cmd = *m;
        m->DecodeState = ZRF8_MSG_TRANSF;
        return ZRF8_MSG_TRANSF;
    };
    auto reply = [&](const Bytes &data, int8_t rssi) {
        TZRF8Message r;
        InitZRF8Message(r);
        r.MsgType = uint8_t(cmd.MsgType | 1);
        r.DevID = uint32_t(kRelay);
        r.RSSI = rssi;
        const uint16_t c = uint16_t(((cmd.MsgData[7] << 8) | cmd.MsgData[8]) + 1);
        const Bytes head{uint8_t(8 + data.size()), r.MsgType, 0x15, 0x20, 0x1B, 0x2C, 0, uint8_t(c >> 8), uint8_t(c)};
        std::copy(head.begin(), head.end(), r.MsgData);
        std::copy(data.begin(), data.end(), r.MsgData + 9);
        k.ProcessMsg(nullptr, &r);
    };

    e.MemOBJName.State = MemState::ReadRequested;
    ASSERT_EQ(k.Login(&e, true), 1);
    reply({}, -61);
    ASSERT_EQ(k.LoginState, lsConnect);
    EXPECT_EQ(int8_t(e.RssiArray[0].Rssi), -61);

    // Names memory: three labels; the device's with a place and a UTF-8 name, channel 1 with
    // its own place, channel 0 without one.
    Bytes img(96, 0);
    const Bytes dev{0x22, 1, 2, 5, 0x13, 4, 2, 1, 1, 'K', 'u', 'c', 'h', 'y', 0xC5, 0x88};
    const Bytes ch1{0x20, 3, 1, 0x8A, 0x21, 0, 0, 0, 'F', 'a', 'n'};
    std::copy(dev.begin(), dev.end(), img.begin());
    img[32] = 0;
    std::memcpy(img.data() + 33, "Light", 5);
    std::copy(ch1.begin(), ch1.end(), img.begin() + 64);
    ASSERT_EQ(cmd.MsgData[9], 0x03);
    reply({0x03, 0x00, 0x60 | 3, 0, 1, 0, 0}, -62); // 96 bytes, segment code 3
    for (int addr = 0; addr < 96; addr += 32) {
        ASSERT_EQ(cmd.MsgData[9], 0x43) << addr;
        Bytes seg{0x43, 0x00, uint8_t(addr | 3)};
        seg.insert(seg.end(), img.begin() + addr, img.begin() + addr + 32);
        reply(seg, int8_t(-63 - addr / 32));
    }
    EXPECT_EQ(e.MemOBJName.State, MemState::Read);
    EXPECT_EQ(int8_t(e.RssiArray[0].Rssi), -65);

    EXPECT_TRUE(e.Umisteni.Enabled);
    EXPECT_EQ(e.Umisteni.Section, 1);
    EXPECT_EQ(e.Umisteni.Floor, 2);
    EXPECT_EQ(e.Umisteni.Room, 5);
    EXPECT_EQ(e.Umisteni.Col, 1);
    EXPECT_EQ(e.Umisteni.Row, 3);
    EXPECT_EQ(e.Umisteni.DefGroup, 4);
    EXPECT_EQ(e.Umisteni.UserGroup, 0x0102);
    const TZRF8Place &p1 = e.ObjectOfIndex(1)->PlaceData;
    EXPECT_TRUE(p1.Enabled);
    EXPECT_EQ(p1.Section, 3);
    EXPECT_EQ(p1.Room, 10);
    EXPECT_TRUE(p1.Cabinet);
    const TZRF8Place &p0 = e.ObjectOfIndex(0)->PlaceData;
    EXPECT_FALSE(p0.Enabled);
    EXPECT_EQ(p0.Section, 1); // the device's place
    EXPECT_EQ(p0.Room, 5);
    EXPECT_EQ(e.Nazev(-1, true), QStringLiteral("Kuchyň"));
    EXPECT_EQ(e.Nazev(0, true), QStringLiteral("Light"));
    EXPECT_EQ(e.Nazev(1, true), QStringLiteral("Fan"));
    k.ClearLastPrvek(stCMDIOff);
    SetClock(nullptr);
}
