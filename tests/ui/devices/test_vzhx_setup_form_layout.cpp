// The DALI light sensor's setup window offscreen over a catalogue sensor: which element settings
// it shows by the stored repeater word, the search mode and the developer functions.
#include "app/AppStart.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "model/AppSetup.h"
#include "tests/support/FormsTest.h"

namespace {

class VzhxSetupFormLayout : public TFormsTest {
protected:
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        TFormsTest::TearDown();
    }
};

} // namespace

TEST_F(VzhxSetupFormLayout, ElementSettingsShownByRepeaterWordSearchModeAndDeveloperFunctions)
{
    struct Case {
        const char *what;
        uint8_t byte27, byte29; // search mode + 1 in bits 7-6; the repeater word's top byte
        bool developer;
        bool retr, search, manual, box;
    };
    const Case cases[] = {
        {"repeater word stored, usual search", 0xC0, 0x42, false, true, false, false, true},
        {"nothing stored, usual search", 0xC0, 0x00, false, false, false, false, false},
        {"nothing stored, another search mode", 0x40, 0x00, false, false, true, false, true},
        {"developer functions", 0xC0, 0x00, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppSetup.DbgFcnEn = c.developer ? DBGFCN_DEVELOPER : 0;
        auto e = Make(0x1C0010, "Lobby");
        e->MemBase.Mem[27] = c.byte27;
        e->MemBase.Mem[29] = c.byte29;
        TVZHXSetupForm f(e.get(), false, 7, nullptr);
        f.show();
        ASSERT_FALSE(f.Model().HasFeature(0x10000));
        auto visible = [&f](const char *name) {
            QWidget *w = f.findChild<QWidget *>(QLatin1String(name));
            return w && w->isVisibleTo(&f);
        };
        EXPECT_EQ(visible("RetrGroup"), c.retr);
        EXPECT_EQ(visible("SearchBox"), c.search);
        EXPECT_EQ(visible("ManualBox"), c.manual);
        EXPECT_EQ(visible("BaseGroups"), c.box);
        EXPECT_FALSE(visible("ManControlBox"));
        EXPECT_FALSE(visible("RedirectTRVZ2Button"));
    }
}
