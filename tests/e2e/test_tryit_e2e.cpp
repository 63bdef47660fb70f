// The README's try-it road, read from the README itself so that it cannot go stale: the radio key
// file and the catalogue file it tells a person to install, the simulator started with the
// building it names (one device of every kind), and the program's own radio objects connecting,
// searching (in range and through the first relay), taking every device found into the project
// and reading them all. Every device must come in under its catalogue name, never as a raw
// family code.
#include "app/AppStart.h"
#include "catalogue/Catalogue.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

QString SourcePath(const QString &relative) { return QStringLiteral(FENDRAL_SOURCE_DIR "/") + relative; }

// The try-it section of the README, from its heading to the next heading of its level or above.
QString TryItSection()
{
    QFile f(SourcePath(QStringLiteral("README.md")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("### Try it with the simulator"));
    if (from < 0)
        return QString();
    const qsizetype to = text.indexOf(QRegularExpression(QStringLiteral("\n##? ")), from);
    return text.mid(from, to < 0 ? -1 : to - from);
}

// The first line of the section that matches, its captures; empty when none does.
QStringList Command(const QString &section, const QString &pattern)
{
    const auto m = QRegularExpression(pattern, QRegularExpression::MultilineOption).match(section);
    return m.hasMatch() ? m.capturedTexts() : QStringList();
}

// The building's devices by ID, as the simulator will serve them.
std::set<int32_t> BuildingIds(const QString &path)
{
    std::set<int32_t> ids;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ids;
    const QString text = QString::fromUtf8(f.readAll());
    auto it = QRegularExpression(QStringLiteral("<device id=\"([0-9A-Fa-f]{6})\"")).globalMatch(text);
    while (it.hasNext())
        ids.insert(int32_t(it.next().captured(1).toUInt(nullptr, 16)));
    return ids;
}

// The one deadline of this test's waits. Each wait ends as soon as its event comes (a search
// round ends after its slots, read all when the last device is read); this only guards a hang.
constexpr int kHangGuardMs = 300000;

class TryItE2E : public ::testing::Test {
protected:
    template <typename P>
    bool Pump(P pred)
    {
        return PumpKernels(*k_, pred, kHangGuardMs);
    }
    bool Search(const TZRF8ROUTEIDS &route) { return SearchRound(*k_, route, kHangGuardMs); }
    static TZRF8Element *Find(int32_t id)
    {
        return ProjectElements() ? ProjectElements()->SearchElementID(id, ElementList::All, true) : nullptr;
    }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TSimProcess sim_;
    std::unique_ptr<TAppKernels> k_;
};

} // namespace

TEST_F(TryItE2E, TheReadmesBuildingWithEveryKindIsFoundNamedAndRead)
{
    const QString section = TryItSection();
    ASSERT_FALSE(section.isEmpty()) << "README.md has no \"Try it with the simulator\" section";

    // 1. The key file and the catalogue file the README installs, from the source tree.
    const QStringList keyStep = Command(section, QStringLiteral("^\\s*install -m 600 (\\S+) (\\S+)$"));
    ASSERT_EQ(keyStep.size(), 3) << "no key file step in the README's try-it road";
    ASSERT_TRUE(QFile::exists(SourcePath(keyStep[1]))) << keyStep[1].toStdString();
    EXPECT_TRUE(keyStep[2].endsWith(QStringLiteral("/Ostrane_Fendral/radio.keys"))) << keyStep[2].toStdString();
    const QString keys = program_.FilePath(QStringLiteral("radio.keys"));
    ASSERT_TRUE(QFile::copy(SourcePath(keyStep[1]), keys));
    QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);

    const QStringList catalogueStep = Command(section, QStringLiteral("^\\s*cp (\\S+\\.Inits) build/bin/(\\S+)$"));
    ASSERT_EQ(catalogueStep.size(), 3) << "no catalogue file step in the README's try-it road";
    EXPECT_EQ(catalogueStep[2], QStringLiteral("RFDevices.Inits"));
    ASSERT_TRUE(QFile::copy(SourcePath(catalogueStep[1]), program_.FilePath(catalogueStep[2])))
        << catalogueStep[1].toStdString();
    // The scope's folder stands in for build/bin, which the build gives the language files: the
    // program's own start loads the language, the radio keys and the catalogue (built-in table and
    // that folder's catalogue file).
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("lang/EN.lng")), program_.FilePath(QStringLiteral("EN.lng"))));
    ASSERT_EQ(StartProgram({QStringLiteral("fendral"), QStringLiteral("language=EN")}).exitCode, 0);

    // 2. The simulator, started with the building the README names.
    const QStringList simStep = Command(section, QStringLiteral("^\\s*build/bin/corvane-sim .*--building (\\S+)"));
    ASSERT_EQ(simStep.size(), 2) << "no simulator step in the README's try-it road";
    const QString building = SourcePath(simStep[1]);
    const std::set<int32_t> ids = BuildingIds(building);
    ASSERT_GE(ids.size(), 25u) << building.toStdString();
    const std::string out = sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-tcp", "--building",
                                        building.toStdString(), "--keys", keys.toStdString()});
    const auto setup = QRegularExpression(QStringLiteral("setup: (COM \\S+)")).match(QString::fromStdString(out));
    ASSERT_TRUE(setup.hasMatch()) << out;

    // 3. The program connects.
    k_ = std::make_unique<TAppKernels>();
    ASSERT_GT(k_->Kom().SetSetupString(setup.captured(1)), 0);
    ASSERT_GT(k_->Kom().Open(false), 0);
    ASSERT_TRUE(Pump([&] { return k_->Kom().IsSnifferMode() == 'T'; }));

    // 4. Search in range until every device near the transceiver answered (answers in random
    //    slots collide now and then, and an installer searches again), then through the first
    //    relay for the shutter drive that only it hears.
    auto missing = [&] {
        std::set<int32_t> m;
        for (int32_t id : ids)
            if (!Find(id))
                m.insert(id);
        return m;
    };
    for (int round = 0; missing().size() > 1 && round < 8; ++round)
        ASSERT_TRUE(Search(TZRF8ROUTEIDS()));
    TZRF8ROUTEIDS viaRelay;
    viaRelay.SetRouteIDs(0x201B2C, 0, 0, 0);
    for (int round = 0; !missing().empty() && round < 3; ++round)
        ASSERT_TRUE(Search(viaRelay));
    for (int32_t id : missing())
        ADD_FAILURE() << "not found by the search: " << std::hex << id;

    // 5. Every device found goes into the project under its catalogue name.
    static const QRegularExpression raw(QStringLiteral("^\\(|^\\?\\?|^$"));
    for (int32_t id : ids) {
        TZRF8Element *e = Find(id);
        if (!e)
            continue;
        SCOPED_TRACE(QString::number(id, 16).toStdString());
        if (id == 0x222D3E)
            e->Heslo = QStringLiteral("Kitch1"); // the README tells a person to type it
        k_->ElementAddToProject(e);
        const QString type = e->Nazev(63, true);
        EXPECT_FALSE(raw.match(type).hasMatch()) << "type shown as \"" << type.toStdString() << "\"";
    }
    EXPECT_EQ(ProjectElements()->Count(ElementList::Real), int32_t(ids.size()));

    // 6. Read all reads every device with a command interface; none ends in an error.
    const int32_t marked = k_->ReadAll();
    ASSERT_GT(marked, 20);
    ASSERT_TRUE(Pump([&] {
        if (k_->Engine().GetLastPrvek())
            return false;
        for (int32_t id : ids) {
            const TZRF8Element *e = Find(id);
            if (e && !e->IsTxOnly() && e->MemBase.State != MemState::Read)
                return false;
        }
        return true;
    }));
    for (int32_t id : ids) {
        const TZRF8Element *e = Find(id);
        if (e && !e->IsTxOnly()) {
            EXPECT_EQ(e->CMDIState, stCMDIOff) << std::hex << id;
        }
    }
}
