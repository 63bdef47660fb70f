// The light sensors' correction table on the program's own road (TAppRun): the start installs the
// record manager's add, so a generated table gets its record on a device that keeps none, and a
// full configuration memory asks to free space instead of losing the table silently.
#include "app/ui/AppRun.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/CfgRecord.h"
#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVz2CorrTable.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2CorrTableGroup.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(CorrTableWiring, StartInstallsTheRecordManagersAdd)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    TQueuedDialogs dialogs;
    TDialogsScope dialogsScope{dialogs};
    const QString keyFile = program.FilePath("radio.keys");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keyFile));
    QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner);
    {
        TAppRun run({}, QString());
        ASSERT_EQ(run.ExitCode(), 0);

        auto e = TZRF8InitElement::NewElement(0x9E1020, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->MemConfig.Mem.assign(256, 0xFF);
        e->MemConfig.Length = 256;
        e->MemConfig.State = MemState::Read;
        TTrVz2SetupModel m(e.get(), false, 0);
        m.Regli2Used = true;
        m.DeviceFeatures = TrVz2Light::FeatCorrTable | LightReg::FeatLight2;
        m.CfgRec.Clear();
        TTrVz2CorrTableGroup group(m, nullptr);
        group.CorrTabGenerate(TrVz2Corr::CorrGenDefault, QString());
        TZRF8CfgRecord *rec = TZRF8CfgRecList::GetRecOfIndex(m.CfgRec, TrVz2Corr::RecType, TrVz2Corr::RecIndex);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(TrVz2Corr::EntryOf(*rec, 10), TrVz2Corr::BuiltInPairs()[10]);

        // With the memory taken by other records the user is asked; a refusal adds nothing.
        m.CfgRec.Clear();
        for (int i = 1; i <= 4; ++i)
            TZRF8CfgRecList::AddRecIndex(m.CfgRec, 1, i, 100)->SetRecType(1, false, 1, 60);
        prompt.Clear();
        group.CorrTabGenerate(TrVz2Corr::CorrGenDefault, QString());
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_EQ(prompt.Calls()[0].caption, LngText("Base/Config/CfgRec/MemFullTitle"));
        EXPECT_EQ(TZRF8CfgRecList::GetRecOfIndex(m.CfgRec, TrVz2Corr::RecType, TrVz2Corr::RecIndex), nullptr);
    }
    SetPrompt(nullptr);
    LngSetDocument(nullptr);
    AppSetup.Language = 0;
}

} // namespace
