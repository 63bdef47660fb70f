// A device that refuses what the program writes or reads, against corvane-sim running inside the
// test (so that a test can make a memory or a channel's configuration read only, a memory refuse
// its reads, or a channel refuse its scene and priority commands or the device a joint command),
// through the program's kernels and controller: the write's report names the device as not
// written, with the device's reason and what the project shows after it; Read all names a device
// that refused a read as not read, and why; the device copy says "written" only of what the
// device took. And the scenes Write all writes, values of two and three bytes: they go out in
// the device's byte order and read back equal.
#include "app/AppController.h"
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devcopy/DeviceCopy.h"
#include "engine/CommandEngine.h"
#include "links/LinkAnalysis.h"
#include "model/DeviceRefusals.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/Route.h"
#include "model/WindowTitle.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRelay2 = 0x201B2C, kButton = 0xBF1234;
constexpr int32_t kCopyFrom = 0x201B2C, kCopyTo = 0x201B40;
// Two relays that obey wall button kSendFrom; the second's link table is full. The clone of
// kSendFrom is kSendTo.
constexpr int32_t kHall = 0x201C10, kPorch = 0x201C20, kSendFrom = 0xBF1234, kSendTo = 0xBF1235;

class RefusalE2E : public ::testing::Test {
protected:
    // building: the simulator's building; project: a project file to open (empty: the devices
    // are found by their IDs and read, as the search tab makes them).
    RefusalE2E(std::string building, QString project) : building_(std::move(building)), project_(std::move(project)) {}

    void SetUp() override
    {
        ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
        program_.Install();
        SetPrompt(&prompt_);
        sim::SimOptions o;
        o.pty = false;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        air_ = std::make_unique<sim::SimAir>(*sim_);
        sim::Building building;
        ASSERT_TRUE(sim::LoadBuilding(building_, building, &error)) << error;
        sim::Populate(*air_, building);

        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        if (!project_.isEmpty()) {
            const QString project = program_.FilePath("project.k5c");
            ASSERT_TRUE(QFile::copy(project_, project));
            QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
            ASSERT_EQ(c_->ProjectOpen(project, false, false), 1);
        }
        ASSERT_GT(k_->Kom().SetSetupString(QString::fromStdString(sim_->TcpSetupString())), 0);
        ASSERT_GT(c_->ConnectToggle(), 0);
        ASSERT_TRUE(Pump([&] { return c_->Connected() && k_->Kom().IsSnifferMode() > 0; }, kWaitHangGuardMs));
    }
    void TearDown() override
    {
        c_.reset();
        k_.reset();
        air_.reset();
        sim_.reset();
        SetPrompt(nullptr);
    }

    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    static TZRF8Element *Find(int32_t id) { return ProjectElements()->SearchElementID(id, ElementList::Real, true); }
    sim::SimSessionDevice &Sim(int32_t id)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(air_->Device(uint32_t(id)));
        EXPECT_NE(d, nullptr) << std::hex << id;
        return *d;
    }
    // The texts the prompt showed since the last look.
    QStringList Shown()
    {
        QStringList texts;
        for (const TScriptedPrompt::Call &call : prompt_.Calls())
            texts << call.text;
        prompt_.Clear();
        return texts;
    }
    // Read all, after the user's yes, until its end is told; what it told.
    std::string ReadAll()
    {
        prompt_.Queue(TPromptAnswer::Yes);
        EXPECT_GT(c_->ReadAll(), 0);
        EXPECT_TRUE(Pump([&] { return !k_->ReadAllRunning() && prompt_.Calls().size() >= 2; }, 60000));
        const QStringList shown = Shown();
        return (shown.size() == 2 ? shown[1] : shown.join(QStringLiteral(" | "))).toStdString();
    }
    // Write all, after the user's yes, until its end is told; what it told.
    std::string WriteAll()
    {
        Shown();
        prompt_.Queue(TPromptAnswer::Yes);
        EXPECT_GT(c_->WriteAll(), 0);
        EXPECT_TRUE(Pump([&] { return !k_->WriteRunning() && prompt_.Calls().size() >= 2; }, 60000));
        const QStringList shown = Shown();
        return (shown.size() == 2 ? shown[1] : shown.join(QStringLiteral(" | "))).toStdString();
    }
    // A write started by start, until its end is told; what it told.
    std::string Write(const std::function<void()> &start)
    {
        Shown();
        start();
        EXPECT_TRUE(Pump([&] { return !k_->WriteRunning() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
        return Shown().join(QStringLiteral(" | ")).toStdString();
    }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TScriptedPrompt prompt_;
    std::string building_;
    QString project_;
    std::unique_ptr<sim::SimTransceiver> sim_;
    std::unique_ptr<sim::SimAir> air_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
};

// The example building with its project.
class RefusalE2EExample : public RefusalE2E {
protected:
    RefusalE2EExample()
        : RefusalE2E(FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                     QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"))
    {
    }
};

// The scene memory (4) of the example's two-channel relay: a size byte per channel (two, three
// or none), then the 16 scenes as rows holding the channels' values side by side, most
// significant byte first; value(channel, scene, byte) gives each byte.
sim::Bytes SceneMemory(int size1, int size2, const std::function<uint8_t(int, int, int)> &value)
{
    sim::Bytes m{uint8_t(size1), uint8_t(size2)};
    for (int scene = 0; scene < 16; ++scene) {
        for (int b = 0; b < size1; ++b)
            m.push_back(value(0, scene, b));
        for (int b = 0; b < size2; ++b)
            m.push_back(value(1, scene, b));
    }
    m.resize((m.size() + 7) & ~size_t(7), 0xFF);
    return m;
}

// Two relays of one kind, the second new from the factory, found and read into a new project.
class RefusalE2ECopy : public RefusalE2E {
protected:
    RefusalE2ECopy() : RefusalE2E(FENDRAL_SOURCE_DIR "/tests/fixtures/devcopy_building.xml", QString()) {}

    // The devices join the project as the search tab makes them.
    void Join(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids) {
            TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
            ASSERT_NE(e, nullptr);
            e->ArrayIdent = ElementList::Real;
        }
    }
};

} // namespace

// What the installer edited in a memory, a channel's configuration or the link table that the
// device holds read only: the device answers the write with "read only", the engine reads back
// what the device holds (or hands the link record to the table), and the write's report names the
// device as not written, with the reason, and says that the project shows the device's content.
// The device's own content is untouched, and so is the project's other devices' report.
TEST_F(RefusalE2EExample, AWriteTheDeviceRefusesIsToldAsNotWrittenWithItsReason)
{
    ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    TZRF8Element *e = Find(kRelay2);
    sim::SimSessionDevice &d = Sim(kRelay2);
    const QString notWritten = QStringLiteral("Write changes: 0 of 1 device written.\nNot written:\nKuchyň (201B2C): ");
    const QString button = DeviceNameOrKind(*Find(kButton)) + QStringLiteral(" (BF1234)");

    struct Case {
        const char *name;
        std::function<void()> refuse, edit, write;
        QString told;
        std::function<void()> after;
    };
    const sim::Bytes names = d.MemoryImage(3), links = d.MemoryImage(7);
    const Case cases[] = {
        {"an edited name in the names memory, held read only; Write changes", [&] { d.SetMemory(3, names, 3, true); },
         [&] {
             ASSERT_GE(e->NastavNazev(-1, QStringLiteral("Spíž")), 0);
             e->MemOBJName.State = MemState::Changed;
         },
         [&] { c_->WriteChanges(); },
         notWritten + QStringLiteral("memory 3 is read only (the project now shows what the device holds)"),
         [&] {
             EXPECT_EQ(e->Nazev(-1, false).toStdString(), "Kuchyň");
             EXPECT_EQ(e->MemOBJName.State, MemState::Read);
             EXPECT_EQ(d.MemoryImage(3), names);
         }},
        {"an edited setting of a channel whose configuration the device holds read only; the popup's Write",
         [&] {
             sim::SimObject o = d.Object(0);
             o.configReadOnly = true;
             d.SetObject(0, o);
         },
         [&] {
             e->ObjectOfIndex(0)->MemConfig = {0x01, 0x81};
             e->ObjectOfIndex(0)->MemConfigState = MemState::Changed;
         },
         [&] {
             c_->Popup.PopupElement = e;
             c_->Popup.PopupObject = nullptr;
             EXPECT_TRUE(c_->Popup.Run(TPopupItem::TreePopupWriteDirect));
         },
         notWritten + QStringLiteral(
                          "the configuration of channel 1 is read only (the project now shows what the device holds)"),
         [&] {
             EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, (TBytes{0x01, 0x80}));
             EXPECT_EQ(e->ObjectOfIndex(0)->MemConfigState, MemState::Read);
             EXPECT_EQ(d.Object(0).config, (sim::Bytes{0x01, 0x80}));
         }},
        {"a new link in the link table, held read only; Write changes", [&] { d.SetMemory(7, links, 3, true); },
         [&] { ASSERT_NE(e->NewTxRec(16, kButton), nullptr); }, [&] { c_->WriteChanges(); },
         notWritten + QStringLiteral("the link from ") + button +
             QStringLiteral(" was not taken: the link table is read only (the project now shows what the device "
                            "holds)"),
         [&] {
             for (const TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
                 EXPECT_FALSE(r->GetID() == kButton && !r->HoldsNoLink()) << r->Adresa;
             EXPECT_EQ(d.MemoryImage(7), links);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.refuse();
        c.edit();
        EXPECT_EQ(Write(c.write), c.told.toStdString());
        c.after();
        ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek(); }, kWaitHangGuardMs));
    }

    // The device takes the write again: written, and told so.
    d.SetMemory(3, names, 3, false);
    ASSERT_GE(e->NastavNazev(-1, QStringLiteral("Spíž")), 0);
    e->MemOBJName.State = MemState::Changed;
    EXPECT_EQ(Write([&] { c_->WriteChanges(); }), "Write changes: 1 of 1 device written.\nWritten:\nSpíž (201B2C)");
}

// A memory whose segment reads the device refuses: Read all names the device as not read, with
// the device's reason; a memory the device answers that it lacks does not count against it.
TEST_F(RefusalE2EExample, AReadTheDeviceRefusesIsToldAsNotRead)
{
    Sim(kRelay2).SetMemoryReadRefusal(3, 0xB0);
    EXPECT_EQ(ReadAll(), "Read all: 2 of 3 devices read.\nNot read:\nKuchyň (201B2C): memory 3: the device does not "
                         "support the command");
    EXPECT_EQ(Find(kRelay2)->MemOBJName.State, MemState::None);
    EXPECT_EQ(Find(kRelay2)->MemBase.State, MemState::Read);

    // Answered again: read, and told so.
    Sim(kRelay2).SetMemoryReadRefusal(3, 0);
    EXPECT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
}

namespace {

// The links the project holds in a device: address, sender and state of every record in use.
std::vector<std::string> HeldLinks(const TZRF8Element *e)
{
    std::vector<std::string> held;
    for (const TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
        if (!r->HoldsNoLink())
            held.push_back(std::to_string(r->Adresa) + ": " + IDToHexStr(r->GetID()).toStdString() + " " +
                           TZRF8TxRec::StateText(r->State).toStdString());
    return held;
}

// A link table of four slots whose first `used` slots hold a link of the button.
sim::Bytes ButtonLinks(int used)
{
    sim::Bytes table(64, 0xFF);
    for (int slot = 0; slot < used; ++slot) {
        const sim::Bytes rec{0xBF, 0x12, 0x34, 0x81, 0, 0, 0, uint8_t(1 << (slot % 2)), 0, 0, 0, 0, 0, 0, 0, 0};
        std::copy(rec.begin(), rec.end(), table.begin() + 16 * slot);
    }
    return table;
}

} // namespace

// The device refuses the read of its link table part-way, with an error status other than "not
// found" (from its second slot on, or from its first): Read all names it as not read, with the
// reason. What the device gave is in the project; the slots it did not give are not taken as
// free, though the project knew them empty: the device holds links there (made with another
// project), so no new link is offered onto the device, none is placed there, and nothing waits to
// be written over them. Read whole again, the table has its one free slot for a new link.
TEST_F(RefusalE2EExample, ALinkTableReadRefusedPartWayLeavesTheRestOfTheTableUnknownNotFree)
{
    ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    sim::SimSessionDevice &d = Sim(kRelay2);
    TZRF8Element *e = Find(kRelay2);
    TZRF8Object *button = Find(kButton)->Objects;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(HeldLinks(e).empty());
    ASSERT_NE(VazbyCrossAnalyse(button, e->ObjectOfIndex(0), nullptr, false) & Vazby::NewTx, 0u);
    const sim::Bytes links = ButtonLinks(3);
    d.SetMemory(7, links);

    const struct {
        const char *name;
        uint8_t status;
        int from;
        QString told;
        std::vector<std::string> held;
    } cases[] = {
        {"from the second slot on", 0xA0, 16, QStringLiteral("memory 7: the address is invalid"), {"0: BF1234 [READ]"}},
        {"from the first slot on",
         0xB0,
         0,
         QStringLiteral("memory 7: the device does not support the command"),
         {"0: BF1234 [READ]"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        d.SetMemoryReadRefusal(7, c.status, c.from);
        EXPECT_EQ(
            ReadAll(),
            (QStringLiteral("Read all: 2 of 3 devices read.\nNot read:\nKuchyň (201B2C): ") + c.told).toStdString());
        EXPECT_EQ(e->MemTx.State, MemState::None);
        EXPECT_EQ(HeldLinks(e), c.held);
        const uint32_t offered = VazbyCrossAnalyse(button, e->ObjectOfIndex(0), nullptr, false);
        EXPECT_EQ(offered & (Vazby::NewTx | Vazby::Retr | Vazby::PR), 0u) << VazbyFlagsToStr(offered).toStdString();
        EXPECT_EQ(VazbyNewTxRefusal(button, e->ObjectOfIndex(0)).toStdString(),
                  "No link: Kuchyň did not give its whole link table; read it again to find a free slot.");
        TZRF8TxRec *made = e->NewTxRec(TXREC_SLOT, kButton);
        EXPECT_EQ(made, nullptr) << "a new link placed in slot " << made->Adresa / TXREC_SLOT;
        if (made)
            e->DeleteSens(made, true, false, false);
        EXPECT_EQ(Write([&] { c_->WriteChanges(); }), "Write changes: no device of the project has changes to write.");
        EXPECT_EQ(d.MemoryImage(7), links);
        // "Write all" writes what the project knows of the table, not the slots it was not given.
        const std::string all = Write([&] {
            prompt_.Queue(TPromptAnswer::Yes);
            c_->WriteAll();
        });
        EXPECT_NE(all.find("Write all: 3 of 3 devices written."), std::string::npos) << all;
        EXPECT_EQ(d.MemoryImage(7), links);
        EXPECT_EQ(HeldLinks(e), c.held);
    }

    // The device gives its whole table again: its links are the project's, and a new link takes
    // the one free slot.
    d.SetMemoryReadRefusal(7, 0);
    ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    EXPECT_EQ(HeldLinks(e), (std::vector<std::string>{"0: BF1234 [READ]", "16: BF1234 [READ]", "32: BF1234 [READ]"}));
    EXPECT_NE(VazbyCrossAnalyse(button, e->ObjectOfIndex(0), nullptr, false) & Vazby::NewTx, 0u);
    EXPECT_EQ(VazbyNewTxRefusal(button, e->ObjectOfIndex(0)).toStdString(), "");
    const TZRF8TxRec *made = e->NewTxRec(TXREC_SLOT, kButton);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Adresa, 48);
}

// The device refuses to erase a link the installer deleted (its link table read only, or the
// address refused): the write's report names the device as not written, with the device's reason
// and the link it kept, and the project shows the link as the device holds it, nothing left to
// write. The device's table is untouched.
TEST_F(RefusalE2EExample, ALinkErasureTheDeviceRefusesIsToldAsNotWrittenAndTheLinkShownAsHeld)
{
    sim::SimSessionDevice &d = Sim(kRelay2);
    TZRF8Element *e = Find(kRelay2);
    const sim::Bytes links = ButtonLinks(2);
    const QString link = QStringLiteral("the deletion of the link from ") + DeviceNameOrKind(*Find(kButton)) +
                         QStringLiteral(" (BF1234) was not taken: ");
    const struct {
        const char *name;
        std::function<void()> refuse;
        QString reason;
    } cases[] = {
        {"the link table held read only", [&] { d.SetMemory(7, links, 3, true); },
         QStringLiteral("the link table is read only")},
        {"the record's address refused", [&] { d.SetRecordEraseRefusal(7, 0xA0); },
         QStringLiteral("the link table: the address is invalid")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        d.SetMemory(7, links);
        ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
        const std::vector<std::string> held{"0: BF1234 [READ]", "16: BF1234 [READ]"};
        ASSERT_EQ(HeldLinks(e), held);
        c.refuse();
        // The second link deleted, as the links tab deletes it.
        TZRF8TxRec *second = e->GetTxRecByAddr(16, false, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(e->DeleteSens(second, false, false, true), 1);
        ASSERT_EQ(HeldLinks(e), std::vector<std::string>{held[0]});

        EXPECT_EQ(Write([&] { c_->WriteChanges(); }),
                  (QStringLiteral("Write changes: 0 of 1 device written.\nNot written:\nKuchyň (201B2C): ") + link +
                   c.reason + QStringLiteral(" (the project now shows what the device holds)"))
                      .toStdString());
        EXPECT_EQ(HeldLinks(e), held);
        EXPECT_EQ(d.MemoryImage(7), links);
        EXPECT_EQ(Write([&] { c_->WriteChanges(); }), "Write changes: no device of the project has changes to write.");
        d.SetRecordEraseRefusal(7, 0);
    }
}

// The device copy says that what the destination took over was written only when the device took
// it: a destination that holds its names read only takes the settings of its base memory, not the
// names, and the copy's result says so with the device's reason.
TEST_F(RefusalE2ECopy, TheCopysResultSaysWrittenOnlyOfWhatTheDeviceTook)
{
    ASSERT_NO_FATAL_FAILURE(Join({kCopyFrom, kCopyTo}));
    ASSERT_EQ(ReadAll(), "Read all: 2 of 2 devices read.");
    TZRF8Element *from = Find(kCopyFrom), *to = Find(kCopyTo);
    sim::SimSessionDevice &d = Sim(kCopyTo);
    const sim::Bytes names = d.MemoryImage(3);
    d.SetMemory(3, names, 3, true);

    TZRF8DeviceCopy copy;
    c_->BindDeviceCopy(copy);
    copy.SetCopyMode(CopyMode::Copy);
    copy.SetSourceElement(from);
    copy.AddDestElement(to);
    const int32_t taken = copy.StartCopy();
    ASSERT_GT(taken, 0);
    EXPECT_EQ(to->MemBase.Mem[28], 7);
    EXPECT_EQ(to->MemOBJName.State, MemState::Changed);
    // The copy names an unnamed destination by its ID; the report by its kind and ID.
    const QString copyDest = QStringLiteral("201B40"), dest = DeviceNameOrKind(*to) + QStringLiteral(" (201B40)");
    EXPECT_EQ(copy.ResultText().toStdString(),
              (QString::number(taken) + QStringLiteral(" records and links taken over by ") + copyDest +
               QStringLiteral(". Write the changes to carry them into the device."))
                  .toStdString());

    EXPECT_EQ(Write([&] { c_->WriteChanges(); }),
              (QStringLiteral("Write changes: 0 of 1 device written.\nNot written:\n") + dest +
               QStringLiteral(": memory 3 is read only (the project now shows what the device holds)"))
                  .toStdString());
    EXPECT_EQ(copy.ResultText().toStdString(),
              (QString::number(taken) + QStringLiteral(" records and links taken over by ") + copyDest +
               QStringLiteral(", but the device did not take all of it: memory 3 is read only (the project now shows "
                              "what the device holds)."))
                  .toStdString());
    // The base memory went in; the names did not, and the project shows the device's.
    EXPECT_EQ(d.MemoryImage(0)[28], 7);
    EXPECT_EQ(d.MemoryImage(3), names);
    EXPECT_EQ(to->Nazev(1, false).toStdString(), "");
}

// A read of the destination before any write ("Read all", or one device's Read from its popup or
// Ctrl+R) replaces what the copy took over with what the device holds: nothing of it reached the
// device, and the result says so instead of "written". Written first, it stays written.
TEST_F(RefusalE2ECopy, ACopyThatAReadReplacedBeforeAnyWriteIsNotToldAsWritten)
{
    ASSERT_NO_FATAL_FAILURE(Join({kCopyFrom, kCopyTo}));
    ASSERT_EQ(ReadAll(), "Read all: 2 of 2 devices read.");
    TZRF8Element *from = Find(kCopyFrom), *to = Find(kCopyTo);
    sim::SimSessionDevice &d = Sim(kCopyTo);
    const sim::Bytes base = d.MemoryImage(0), names = d.MemoryImage(3);

    struct Case {
        const char *name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"Read all", [&] { ReadAll(); }},
        {"the popup's Read (Ctrl+R)",
         [&] {
             c_->Popup.PopupElement = to;
             c_->Popup.PopupObject = nullptr;
             ASSERT_TRUE(c_->Popup.Run(TPopupItem::TreePopupReadAll));
             ASSERT_TRUE(Pump(
                 [&] {
                     return !k_->Engine().GetLastPrvek() && to->MemBase.State == MemState::Read &&
                            to->MemOBJName.State == MemState::Read;
                 },
                 kWaitHangGuardMs));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZRF8DeviceCopy copy;
        c_->BindDeviceCopy(copy);
        copy.SetCopyMode(CopyMode::Copy);
        copy.SetSourceElement(from);
        copy.AddDestElement(to);
        const int32_t taken = copy.StartCopy();
        ASSERT_GT(taken, 0);
        ASSERT_EQ(to->MemBase.State, MemState::Changed);
        c.read();
        EXPECT_EQ(to->MemBase.Mem[28], 0) << "the device's own content";
        EXPECT_EQ(copy.ResultText().toStdString(),
                  (QString::number(taken) +
                   QStringLiteral(" records and links taken over by 201B40, but nothing of it was written: a read "
                                  "replaced it with what the device holds before the write."))
                      .toStdString());
        EXPECT_EQ(d.MemoryImage(0), base);
        EXPECT_EQ(d.MemoryImage(3), names);
    }

    // Written before any read: the device took it all, and the result says so.
    TZRF8DeviceCopy copy;
    c_->BindDeviceCopy(copy);
    copy.SetCopyMode(CopyMode::Copy);
    copy.SetSourceElement(from);
    copy.AddDestElement(to);
    const int32_t taken = copy.StartCopy();
    ASSERT_GT(taken, 0);
    EXPECT_EQ(Write([&] { c_->WriteChanges(); }).substr(0, 40), "Write changes: 1 of 1 device written.\nWr");
    ReadAll();
    EXPECT_EQ(
        copy.ResultText().toStdString(),
        (QString::number(taken) + QStringLiteral(" records and links taken over by 201B40, and written to the device."))
            .toStdString());
    EXPECT_EQ(d.MemoryImage(0)[28], 7);
}

// The clone of a wall button, its links alone: each relay that obeys the source is given a link
// for the clone where its link table has room. The result names the relay whose table is full as one where no
// link was made, says of the others that their links are still to be written (the clone itself,
// a battery device, takes nothing), and once written that the relays took them, or which link a
// relay refused and why.
TEST_F(RefusalE2ECopy, TheClonesResultNamesTheLinksTheReceiversTookAndTheOnesNotMade)
{
    ASSERT_NO_FATAL_FAILURE(Join({kHall, kPorch}));
    ASSERT_EQ(ReadAll(), "Read all: 2 of 2 devices read.");
    TZRF8Element *hall = Find(kHall), *porch = Find(kPorch);
    ASSERT_EQ(hall->MemTx.State, MemState::Read);
    ASSERT_EQ(porch->MemTx.State, MemState::Read);
    ASSERT_NO_FATAL_FAILURE(Join({kSendFrom, kSendTo}));
    TZRF8Element *from = Find(kSendFrom), *to = Find(kSendTo);
    ASSERT_TRUE(from && to && to->Objects);
    sim::SimSessionDevice &d = Sim(kHall);
    const sim::Bytes table = d.MemoryImage(7), full = Sim(kPorch).MemoryImage(7);
    // The links the relay holds for the clone.
    const auto clones = [&] {
        int n = 0;
        for (const TZRF8TxRec *r = hall->PrvniTx; r; r = r->Dalsi)
            n += r->GetID() == to->Objects->ID && !r->HoldsNoLink();
        return n;
    };
    const std::string head = "1 record or link taken over by BF1235. ";
    const std::string noRoom = " No link for BF1235 was made in Porch (201C20): the link table is full.";

    TZRF8DeviceCopy copy;
    c_->BindDeviceCopy(copy);
    const auto clone = [&] {
        copy.SetCopyMode(CopyMode::Info);
        copy.SetSourceElement(from);
        copy.AddDestElement(to);
        copy.SetCopyMode(CopyMode::Clone);
        // The links alone: the button's settings stay its own.
        for (const TZRF8DeviceCopy::TItemRow &r : copy.ItemRows())
            if (!r.Item->recStr.isEmpty() && !r.Item->txRec)
                r.Item->SetState(CopyState::Exclude);
        ASSERT_EQ(copy.StartCopy(), 1);
        EXPECT_EQ(clones(), 1);
        EXPECT_EQ(copy.ResultText().toStdString(),
                  head +
                      "The links for BF1235 are still to be written into Hall (201C10). Write the changes to "
                      "carry them into the devices." +
                      noRoom);
    };

    // The relay holds its link table read only: the write of the link is refused.
    d.SetMemory(7, table, 3, true);
    ASSERT_NO_FATAL_FAILURE(clone());
    const std::string refused = "the link from " + DeviceNameOrKind(*to).toStdString() +
                                " (BF1235) was not taken: the link table is read only (the project now shows what "
                                "the device holds)";
    EXPECT_EQ(Write([&] { c_->WriteChanges(); }),
              "Write changes: 0 of 1 device written.\nNot written:\nHall (201C10): " + refused);
    EXPECT_EQ(clones(), 0);
    EXPECT_EQ(copy.ResultText().toStdString(), head + "Not written into Hall (201C10): " + refused + "." + noRoom);
    EXPECT_EQ(d.MemoryImage(7), table);

    // It takes it.
    d.SetMemory(7, table, 3, false);
    ASSERT_NO_FATAL_FAILURE(clone());
    EXPECT_EQ(Write([&] { c_->WriteChanges(); }), "Write changes: 1 of 1 device written.\nWritten:\nHall (201C10)");
    EXPECT_EQ(copy.ResultText().toStdString(), head + "The links for BF1235 were written into Hall (201C10)." + noRoom);
    const sim::Bytes held = d.MemoryImage(7);
    ASSERT_GE(held.size(), 32u);
    EXPECT_EQ(sim::Bytes(held.begin() + 16, held.begin() + 19), (sim::Bytes{0xBF, 0x12, 0x35}));
    EXPECT_EQ(Sim(kPorch).MemoryImage(7), full);
}

// The relay refuses the read of its link table part-way, and the slot at the refused address, or
// the one after it, was deleted in the device when the project last read the table whole. What
// the device holds there now the project does not know (another project may have made a link
// there): no new link lands in it, neither one made in the links tab nor the clone's link the
// device copy gives the relays that obey the cloned button; the copy's result says so, and the
// device's table is left as it is.
TEST_F(RefusalE2ECopy, NoNewLinkLandsInADeletedSlotPastALinkTableReadRefusedPartWay)
{
    ASSERT_NO_FATAL_FAILURE(Join({kHall}));
    sim::SimSessionDevice &d = Sim(kHall);
    const sim::Bytes link{0xBF, 0x12, 0x34, 0x81, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const sim::Bytes deleted{0x02, 0x00, 0x00, 0x81, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const sim::Bytes empty(16, 0xFF);
    const struct {
        const char *name;
        std::vector<sim::Bytes> image; // the relay's table, slot by slot
        int refusedFrom;
        int deletedAt;
    } cases[] = {
        {"the deleted slot at the refused address", {link, deleted, empty, empty}, 16, 16},
        {"the deleted slot one past the refused address", {link, link, deleted, empty}, 16, 32},
    };
    TZRF8DeviceCopy copy;
    c_->BindDeviceCopy(copy);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim::Bytes table;
        for (const sim::Bytes &slot : c.image)
            table.insert(table.end(), slot.begin(), slot.end());
        d.SetMemory(7, table);
        d.SetMemoryReadRefusal(7, 0);
        const std::string read = ReadAll();
        ASSERT_EQ(read.find("Not read"), std::string::npos) << read;
        ASSERT_NO_FATAL_FAILURE(Join({kSendFrom, kSendTo}));
        TZRF8Element *hall = Find(kHall), *from = Find(kSendFrom), *to = Find(kSendTo);
        ASSERT_TRUE(hall && from && to && from->Objects && to->Objects);
        // The project knows the slot as the device's deleted one.
        const TZRF8TxRec *known = hall->GetTxRecByAddr(c.deletedAt, false, nullptr);
        ASSERT_TRUE(known && known->Adresa == c.deletedAt && known->State == TXREC_FREE);

        d.SetMemoryReadRefusal(7, 0xA0, c.refusedFrom);
        const std::string refused = ReadAll();
        ASSERT_NE(refused.find("Not read:\nHall (201C10): memory 7: the address is invalid"), std::string::npos)
            << refused;
        ASSERT_EQ(hall->MemTx.UnreadFrom, c.refusedFrom);
        const TZRF8TxRec *kept = hall->GetTxRecByAddr(c.deletedAt, false, nullptr);
        ASSERT_TRUE(kept && kept->Adresa == c.deletedAt && kept->State == TXREC_FREE) << "kept from the whole read";

        // The links tab offers no new link onto the relay, and none is made there.
        EXPECT_EQ(VazbyCrossAnalyse(to->Objects, hall->ObjectOfIndex(0), nullptr, false) & Vazby::NewTx, 0u);
        TZRF8TxRec *made = hall->NewTxRec(TXREC_SLOT, kSendTo);
        EXPECT_EQ(made, nullptr) << "a new link in slot " << made->Adresa / TXREC_SLOT + 1;
        if (made)
            hall->DeleteSens(made, true, false, false);

        // The clone of the button, its links alone: no link for it in the relay.
        copy.SetCopyMode(CopyMode::Info);
        copy.SetSourceElement(from);
        copy.AddDestElement(to);
        copy.SetCopyMode(CopyMode::Clone);
        for (const TZRF8DeviceCopy::TItemRow &r : copy.ItemRows())
            if (!r.Item->recStr.isEmpty() && !r.Item->txRec)
                r.Item->SetState(CopyState::Exclude);
        copy.StartCopy();
        for (const TZRF8TxRec *r = hall->PrvniTx; r; r = r->Dalsi)
            EXPECT_TRUE(r->GetID() != kSendTo || r->HoldsNoLink())
                << "a link for the clone in slot " << r->Adresa / 16 + 1;
        EXPECT_NE(copy.ResultText().indexOf(QStringLiteral("No link for BF1235 was made in Hall (201C10)")), -1)
            << copy.ResultText().toStdString();
        EXPECT_EQ(Write([&] { c_->WriteChanges(); }), "Write changes: no device of the project has changes to write.");
        EXPECT_EQ(d.MemoryImage(7), table);
        copy.Clear(true, true, true);
    }
}

// A clone or a replace whose receivers' link tables are then written whole ("Write all" writes
// the table in one piece, not record by record): the result names the links as written into the
// receiver once it took the table, never as replaced by a read.
TEST_F(RefusalE2ECopy, TheLinksOfACloneOrReplaceWrittenWithTheWholeTableAreToldAsWritten)
{
    ASSERT_NO_FATAL_FAILURE(Join({kHall, kPorch}));
    ASSERT_EQ(ReadAll(), "Read all: 2 of 2 devices read.");
    TZRF8Element *hall = Find(kHall), *porch = Find(kPorch);
    ASSERT_NO_FATAL_FAILURE(Join({kSendFrom, kSendTo}));
    TZRF8Element *from = Find(kSendFrom), *to = Find(kSendTo);
    ASSERT_TRUE(hall && porch && from && to && to->Objects);
    sim::SimSessionDevice &d = Sim(kHall);
    const sim::Bytes table = d.MemoryImage(7), full = Sim(kPorch).MemoryImage(7);

    struct Case {
        const char *name;
        int32_t mode;
        std::string result;
    };
    const Case cases[] = {
        {"clone", CopyMode::Clone,
         "1 record or link taken over by BF1235. The links for BF1235 were written into Hall (201C10). No link for "
         "BF1235 was made in Porch (201C20): the link table is full."},
        {"replace", CopyMode::Replace,
         "2 records and links taken over by BF1235. The links for BF1235 were written into Hall (201C10), "
         "Porch (201C20)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TZRF8DeviceCopy copy;
        c_->BindDeviceCopy(copy);
        copy.SetCopyMode(CopyMode::Info);
        copy.SetSourceElement(from);
        copy.AddDestElement(to);
        copy.SetCopyMode(c.mode);
        // The links alone: the button's settings stay its own.
        for (const TZRF8DeviceCopy::TItemRow &r : copy.ItemRows())
            if (!r.Item->recStr.isEmpty() && !r.Item->txRec)
                r.Item->SetState(CopyState::Exclude);
        ASSERT_GT(copy.StartCopy(), 0);
        const std::string written = WriteAll();
        // The relay took its table whole, not record by record.
        EXPECT_GT(DeviceWriteTakenMark(*hall, RefusalOf::Memory, MemID::Tx), copy.LastCopyRefusalMark);
        for (const TZRF8DeviceCopy::TCopyPart &p : copy.LastCopyParts)
            if (p.Device == hall) {
                EXPECT_LE(DeviceWriteTakenMark(*hall, RefusalOf::Link, p.Index), copy.LastCopyRefusalMark);
            }
        EXPECT_NE(written.find("Hall (201C10)"), std::string::npos) << written;
        EXPECT_EQ(written.find("Not written"), std::string::npos) << written;
        EXPECT_EQ(copy.ResultText().toStdString(), c.result);
        const sim::Bytes held = d.MemoryImage(7);
        ASSERT_GE(held.size(), 32u);
        EXPECT_EQ(sim::Bytes(held.begin() + (c.mode == CopyMode::Clone ? 16 : 0),
                             held.begin() + (c.mode == CopyMode::Clone ? 19 : 3)),
                  (sim::Bytes{0xBF, 0x12, 0x35}));
        // Back to the tables of the start for the next case (the relays obey the first button),
        // read again into the project.
        d.SetMemory(7, table);
        Sim(kPorch).SetMemory(7, full);
        for (TZRF8Element *e : {hall, porch}) {
            k_->Engine().SetElementState(e, ElementRq::Read, true);
            ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek() && e->MemTx.State == MemState::Read; },
                             kWaitHangGuardMs));
        }
    }
}

// A scene, a priority or a joint command to several channels that the device refuses: Write all,
// Write changes name the device as not written, with the reason; the scenes of a channel refused
// alike in one line; the refused scenes and priority, which the project then no longer holds, said
// so.
TEST_F(RefusalE2EExample, RefusedScenesPrioritiesAndJointCommandsAreToldAsNotWritten)
{
    sim::SimSessionDevice &d = Sim(kRelay2);
    const sim::Bytes scenes = SceneMemory(2, 0, [](int, int scene, int b) { return uint8_t(b == 0 ? 0xA0 : scene); });
    d.SetMemory(4, scenes);
    sim::SimObject plain = d.Object(0);
    plain.priority = 3;
    d.SetObject(0, plain);
    ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    TZRF8Element *e = Find(kRelay2);
    TZRF8Object *o = e->ObjectOfIndex(0);
    ASSERT_EQ(o->Scene.size(), 16u);
    const QString relay = QStringLiteral("Kuchyň (201B2C)");

    // Write all: the first channel's scenes refused, every one.
    sim::SimObject refusing = plain;
    refusing.sceneRefusal = MemReply::ReadOnly;
    d.SetObject(0, refusing);
    EXPECT_EQ(WriteAll(), "Write all: 2 of 3 devices written.\nWritten:\nHall (222D3E)\nBlind (241000)\nNot written:\n"
                          "Kuchyň (201B2C): scenes 1-16 of channel 1 are read only (the project now shows no "
                          "values for these scenes)");
    // The project holds no value of them any more (the next Write all writes none of them): the
    // report said so.
    for (uint32_t scene : o->Scene)
        EXPECT_EQ(scene, 0u);
    EXPECT_EQ(d.MemoryImage(4), scenes);
    ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek(); }, kWaitHangGuardMs));

    struct Case {
        const char *name;
        std::function<void()> refuse, edit;
        QString told;
        std::function<void()> after;
    };
    const QString notWritten = QStringLiteral("Write changes: 0 of 1 device written.\nNot written:\n") + relay;
    const Case cases[] = {
        {"a priority level set, held read only",
         [&] {
             refusing = plain;
             refusing.priorityRefusal = MemReply::ReadOnly;
             d.SetObject(0, refusing);
         },
         // The level 5, to be set, as the priority window leaves it.
         [&] { o->Priority = 0x2005FF03; },
         notWritten +
             QStringLiteral(
                 ": the priority of channel 1 is read only (the project now shows no priority for the channel)"),
         [&] {
             EXPECT_EQ(o->Priority, 0xFFFFu);
             EXPECT_EQ(d.Object(0).priority, 3);
         }},
        {"both channels' states asked for in one joint command, which the device does not take",
         [&] {
             d.SetObject(0, plain);
             d.SetMultiRefusal(MemReply::NotSupported);
         },
         [&] {
             e->FWAbleFnc |= FW_ABLE_OBJ_MULTI;
             e->ObjMultiCmdCache = {0x80, 0x00, 0x81, 0x00};
             e->ObjMultiState = MemState::ToWrite;
         },
         notWritten +
             QStringLiteral(": the joint command to several channels: the device does not support the command"),
         [&] { EXPECT_EQ(e->ObjMultiState, MemState::None); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.refuse();
        c.edit();
        EXPECT_EQ(Write([&] { c_->WriteChanges(); }), c.told.toStdString());
        c.after();
        ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek(); }, kWaitHangGuardMs));
    }

    // The device takes them again: written, and told so.
    d.SetMultiRefusal(0);
    o->Priority = 0x2005FF03;
    e->ObjMultiCmdCache = {0x80, 0x00, 0x81, 0x00};
    e->ObjMultiState = MemState::ToWrite;
    EXPECT_EQ(Write([&] { c_->WriteChanges(); }),
              (QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\n") + relay).toStdString());
    EXPECT_EQ(o->Priority, 0x0805FF05u);
    EXPECT_EQ(d.Object(0).priority, 5);
}

// Read all of a device that refuses to give its scenes and its priority: named as not read, with
// the reason, and the priority the project no longer holds said so.
TEST_F(RefusalE2EExample, RefusedScenesAndPrioritiesAreToldAsNotRead)
{
    sim::SimSessionDevice &d = Sim(kRelay2);
    d.SetMemory(4, SceneMemory(2, 0, [](int, int scene, int b) { return uint8_t(b == 0 ? 0xA0 : scene); }));
    sim::SimObject plain = d.Object(0);
    plain.priority = 3;
    d.SetObject(0, plain);
    // The project holds the channel's priority (the priority window read it).
    TZRF8Object *o = Find(kRelay2)->ObjectOfIndex(0);
    o->Priority = 0x0803FF03;
    ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    ASSERT_EQ(o->Scene.size(), 16u);
    EXPECT_EQ(o->Priority, 0x0803FF03u);

    // The scene memory, the scenes one by one and the priority refused.
    d.SetMemoryReadRefusal(4, MemReply::NotSupported);
    sim::SimObject refusing = plain;
    refusing.sceneRefusal = MemReply::NotSupported;
    refusing.priorityRefusal = MemReply::NotSupported;
    d.SetObject(0, refusing);
    EXPECT_EQ(ReadAll(), "Read all: 2 of 3 devices read.\nNot read:\nKuchyň (201B2C): memory 4: the device does not "
                         "support the command; scenes 1-16 of channel 1: the device does not support the command (the "
                         "project now shows no values for these scenes); the priority of channel 1: the device does "
                         "not support the command (the project now shows no priority for the channel)");
    EXPECT_EQ(o->Priority, 0xFFFFu);

    // Answered again: read, and told so.
    d.SetMemoryReadRefusal(4, 0);
    d.SetObject(0, plain);
    EXPECT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    EXPECT_EQ(o->Scene[5], 0x08FFA005u);
}

// Scene values of two and three bytes (the relay's two channels) that Write all writes: each goes
// out in the device's byte order, most significant first, into its place in the device's scene
// memory, and Read all reads them back equal.
TEST_F(RefusalE2EExample, ScenesOfTwoAndThreeBytesAreWrittenInTheDevicesByteOrderAndReadBackEqual)
{
    sim::SimSessionDevice &d = Sim(kRelay2);
    // Every byte a different one: the channel in bits 7-6, the byte in bits 5-4, the scene below.
    const sim::Bytes scenes =
        SceneMemory(2, 3, [](int ch, int scene, int b) { return uint8_t(0x40 * (ch + 1) + 0x10 * b + scene); });
    d.SetMemory(4, scenes);
    ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    TZRF8Element *e = Find(kRelay2);
    TZRF8Object *o0 = e->ObjectOfIndex(0), *o1 = e->ObjectOfIndex(1);
    ASSERT_EQ(o0->SceneRecSize, 2);
    ASSERT_EQ(o1->SceneRecSize, 3);
    std::vector<uint32_t> read0 = o0->Scene, read1 = o1->Scene;
    EXPECT_EQ(read0[5], 0x08FF4555u);
    EXPECT_EQ(read1[5], 0x088595A5u);

    // The device's scenes are set otherwise meanwhile; Write all writes the project's again.
    d.SetMemory(4, SceneMemory(2, 3, [](int, int, int) { return uint8_t(0); }));
    const size_t before = d.Requests().size();
    EXPECT_EQ(WriteAll(),
              "Write all: 3 of 3 devices written.\nWritten:\nKuchyň (201B2C)\nHall (222D3E)\nBlind (241000)");
    EXPECT_EQ(d.MemoryImage(4), scenes);
    // On air: the object, the scene write with its length, the address, the value's bytes.
    const std::vector<sim::Bytes> rq = d.Requests();
    const std::vector<sim::Bytes> sent(rq.begin() + long(before), rq.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), sim::Bytes{0x00, 0x43, 0xE5, 0x45, 0x55}), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), sim::Bytes{0x01, 0x44, 0xE5, 0x85, 0x95, 0xA5}), sent.end());

    // Read back: equal.
    ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek(); }, kWaitHangGuardMs));
    std::fill(o0->Scene.begin(), o0->Scene.end(), 0u);
    std::fill(o1->Scene.begin(), o1->Scene.end(), 0u);
    ASSERT_EQ(ReadAll(), "Read all: 3 of 3 devices read.");
    EXPECT_EQ(o0->Scene, read0);
    EXPECT_EQ(o1->Scene, read1);
}
