// The DALI light sensor's setup window offscreen over a catalogue sensor: the element settings it
// shows by the stored repeater word, the search mode and the developer functions; the frame's own
// arrangement (the device name above the pages, the middle panel with the motion settings and the
// device pictures beside them, the warning bar above the buttons, the DALI button among the
// regulator profiles); its kept place under its own name; the developer panel widening and
// narrowing it; and that it fits a small screen in both languages.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "model/AppSetup.h"
#include "tests/support/FormsTest.h"

#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace {

class VzhxSetupFormLayout : public TFormsTest {
protected:
    void TearDown() override
    {
        AppSetup.DbgFcnEn = 0;
        AppSetup.DbgMode = false;
        SetDaliCfgOpener(nullptr);
        TFormsTest::TearDown();
    }
    static bool Visible(QWidget &f, const char *name)
    {
        QWidget *w = f.findChild<QWidget *>(QLatin1String(name));
        return w && w->isVisibleTo(&f);
    }
    // The widget's place in the window.
    static QRect In(QWidget &f, const char *name)
    {
        QWidget *w = W<QWidget>(f, name);
        return w ? QRect(w->mapTo(&f, QPoint(0, 0)), w->size()) : QRect();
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
        {"not repeating, usual search", 0xC0, 0x82, false, false, false, false, false},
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
        // The repeater word decides, not the element's repeater feature.
        if (!c.developer) {
            ASSERT_FALSE(e->IsFWParam(0x200));
        }
        ASSERT_FALSE(f.Model().HasFeature(0x10000));
        EXPECT_EQ(Visible(f, "RetrPanel"), c.retr);
        EXPECT_EQ(Visible(f, "SearchModePanel"), c.search);
        EXPECT_EQ(Visible(f, "ManualPanel"), c.manual);
        EXPECT_EQ(Visible(f, "ElementBox"), c.box);
        EXPECT_FALSE(Visible(f, "ManControlBox"));
        EXPECT_FALSE(Visible(f, "RedirectTRVZ2Button"));
        // The device name is never part of the element settings.
        EXPECT_TRUE(Visible(f, "LabelEdit0"));
        EXPECT_TRUE(Visible(f, "ElementLabel"));
    }
}

// The shared element-settings widgets moved into the element box still load and save: a click on
// the retransmitter box there sets the stored word and marks the configuration changed.
TEST_F(VzhxSetupFormLayout, ElementBoxHoldsTheSharedControlsUnderItsOwnCaptions)
{
    auto e = Make(0x1C0010, "Lobby");
    e->MemBase.Mem[29] = 0x82; // not repeating
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    TVZHXSetupForm f(e.get(), false, 7, nullptr);
    f.show();
    auto *box = W<QWidget>(f, "ElementBox");
    ASSERT_NE(box, nullptr);
    for (const char *panel : {"SearchModePanel", "RetrPanel", "ManualPanel"})
        EXPECT_TRUE(box->isAncestorOf(W<QWidget>(f, panel))) << panel;
    const std::pair<const char *, const char *> placed[] = {
        {"SearchModePanel", "SearchModeLabel"}, {"SearchModePanel", "SearchCombo"}, {"RetrPanel", "RetrLabel"},
        {"RetrPanel", "RetrActiveBox"},         {"RetrPanel", "RetrGroupCombo"},    {"ManualPanel", "ManProgBox"},
        {"ManualPanel", "ManControlBox"},
    };
    for (const auto &[panel, control] : placed)
        EXPECT_TRUE(W<QWidget>(f, panel)->isAncestorOf(W<QWidget>(f, control))) << control;
    EXPECT_FALSE(box->isAncestorOf(W<QWidget>(f, "LabelEdit0")));
    EXPECT_FALSE(f.PageControl()->isAncestorOf(W<QWidget>(f, "LabelEdit0")));
    EXPECT_TRUE(f.Sheet(TTrVz2Page::Element)->isAncestorOf(box));
    EXPECT_FALSE(Visible(f, "BaseGroups"));

    // The name is above the pages, so the box is not titled as the device's name.
    EXPECT_EQ(W<QGroupBox>(f, "ElementBox")->title(), LngText(QStringLiteral("WindowTexts/DeviceBox")));
    EXPECT_EQ(W<QLabel>(f, "ElementLabel")->text(), LngText(QStringLiteral("Config/Label")));
    EXPECT_EQ(W<QLabel>(f, "SearchModeLabel")->text(), LngText(QStringLiteral("Config/SearchBox")));
    EXPECT_EQ(W<QLabel>(f, "RetrLabel")->text(), LngText(QStringLiteral("RetrSens/RetrDeviceSetup")));
    EXPECT_EQ(W<QAbstractButton>(f, "ManProgBox")->text(), LngText(QStringLiteral("Config/ManualProg")));
    EXPECT_EQ(f.PageControl()->tabText(f.PageControl()->indexOf(f.Sheet(TTrVz2Page::State))),
              LngText(QStringLiteral("Config/StateControl")));

    auto *active = W<QAbstractButton>(f, "RetrActiveBox");
    ASSERT_FALSE(active->isChecked());
    active->click();
    EXPECT_TRUE(f.Model().Base.RetrWordActive());
    EXPECT_EQ(f.Model().Base.RetrWord, 0x420000u);
    EXPECT_TRUE(f.Model().ChangeConfig);
}

// A stored word whose low 18 bits no list item has is the list's second item, marked as unknown.
TEST_F(VzhxSetupFormLayout, UnknownRetransmitterWordIsAnInsertedItem)
{
    auto e = Make(0x1C0010, "Lobby");
    e->MemBase.Mem[29] = 0x42;
    e->MemBase.Mem[30] = 0x7D;
    e->MemBase.Mem[31] = 0x00;
    TVZHXSetupForm f(e.get(), false, 7, nullptr);
    f.show();
    ASSERT_TRUE(Visible(f, "RetrPanel"));
    auto *combo = W<QComboBox>(f, "RetrGroupCombo");
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("??27D00??"));
}

TEST_F(VzhxSetupFormLayout, MiddlePanelBesideThePagesAndTheWarningBarAboveTheButtons)
{
    auto e = Make(0x1C0010, "Lobby");
    TVZHXSetupForm f(e.get(), false, 7, nullptr);
    f.show();
    QApplication::processEvents();
    auto *stred = W<QWidget>(f, "StredPanel");
    ASSERT_NE(stred, nullptr);
    // The motion settings stand in the middle panel, out of the motion page.
    auto *pir = W<QWidget>(f, "PirSetupGroup");
    EXPECT_TRUE(stred->isAncestorOf(pir));
    EXPECT_FALSE(f.PageControl()->isAncestorOf(pir));
    EXPECT_TRUE(pir->isVisibleTo(&f));
    EXPECT_TRUE(stred->isAncestorOf(W<QWidget>(f, "PirTimeCombo")));
    // The device state stands there too, and the light page's second correction group where the
    // light page makes it.
    EXPECT_TRUE(stred->isAncestorOf(W<QWidget>(f, "DeviceStateGroup")));
    if (QWidget *light2 = f.findChild<QWidget *>(QStringLiteral("LightSensGroup2"))) {
        EXPECT_TRUE(stred->isAncestorOf(light2));
    }
    const QRect pages = In(f, "PageControl"), middle = In(f, "StredPanel");
    EXPECT_GE(middle.left(), pages.right());
    EXPECT_LT(middle.top(), pages.bottom());

    // The device pictures from the program's own pictures, the front one at the panel's bottom.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/lightreg/vzhx-front.svg")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/lightreg/vzhx-back.svg")));
    for (const char *name : {"DeviceImageBack", "DeviceImageFront"}) {
        auto *l = W<QLabel>(f, name);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(stred->isAncestorOf(l));
        EXPECT_TRUE(l->isVisibleTo(&f));
        EXPECT_FALSE(l->pixmap().isNull());
    }
    const QRect front = In(f, "DeviceImageFront");
    EXPECT_LE(middle.bottom() - front.bottom(), 2);
    // The identification, the last part of the device state, beside the front picture.
    const QRect ident = In(f, "IdentGroup");
    EXPECT_TRUE(stred->isAncestorOf(W<QWidget>(f, "IdentGroup")));
    EXPECT_LE(ident.right(), front.left());
    EXPECT_GE(ident.bottom(), front.top());

    // The warning bar under pages and middle panel, above the buttons.
    auto *bar = W<QWidget>(f, "StateBottonPanel");
    EXPECT_FALSE(f.PageControl()->isAncestorOf(bar));
    const QRect barAt = In(f, "StateBottonPanel");
    EXPECT_GE(barAt.top(), std::max(pages.bottom(), middle.bottom()));
    EXPECT_LE(barAt.bottom(), In(f, "BtnsPanel").top());
    // The device name above the pages.
    EXPECT_LE(In(f, "LabelEdit0").bottom(), pages.top());

    // The DALI button among the regulator profiles, which stay shown; no power-on controls, no
    // record manager.
    auto *reg = W<QWidget>(f, "DevProfileRegGroup");
    EXPECT_TRUE(reg->isAncestorOf(W<QWidget>(f, "DALICfgBtn")));
    EXPECT_TRUE(reg->isVisibleTo(&f));
    EXPECT_FALSE(Visible(f, "DALICfgGroup"));
    EXPECT_FALSE(Visible(f, "CfgRecPanel"));
    EXPECT_FALSE(Visible(f, "CfgRecListBtn"));
    // This sensor's feature word has no DALI configuration.
    ASSERT_FALSE(f.Model().HasFeature(0x8000000));
    EXPECT_FALSE(Visible(f, "DALICfgBtn"));
}

// The DALI configuration button only opens the DALI window: the controller shadow and its change
// flag stay as they were, for OK to write.
TEST_F(VzhxSetupFormLayout, DaliButtonOnlyOpensTheDaliWindow)
{
    auto e = Make(0x1C0010, "Lobby");
    int opened = 0;
    SetDaliCfgOpener([&](TZRF8Element *element, bool online, QWidget *owner) {
        ++opened;
        EXPECT_EQ(element, e.get());
        EXPECT_TRUE(online);
        EXPECT_NE(owner, nullptr);
        return 1;
    });
    TVZHXSetupForm f(e.get(), true, 7, nullptr);
    TTrVz2SetupModel &m = f.Model();
    m.NastaveniDaliAc[3] = 0x5A;
    m.ChangeObjDaliAC = true;
    const auto shadow = m.NastaveniDaliAc;
    auto *button = W<QPushButton>(f, "DALICfgBtn");
    button->setEnabled(true); // as with a feature word that has the DALI configuration
    button->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m.NastaveniDaliAc, shadow);
    EXPECT_TRUE(m.ChangeObjDaliAC);
}

TEST_F(VzhxSetupFormLayout, PlaceAndSizeAreKeptUnderTheWindowsOwnName)
{
    auto e = Make(0x1C0010, "Lobby");
    QRect kept;
    {
        TVZHXSetupForm f(e.get(), false, 7, nullptr);
        f.show();
        QApplication::processEvents();
        kept = QRect(QPoint(24, 16), f.size() + QSize(0, 30));
        f.setGeometry(kept);
        QApplication::processEvents();
        kept = f.geometry();
        W<QPushButton>(f, "CancelButton")->click();
    }
    EXPECT_EQ(TDeviceDialog::StoredGeometry(QStringLiteral("TVZHXSetupForm")), kept);
    EXPECT_FALSE(TDeviceDialog::StoredGeometry(QStringLiteral("TTRVZ2SetupForm")).isValid());
    // The second-generation window's place is not this window's.
    {
        TIniFile ini(AppPaths::IniPath());
        ini.WriteString(QStringLiteral("DeviceWindows"), QStringLiteral("TTRVZ2SetupForm"),
                        QStringLiteral("200,150,1200,700"));
        ini.UpdateFile();
    }
    TVZHXSetupForm f(e.get(), false, 7, nullptr);
    f.show();
    // (The test screen is narrower than the window: the width is the window's least, and the
    // window stands at the screen's left edge, as much of it on the screen as can be.)
    ASSERT_GT(f.width(), f.screen()->availableGeometry().width());
    EXPECT_EQ(f.geometry().topLeft(), QPoint(f.screen()->availableGeometry().left(), kept.top()));
    EXPECT_EQ(f.height(), kept.height());
}

TEST_F(VzhxSetupFormLayout, DeveloperPanelWidensTheWindowAndHidingItNarrowsItBack)
{
    AppSetup.DbgMode = true;
    auto e = Make(0x1C0010, "Lobby");
    TVZHXSetupForm f(e.get(), false, 7, nullptr);
    f.show();
    QApplication::processEvents();
    // Opened at its own width, without the developer panel.
    EXPECT_FALSE(Visible(f, "DebugPravyPanel"));
    const int width = f.width(), pages = f.PageControl()->width();
    auto *advance = W<QPushButton>(f, "AdvanceBitBtn");
    ASSERT_TRUE(advance->isVisibleTo(&f));
    advance->click();
    QApplication::processEvents();
    EXPECT_TRUE(Visible(f, "DebugPravyPanel"));
    EXPECT_TRUE(Visible(f, "RedirectTRVZ2Button"));
    EXPECT_GT(f.width(), width);
    EXPECT_EQ(f.PageControl()->width(), pages);
    EXPECT_GE(In(f, "DebugPravyPanel").left(), In(f, "StredPanel").right());
    advance->click();
    QApplication::processEvents();
    EXPECT_FALSE(Visible(f, "DebugPravyPanel"));
    EXPECT_FALSE(Visible(f, "RedirectTRVZ2Button"));
    EXPECT_EQ(f.width(), width);
}

// No page shows an empty frame: the light page's first group, whose rows this window partly
// moves into its middle panel, is shown only while one of its own controls is, with and without
// developer functions.
TEST_F(VzhxSetupFormLayout, NoPageShowsAnEmptyGroup)
{
    auto e = Make(0x1C0010, "Lobby");
    for (uint32_t dbg : {uint32_t(0), uint32_t(DBGFCN_DEVELOPER)}) {
        SCOPED_TRACE(dbg);
        AppSetup.DbgFcnEn = dbg;
        TVZHXSetupForm f(e.get(), false, 7, nullptr);
        f.show();
        for (int i = 0; i < f.PageControl()->count(); ++i) {
            if (!f.PageControl()->isTabVisible(i))
                continue;
            f.PageControl()->setCurrentIndex(i);
            QApplication::processEvents();
            for (QGroupBox *g : f.findChildren<QGroupBox *>()) {
                if (!g->isVisible())
                    continue;
                bool shows = false;
                for (QWidget *w : g->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    shows = shows || w->isVisible();
                EXPECT_TRUE(shows) << "empty group " << g->objectName().toStdString() << " \""
                                   << g->title().toStdString() << "\" on page "
                                   << f.PageControl()->tabText(i).toStdString();
            }
        }
    }
    AppSetup.DbgFcnEn = 0;
}

TEST_F(VzhxSetupFormLayout, FitsInBothLanguages)
{
    auto e = Make(0x1C0010, "Lobby");
    {
        AppSetup.DbgFcnEn = DBGFCN_DEVELOPER; // every part of the element box shown
        TVZHXSetupForm f(e.get(), false, 7, nullptr);
        f.show();
        Check(f, "English, developer functions");
        f.PageControl()->setCurrentWidget(f.Sheet(TTrVz2Page::Element));
        Check(f, "English, settings page");
        AppSetup.DbgFcnEn = 0;
    }
    TVZHXSetupForm f(e.get(), false, 7, nullptr);
    f.show();
    Check(f, "English");
    Shot(f, "light-sensor-dali.png");
    f.PageControl()->setCurrentWidget(f.Sheet(TTrVz2Page::Light));
    Shot(f, "light-sensor-dali-light.png");
    Language("CZ");
    {
        TVZHXSetupForm cz(e.get(), false, 7, nullptr);
        cz.show();
        Check(cz, "Czech");
    }
    Language("EN");
}
