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
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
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
    const QString notWritten =
        QStringLiteral("Write changes: 0 of 1 devices written.\nNot written:\nKuchyň (201B2C): ");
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
    EXPECT_EQ(Write([&] { c_->WriteChanges(); }), "Write changes: 1 of 1 devices written.\nWritten:\nSpíž (201B2C)");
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

// The device copy says that what the destination took over was written only when the device took
// it: a destination that holds its names read only takes the settings of its base memory, not the
// names, and the copy's result says so with the device's reason.
TEST_F(RefusalE2ECopy, TheCopysResultSaysWrittenOnlyOfWhatTheDeviceTook)
{
    for (int32_t id : {kCopyFrom, kCopyTo}) {
        TZRF8Element *e = k_->Engine().NewIDProcess(nullptr, id, 0, nullptr, -1);
        ASSERT_NE(e, nullptr);
        e->ArrayIdent = ElementList::Real;
    }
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
              (QStringLiteral("Write changes: 0 of 1 devices written.\nNot written:\n") + dest +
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

// A scene, a priority or a joint command to several channels that the device refuses: Write all,
// Write changes name the device as not written, with the reason; the scenes of a channel refused
// alike in one line; the refused priority, which the project then no longer holds, said so.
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
                          "Kuchyň (201B2C): scenes 1-16 of channel 1 are read only");
    EXPECT_EQ(d.MemoryImage(4), scenes);
    ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek(); }, kWaitHangGuardMs));

    struct Case {
        const char *name;
        std::function<void()> refuse, edit;
        QString told;
        std::function<void()> after;
    };
    const QString notWritten = QStringLiteral("Write changes: 0 of 1 devices written.\nNot written:\n") + relay;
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
              (QStringLiteral("Write changes: 1 of 1 devices written.\nWritten:\n") + relay).toStdString());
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
                         "support the command; scenes 1-16 of channel 1: the device does not support the command; the "
                         "priority of channel 1: the device does not support the command (the project now shows no "
                         "priority for the channel)");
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
