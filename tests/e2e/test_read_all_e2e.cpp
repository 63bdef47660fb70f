// "Read all" as the user gives it, against corvane-sim over TCP serving the example building, with
// the example building's project open: what the user is told at its end (the devices read, those
// not read and why, the password asked for a device that refused it), and a link lost in the
// middle of it (the read it cut off undone, told as lost, and nothing resumed by a later connect).
// "Write changes" and "Write all" the same way: their end names the devices written and those not
// written, and why, or that there was nothing to write; a link lost in the middle of a write names
// the devices it left unwritten when the loss is told, and they are written when the link is open
// again, that write told at its end as "Write changes" is.
#include "app/AppController.h"
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace {

constexpr int32_t kRelay2 = 0x201B2C, kRelay8 = 0x222D3E, kShutter = 0x241000;
constexpr int32_t kReadable[] = {kRelay2, kRelay8, kShutter};
const QString kRelay8Pass = QStringLiteral("Kitch1"); // as a person types it

// The password window as a person fills it.
class TReadAllDialogs final : public TQueuedDialogs {
public:
    bool PassSetup(const TPassSetupRules &rules, TPassSetupFields &fields) override
    {
        ++passDialogs;
        fields.Current = rules.CurrentVisible() ? typed : QString();
        fields.New = rules.NewVisible() ? typed : QString();
        fields.Repeat = rules.RepeatVisible() ? typed : QString();
        return rules.OkCheck(fields.Current, fields.New, fields.Repeat) == TPassOkCheck::Accept;
    }
    QString typed;
    int passDialogs = 0;
};

class ReadAllE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user's texts are the English ones.
        ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
        program_.Install();
        SetPrompt(&prompt_);
        keysFile_ = program_.InstallRadioKeys();
        ASSERT_FALSE(keysFile_.isEmpty());
        StartSim({});
        port_ = sim_.TcpPort();
        ASSERT_FALSE(port_.isEmpty()) << sim_.Printed();

        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
        // The link's states as a window hears them (the controller has taken each first).
        QObject::connect(&k_->KomSignals(), &TComKernelSignals::status, [this](int32_t state, int32_t) {
            if (state == LINK_OPENED || state == LINK_CLOSED || state == LINK_ERROR)
                statuses_.push_back(state);
        });
        const QString project = program_.FilePath("example-building.k5c");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/example-building.k5c"), project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(c_->ProjectOpen(project, false, false), 1);
        Connect();
    }
    void TearDown() override
    {
        c_.reset();
        k_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
    }

    void StartSim(const std::vector<std::string> &more)
    {
        std::vector<std::string> args{FENDRAL_BIN_DIR "/corvane-sim",
                                      "--no-pty",
                                      "--building",
                                      FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                                      "--keys",
                                      keysFile_.toStdString()};
        args.insert(args.end(), more.begin(), more.end());
        sim_.Start(args);
    }
    void Connect()
    {
        ASSERT_GT(k_->Kom().SetSetupString(QStringLiteral("TCP 127.0.0.1:") + port_), 0);
        ASSERT_GT(c_->ConnectToggle(), 0);
        ASSERT_TRUE(Pump([&] { return c_->Connected() && k_->Kom().IsSnifferMode() > 0; }, kWaitHangGuardMs));
    }
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    static TZRF8Element *Find(int32_t id) { return ProjectElements()->SearchElementID(id, ElementList::Real, true); }
    // The engine is idle and no device of the project has anything waiting to be written: no
    // further write can start, so nothing more is told or sent on air.
    bool NothingWaits()
    {
        if (k_->WriteRunning() || k_->Engine().GetLastPrvek())
            return false;
        constexpr int32_t kWriteWork = MemState::ToWrite | MemState::Write | MemState::Writing;
        TZRF8Elements *list = ProjectElements();
        for (int32_t i = 0; list && i < list->Size(); ++i)
            if (k_->Engine().GetElementState(list->At(i), false) & kWriteWork)
                return false;
        return true;
    }
    // The texts the prompt showed (messages and questions) since the last look.
    QStringList Shown()
    {
        QStringList texts;
        for (const TScriptedPrompt::Call &call : prompt_.Calls())
            texts << call.text;
        prompt_.Clear();
        return texts;
    }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    QString keysFile_;
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TReadAllDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    QString port_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
    std::vector<int32_t> statuses_;
};

} // namespace

TEST_F(ReadAllE2E, ItsEndTellsWhatWasReadAndOffersThePasswordOfADeviceThatRefusedIt)
{
    // The secured relay's password is not the one the device holds.
    Find(kRelay8)->Heslo = QStringLiteral("112233445566");
    prompt_.Queue(TPromptAnswer::Yes); // read all?
    ASSERT_EQ(c_->ReadAll(), 3);
    EXPECT_TRUE(k_->ReadAllRunning());
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, 60000));

    EXPECT_EQ(Find(kRelay8)->CMDIState, stCMDIBadPass);
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 3) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("Read all: 2 of 3 devices read.\nNot read:\nHall (222D3E): the password was "
                                       "refused"));
    // The password is offered; the user says no: nothing more happens.
    EXPECT_EQ(shown[2], QStringLiteral("Hall (222D3E) refused the password. Enter its password now? Its read then "
                                       "goes on."));
    EXPECT_EQ(dialogs_.passDialogs, 0);
    for (int32_t id : {kRelay2, kShutter})
        EXPECT_EQ(Find(id)->MemOBJName.State, MemState::Read) << std::hex << id;

    // Again, and this time the user gives the password when asked: the device's read goes on.
    prompt_.Queue(TPromptAnswer::Yes); // read all?
    ASSERT_EQ(c_->ReadAll(), 3);
    prompt_.Queue(TPromptAnswer::Ok);  // the outcome
    prompt_.Queue(TPromptAnswer::Yes); // its password now?
    dialogs_.typed = kRelay8Pass;
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, 60000));
    EXPECT_EQ(dialogs_.passDialogs, 1);
    EXPECT_EQ(Find(kRelay8)->CMDIState, stCMDIOff);
    ASSERT_TRUE(Pump(
        [&] {
            const TZRF8Element *e = Find(kRelay8);
            return !k_->Engine().GetLastPrvek() && e->MemOBJName.State == MemState::Read &&
                   e->MemBase.State == MemState::Read;
        },
        kWaitHangGuardMs));
    EXPECT_EQ(Find(kRelay8)->HesloState, hsPass);
}

TEST_F(ReadAllE2E, EveryDeviceReadIsToldAsSuch)
{
    // Enter on the question (its default answer) starts the read.
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, 60000));
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], QStringLiteral("Read all: 3 of 3 devices read."));
}

TEST_F(ReadAllE2E, ALinkLostInTheMiddleUndoesTheCutOffReadIsToldAsLostAndNothingResumes)
{
    // What the project holds before: every memory of every device.
    std::map<int32_t, std::vector<TZRF8Mem>> before;
    for (int32_t id : kReadable)
        for (int32_t m = 0; m < MemID::DiagLog; ++m)
            before[id].push_back(k_->Engine().GetMemPtr(Find(id), m) ? *k_->Engine().GetMemPtr(Find(id), m)
                                                                     : TZRF8Mem{});

    prompt_.Queue(TPromptAnswer::Yes);
    ASSERT_EQ(c_->ReadAll(), 3);
    // The link goes while a memory of the first relay is half read.
    int32_t cut = -1;
    ASSERT_TRUE(Pump(
        [&] {
            for (int32_t m = 0; m < MemID::DiagLog; ++m) {
                const TZRF8Mem *mem = k_->Engine().GetMemPtr(Find(kRelay2), m);
                if (mem && (mem->State & (MemState::Known | MemState::Reading)) && mem->AAddr > 0 &&
                    mem->AAddr < mem->Length) {
                    cut = m;
                    return true;
                }
            }
            return false;
        },
        kWaitHangGuardMs));
    sim_.Stop();
    prompt_.Clear();
    ASSERT_TRUE(Pump([&] { return std::count(statuses_.begin(), statuses_.end(), LINK_ERROR) > 0; }, kWaitHangGuardMs));
    EXPECT_FALSE(k_->ReadAllRunning());

    // Told as lost, once, and not as a link that cannot be established; the devices left unread
    // are named then (nothing reads them later by itself): the one cut off in the middle, and
    // those whose read had not begun.
    ASSERT_TRUE(Pump([&] { return !prompt_.Calls().empty(); }, kWaitHangGuardMs));
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0],
              QStringLiteral("The link to the radio interface was lost during Read all; 0 of 3 devices read.\n"
                             "Not read:\nKuchyň (201B2C): its read was cut off\nHall (222D3E): its read "
                             "had not begun\nBlind (241000): its read had not begun"))
        << shown[0].toStdString();

    // No device is taken for one that does not answer, and nothing is left half read or marked
    // for reading: every memory whose read was not complete holds what it held before.
    for (int32_t id : kReadable) {
        SCOPED_TRACE(QString::number(id, 16).toStdString());
        TZRF8Element *e = Find(id);
        EXPECT_EQ(e->CMDIState, stCMDIOff);
        for (int32_t m = 0; m < MemID::DiagLog; ++m) {
            const TZRF8Mem *mem = k_->Engine().GetMemPtr(e, m);
            if (!mem)
                continue;
            EXPECT_EQ(mem->State & (MemState::ReadRequested | MemState::Known | MemState::Reading), 0) << m;
        }
        for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            EXPECT_EQ(o->MemConfigState & (MemState::ReadRequested | MemState::Known | MemState::Reading), 0);
            EXPECT_EQ(o->MemStateState & (MemState::ReadRequested | MemState::Known | MemState::Reading), 0);
        }
    }
    const TZRF8Mem *cutMem = k_->Engine().GetMemPtr(Find(kRelay2), cut);
    EXPECT_EQ(cutMem->State, before[kRelay2][size_t(cut)].State);
    EXPECT_EQ(cutMem->Mem, before[kRelay2][size_t(cut)].Mem);
    for (int32_t m = 0; m < MemID::DiagLog; ++m) {
        const TZRF8Mem *mem = k_->Engine().GetMemPtr(Find(kRelay8), m);
        if (mem) {
            EXPECT_EQ(mem->Mem, before[kRelay8][size_t(m)].Mem) << m;
        }
    }

    // The transceiver is back: connecting again starts no session of its own.
    StartSim({"--port", port_.toStdString()});
    ASSERT_EQ(sim_.TcpPort(), port_) << sim_.Printed();
    int sessions = 0;
    QObject listener;
    QObject::connect(&k_->EngineSignals(), &TEngineSignals::sessionChanged, &listener,
                     [&](TZRF8Element *) { ++sessions; });
    Connect();
    EXPECT_FALSE(Pump([&] { return sessions > 0 || k_->Engine().GetLastPrvek(); }, 2000));
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ReadAllE2E, TheEndOfAWriteTellsWhatWasWrittenAndWhatWasNot)
{
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, kWaitHangGuardMs));
    Shown();

    // Nothing edited: told at once, and no device is logged in to.
    EXPECT_EQ(c_->WriteChanges(), 0);
    EXPECT_FALSE(k_->WriteRunning());
    ASSERT_TRUE(Pump([&] { return !prompt_.Calls().empty(); }, kWaitHangGuardMs));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Write changes: no device of the project has changes to write.")});
    EXPECT_EQ(k_->Engine().GetLastPrvek(), nullptr);

    // Two edited relays, one of them with a password the device does not hold.
    for (int32_t id : {kRelay2, kRelay8}) {
        ASSERT_EQ(Find(id)->MemOBJName.State, MemState::Read);
        Find(id)->MemOBJName.State = MemState::Changed;
    }
    Find(kRelay8)->Heslo = QStringLiteral("112233445566");
    ASSERT_EQ(c_->WriteChanges(), 2);
    EXPECT_TRUE(k_->WriteRunning());
    ASSERT_TRUE(Pump([&] { return !k_->WriteRunning() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
    EXPECT_EQ(Find(kRelay2)->MemOBJName.State, MemState::Read);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Write changes: 1 of 2 devices written.\nWritten:\nKuchyň "
                                                  "(201B2C)\nNot written:\nHall (222D3E): the password was refused")});

    // Write all, after its question: every device, each named; the secured relay's empty
    // configuration memory (it holds nothing to write) does not hold the write up.
    Find(kRelay8)->Heslo = kRelay8Pass;
    prompt_.Queue(TPromptAnswer::Yes);
    ASSERT_EQ(c_->WriteAll(), 3);
    // The question, then the write's report once it has ended.
    ASSERT_TRUE(Pump([&] { return !k_->WriteRunning() && prompt_.Calls().size() >= 2; }, kWaitHangGuardMs))
        << prompt_.Calls().size();
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 2) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Write all: 3 of 3 devices written.\nWritten:\n")))
        << shown[1].toStdString();
    for (int32_t id : kReadable)
        EXPECT_TRUE(shown[1].contains(TZRF8Kernel::IDToStr(id))) << std::hex << id;
}

// The device popup's Write and Write all of one device end as the main window's write does: told
// with the device written, or not written and why, or that it had nothing to write.
TEST_F(ReadAllE2E, TheDevicePopupsWriteOfOneDeviceTellsItsEnd)
{
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, kWaitHangGuardMs));
    Shown();
    const auto popupWrite = [&](int32_t id, TPopupItem item) {
        c_->Popup.PopupElement = Find(id);
        c_->Popup.PopupObject = nullptr;
        EXPECT_TRUE(c_->Popup.Run(item));
        EXPECT_TRUE(Pump([&] { return !k_->WriteRunning() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
        return Shown();
    };

    EXPECT_EQ(popupWrite(kRelay2, TPopupItem::TreePopupWriteDirect),
              QStringList{QStringLiteral("Write changes: Kuchyň (201B2C) has no changes to write.")});
    EXPECT_EQ(k_->Engine().GetLastPrvek(), nullptr);

    Find(kRelay2)->MemOBJName.State = MemState::Changed;
    EXPECT_EQ(popupWrite(kRelay2, TPopupItem::TreePopupWriteDirect),
              QStringList{QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\nKuchyň (201B2C)")});
    EXPECT_EQ(Find(kRelay2)->MemOBJName.State, MemState::Read);

    // A device whose name the installer erased is told by its kind, with its ID once.
    ASSERT_GE(Find(kRelay2)->NastavNazev(-1, QString()), 0);
    ASSERT_TRUE(Find(kRelay2)->Nazev(-1, false).isEmpty());
    EXPECT_EQ(popupWrite(kRelay2, TPopupItem::TreePopupWriteDirect),
              QStringList{QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\n") +
                          Find(kRelay2)->Nazev(63, true) + QStringLiteral(" (201B2C)")});

    Find(kRelay8)->Heslo = QStringLiteral("112233445566");
    EXPECT_EQ(popupWrite(kRelay8, TPopupItem::TreePopupWriteAllDirect),
              QStringList{QStringLiteral("Write all: 0 of 1 device written.\nNot written:\nHall (222D3E): the password "
                                         "was refused")});
}

namespace {

// What the simulator printed with -v: for each telegram the program sent on air, the device it
// was for and, for a memory command that travels in clear, whether it writes, and what.
struct TOnAir {
    int32_t id = 0;
    int32_t write = -1;                // 1 a memory write, 0 another memory command, -1 neither or encrypted
    int32_t memory = -1, address = -1; // of a write
};
std::vector<TOnAir> OnAir(const std::string &printed)
{
    std::vector<TOnAir> out;
    const QStringList lines = QString::fromStdString(printed).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("on air: ")))
            continue;
        const QByteArray t = QByteArray::fromHex(line.mid(8).trimmed().toLatin1());
        if (t.size() < 10)
            continue;
        const auto b = [&t](qsizetype i) { return i >= 0 && i < t.size() ? uint8_t(t[i]) : uint8_t(0); };
        // A routed telegram carries its type after the payload, before the route's IDs.
        int32_t type = b(1);
        if (type > 0xC0)
            type = b(qsizetype(b(0)) - 3 * (((type >> 4) & 3) + 1));
        TOnAir a;
        a.id = int32_t(b(3)) << 16 | int32_t(b(4)) << 8 | b(5);
        if ((type & 0xF9) == 0x98 && !(type & 2)) {
            a.write = (b(9) & 0xF0) == 0xE0 ? 1 : 0;
            if (a.write == 1) {
                a.memory = b(9) & 0x0F;
                a.address = (int32_t(b(10)) << 8 | b(11)) & 0xFFF8;
            }
        }
        out.push_back(a);
    }
    return out;
}

} // namespace

// The link lost in the middle of "Write changes": the loss is told with the devices it left
// unwritten (the one cut off in the middle, and the one whose write had not begun, each said as
// such), and that they are written when the link is back. Connecting again is all it takes:
// the devices cut off are written, the one cut off in the middle of its names from their
// beginning, nothing else is, and the write's end is told as the end of "Write changes" is.
TEST_F(ReadAllE2E, AWriteCutOffByALostLinkGoesOnWhenTheLinkIsBackAndItsEndIsTold)
{
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, kWaitHangGuardMs));
    Shown();
    // Two devices that take their commands in clear, so that the simulator's log shows each
    // write: the first relay, and the blind reached through it.
    Find(kRelay2)->NastavNazev(-1, QStringLiteral("Pantry"));
    Find(kShutter)->NastavNazev(-1, QStringLiteral("Shade"));
    ASSERT_EQ(c_->WriteChanges(), 2);
    // The link goes while the relay's names are being written.
    ASSERT_TRUE(Pump(
        [&] {
            const TZRF8Element *e = Find(kRelay2);
            return k_->Engine().GetLastPrvek() == e && (e->MemOBJName.State & MemState::Writing);
        },
        kWaitHangGuardMs));
    sim_.Stop();
    ASSERT_TRUE(Pump([&] { return std::count(statuses_.begin(), statuses_.end(), LINK_ERROR) > 0; }, kWaitHangGuardMs));
    EXPECT_FALSE(k_->WriteRunning());
    ASSERT_TRUE(Pump([&] { return !prompt_.Calls().empty(); }, kWaitHangGuardMs));
    QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0],
              QStringLiteral("The link to the radio interface was lost during the write; 0 of 2 devices written. "
                             "The writes cut off or not begun are made as soon as the link is open again, "
                             "and told when done.\nNot written:\nPantry (201B2C): its write was cut "
                             "off\nShade (241000): its write had not begun"))
        << shown[0].toStdString();

    // The transceiver is back, printing what goes on air; the user only connects.
    StartSim({"--port", port_.toStdString(), "-v"});
    ASSERT_EQ(sim_.TcpPort(), port_) << sim_.Printed();
    Connect();
    ASSERT_TRUE(Pump(
        [&] {
            sim_.ReadPrinted();
            return !k_->WriteRunning() && !prompt_.Calls().empty();
        },
        kWaitHangGuardMs));
    shown = Shown();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Write changes: 2 of 2 devices written.\nWritten:\nPantry "
                                                "(201B2C)\nShade (241000)")});
    for (int32_t id : {kRelay2, kShutter})
        EXPECT_EQ(Find(id)->MemOBJName.State, MemState::Read) << std::hex << id;

    // The simulator was written to for those two alone, the relay's names from their start;
    // the third device heard nothing. Once told, nothing waits to be written, so nothing more is.
    ASSERT_TRUE(Pump([&] { return NothingWaits(); }, kWaitHangGuardMs));
    const std::vector<TOnAir> air = OnAir(sim_.ReadPrinted());
    std::map<int32_t, int> writes;
    int32_t firstNamesAddress = -1;
    for (size_t i = 0; i < air.size(); ++i) {
        EXPECT_NE(air[i].id, kRelay8) << i;
        if (air[i].write != 1)
            continue;
        ++writes[air[i].id];
        if (air[i].id == kRelay2 && air[i].memory == MemID::OBJName && firstNamesAddress < 0)
            firstNamesAddress = air[i].address;
    }
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_GT(writes[kRelay2], 0);
    EXPECT_GT(writes[kShutter], 0);
    EXPECT_EQ(firstNamesAddress, 0);
    EXPECT_TRUE(Shown().isEmpty());
}

// A link deleted, and the link to the transceiver lost once the device has answered the erasure,
// while the program reads the device's link table again to see it as the device holds it (its
// state asked for, or its records being read). That read is no part of the write: the device is
// written, and the loss says so and promises nothing. The read goes with the link, as the reads
// of "Read all" do: connecting again sends the device nothing, and the table is not left "being
// read" by a session that no longer exists.
TEST_F(ReadAllE2E, ALinkLostWhileTheTableOfAWrittenDeviceIsReadAgainPromisesNothingAndNothingGoesOn)
{
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, kWaitHangGuardMs));
    TZRF8Element *relay = Find(kRelay2);
    constexpr int32_t kButton = 0xBF1234;
    const std::vector<std::pair<const char *, int32_t>> cuts{{"its state asked for", MemState::Known},
                                                             {"its records being read", MemState::Reading}};
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.first);
        const int32_t cutState = cut.second;
        // Two links of the wall button on the relay, written (the simulator started again holds
        // the table it started with: the first link goes again when the table is read back).
        for (int i = 0; i < 2 && !relay->GetTxRecByAddr(TXREC_SLOT, false, nullptr); ++i)
            ASSERT_NE(relay->NewTxRec(TXREC_SLOT, kButton), nullptr);
        Shown();
        ASSERT_EQ(c_->WriteChanges(), 1);
        ASSERT_TRUE(Pump([&] { return !prompt_.Calls().empty() && NothingWaits(); }, kWaitHangGuardMs));
        EXPECT_EQ(Shown(),
                  QStringList{QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\nKuchyň (201B2C)")});
        TZRF8TxRec *second = relay->GetTxRecByAddr(TXREC_SLOT, false, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->State, TXREC_READ);
        ASSERT_EQ(relay->MemTx.State, MemState::Read);

        // The second link deleted and written; the link goes while the table is read again.
        ASSERT_EQ(relay->DeleteSens(second, false, false, false), 1);
        ASSERT_EQ(c_->WriteChanges(), 1);
        ASSERT_TRUE(Pump(
            [&] {
                for (const TZRF8TxRec *r = relay->PrvniTx; r; r = r->Dalsi)
                    if (r->State == TXREC_TOER)
                        return false;
                return relay->TxMemStrategy == tmsS2AllRead && relay->MemTx.State == cutState;
            },
            kWaitHangGuardMs));
        statuses_.clear();
        sim_.Stop();
        // The loss is taken before any answer the simulator gave meanwhile: the answer to the
        // last request is lost with the link, as when the link is cut on its way.
        ASSERT_TRUE(WaitFor(
            [&] {
                k_->Kom().ProcessTimer(10);
                return std::count(statuses_.begin(), statuses_.end(), LINK_ERROR) > 0;
            },
            kWaitHangGuardMs));
        ASSERT_TRUE(Pump([&] { return !prompt_.Calls().empty(); }, kWaitHangGuardMs));
        EXPECT_EQ(Shown(),
                  QStringList{QStringLiteral("The link to the radio interface was lost during the write; 1 of 1 "
                                             "device written.\nWritten:\nKuchyň (201B2C)")});
        // Nothing waits for the relay: neither a write nor the read of its table, which holds
        // the link erased as the device answered.
        EXPECT_EQ(k_->Engine().GetElementState(relay, false) & 0x63, 0);
        EXPECT_EQ(relay->MemTx.State, MemState::Read);
        EXPECT_EQ(relay->TxMemStrategy, tmsNone);
        const TZRF8TxRec *erased = relay->GetTxRecByAddr(TXREC_SLOT, false, nullptr);
        EXPECT_TRUE(!erased || erased->State == TXREC_FREE) << (erased ? erased->State : -1);

        // Connected again: no session, nothing on air for the relay, nothing told.
        StartSim({"--port", port_.toStdString(), "-v"});
        ASSERT_EQ(sim_.TcpPort(), port_) << sim_.Printed();
        int sessions = 0;
        QObject listener;
        QObject::connect(&k_->EngineSignals(), &TEngineSignals::sessionChanged, &listener,
                         [&](TZRF8Element *) { ++sessions; });
        Connect();
        EXPECT_FALSE(Pump(
            [&] {
                sim_.ReadPrinted();
                return sessions > 0 || k_->Engine().GetLastPrvek();
            },
            2000));
        for (const TOnAir &a : OnAir(sim_.ReadPrinted()))
            EXPECT_NE(a.id, kRelay2);
        EXPECT_TRUE(Shown().isEmpty());
    }
}

// Writes that wait when the link opens (a project saved with a write cut off, one memory of it
// in the middle) are written by themselves as soon as it is open: that write is followed and
// told as "Write changes" is, and a "Write changes" asked for meanwhile joins it, so that the one
// report names every device written, also those written before it was asked for.
TEST_F(ReadAllE2E, WritesWaitingWhenTheLinkOpensAreToldAtTheirEndWithAWriteAskedForMeanwhile)
{
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, kWaitHangGuardMs));
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return !c_->Connected(); }, kWaitHangGuardMs));
    Find(kRelay2)->NastavNazev(-1, QStringLiteral("Pantry"));
    Find(kRelay2)->MemOBJName.State = MemState::Writing;
    Find(kShutter)->NastavNazev(-1, QStringLiteral("Shade"));
    Find(kShutter)->MemOBJName.State = MemState::ToWrite;
    const QString file = program_.FilePath("waiting.k5c");
    ASSERT_EQ(c_->ProjectSaveToFile(file), 1);
    ASSERT_EQ(c_->ProjectOpen(file, false, false), 1);
    ASSERT_EQ(Find(kRelay2)->MemOBJName.State, MemState::Writing);
    Shown();

    Connect();
    ASSERT_TRUE(k_->WriteRunning());
    // The relay written, the blind not yet: the user asks for another device's change.
    ASSERT_TRUE(Pump([&] { return Find(kRelay2)->MemOBJName.State == MemState::Read; }, kWaitHangGuardMs));
    ASSERT_TRUE(k_->WriteRunning());
    Find(kRelay8)->NastavNazev(-1, QStringLiteral("Lobby"));
    EXPECT_GE(c_->WriteChanges(), 1);
    ASSERT_TRUE(Pump([&] { return !prompt_.Calls().empty() && NothingWaits(); }, kWaitHangGuardMs));
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Write changes: 3 of 3 devices written.\nWritten:\n")))
        << shown[0].toStdString();
    for (const char *name : {"Pantry (201B2C)", "Lobby (222D3E)", "Shade (241000)"})
        EXPECT_TRUE(shown[0].contains(QLatin1String(name))) << name;
    for (int32_t id : kReadable)
        EXPECT_EQ(Find(id)->MemOBJName.State, MemState::Read) << std::hex << id;
}

// A write held up by a device's refused password goes on once the user lets the device be tried
// again, by entering its password or with the popup's Reconnect: that write is told at its end too.
TEST_F(ReadAllE2E, AWriteHeldUpByARefusedPasswordGoesOnWhenTheDeviceIsTriedAgainAndIsTold)
{
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, kWaitHangGuardMs));
    TZRF8Element *hall = Find(kRelay8);
    const std::vector<std::pair<const char *, std::function<void()>>> tries{
        {"its password entered",
         [&] {
             dialogs_.typed = kRelay8Pass;
             c_->Popup.PopupElement = hall;
             c_->Popup.PopupObject = nullptr;
             EXPECT_TRUE(c_->Popup.Run(TPopupItem::TreePopupPassSet));
         }},
        {"reconnected",
         [&] {
             hall->Heslo = kRelay8Pass; // as the project held it, say
             c_->Popup.PopupElement = hall;
             c_->Popup.PopupObject = nullptr;
             EXPECT_TRUE(c_->Popup.Run(TPopupItem::TreePopupReconnect));
         }},
    };
    int n = 0;
    for (const auto &[how, action] : tries) {
        SCOPED_TRACE(how);
        const QString name = QStringLiteral("Lobby%1").arg(++n);
        hall->Heslo = QStringLiteral("112233445566");
        hall->NastavNazev(-1, name);
        Shown();
        ASSERT_EQ(c_->WriteChanges(), 1);
        ASSERT_TRUE(Pump([&] { return !k_->WriteRunning() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("Write changes: 0 of 1 device written.\nNot written:\n%1 "
                                                      "(222D3E): the password was refused")
                                           .arg(name)});
        ASSERT_EQ(hall->CMDIState, stCMDIBadPass);
        ASSERT_NE(hall->MemOBJName.State, MemState::Read);

        action();
        ASSERT_TRUE(Pump([&] { return !prompt_.Calls().empty() && NothingWaits(); }, kWaitHangGuardMs));
        EXPECT_EQ(
            Shown(),
            QStringList{QStringLiteral("Write changes: 1 of 1 device written.\nWritten:\n%1 (222D3E)").arg(name)});
        EXPECT_EQ(hall->MemOBJName.State, MemState::Read);
    }
}

// The user closes the link in the middle of "Read all", and later in the middle of "Write
// changes": each end is told as the link closed, with the devices left unread or unwritten and
// why, never as a read or a write that was done.
TEST_F(ReadAllE2E, ALinkTheUserClosesInTheMiddleIsToldAsClosedWithWhatWasLeft)
{
    prompt_.Queue(TPromptAnswer::Yes);
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump(
        [&] {
            const TZRF8Mem &names = Find(kRelay2)->MemOBJName;
            return (names.State & (MemState::Known | MemState::Reading)) && names.AAddr > 0 &&
                   names.AAddr < names.Length;
        },
        kWaitHangGuardMs));
    prompt_.Clear();
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return !c_->Connected() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
    EXPECT_FALSE(k_->ReadAllRunning());
    QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0],
              QStringLiteral("The link to the radio interface was closed during Read all; 0 of 3 devices read.\n"
                             "Not read:\nKuchyň (201B2C): its read was cut off\nHall (222D3E): its read "
                             "had not begun\nBlind (241000): its read had not begun"))
        << shown[0].toStdString();
    EXPECT_EQ(std::count(statuses_.begin(), statuses_.end(), LINK_ERROR), 0);

    Connect();
    ASSERT_EQ(c_->ReadAll(), 3);
    ASSERT_TRUE(Pump([&] { return !k_->ReadAllRunning(); }, kWaitHangGuardMs));
    Shown();
    Find(kRelay2)->NastavNazev(-1, QStringLiteral("Pantry"));
    Find(kShutter)->NastavNazev(-1, QStringLiteral("Shade"));
    ASSERT_EQ(c_->WriteChanges(), 2);
    ASSERT_TRUE(Pump(
        [&] {
            const TZRF8Element *e = Find(kRelay2);
            return k_->Engine().GetLastPrvek() == e && (e->MemOBJName.State & MemState::Writing);
        },
        kWaitHangGuardMs));
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return !c_->Connected() && !prompt_.Calls().empty(); }, kWaitHangGuardMs));
    EXPECT_FALSE(k_->WriteRunning());
    shown = Shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown[0].startsWith(
        QStringLiteral("The link to the radio interface was closed during the write; 0 of 2 devices written.")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(
        QStringLiteral("\nNot written:\nPantry (201B2C): its write was cut off\nShade (241000): its write had not "
                       "begun")))
        << shown[0].toStdString();
    EXPECT_NE(Find(kRelay2)->MemOBJName.State, MemState::Read);
}
