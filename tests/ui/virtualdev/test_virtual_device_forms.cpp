// The virtual devices and device preset windows offscreen, over the built-in catalogue: every
// text found in both languages, the group buttons and the filter narrowing the lists, the lists
// kept in step with pictures for every entry, "3 x" creating three named devices, an empty list
// disabling creation; the preset window listing its device's class with its apply buttons
// hidden.
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SetupWindowDriver.h"
#include "virtualdev/ui/DevicePresetForm.h"
#include "virtualdev/ui/VirtualDeviceForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Fixture shared by the four window tests. Each one puts a model on the stack, hands it to a form,
// drives the form's widgets by object name and then reads the result from the widgets, from the
// model the form fills, or from the main project.
class VirtualDeviceForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        // A fatal failure inside Load, called from here, makes googletest skip the test body, so
        // no test runs without its texts.
        Load("EN");
    }
    // DbgFcnEn is global and outlives the fixture. The developer test raises it, and the reset
    // keeps that from reaching the next test in the process.
    void TearDown() override { AppSetup.DbgFcnEn = 0; }
    static void Load(const char *code)
    {
        auto doc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(doc->load_file((QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + code + ".lng").toUtf8().constData()));
        LngSetDocument(std::move(doc));
        // Texts cached from the previous document must go, or a switch from EN to CZ could still
        // answer with English ones.
        LngTextCache().Clear();
    }
    static TZRF8Elements &Project() { return *TZRF8ProjectFile::GetMainProject()->Elements; }

    TProgramScope program_;
};

TEST_F(VirtualDeviceForms, TextsOfBothLanguages)
{
    std::unique_ptr<TZRF8Element> trx = TZRF8InitElement::NewElement(0xAE1234, 0x000401);
    ASSERT_NE(trx, nullptr);
    for (const char *code : {"EN", "CZ"}) {
        SCOPED_TRACE(code);
        // The language is loaded before the forms are built, so both are constructed under the
        // language being checked.
        Load(code);
        TVirtualDeviceModel vm;
        TVirtualDeviceForm v(vm);
        TDevicePresetModel pm;
        // The model gets a bare pointer; trx keeps ownership and outlives both windows.
        pm.Prvek = trx.get();
        TZrf8DevicePresetForm p(pm);
        for (const QString &t : VisibleTexts(&v) + VisibleTexts(&p))
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
    }
}

TEST_F(VirtualDeviceForms, GroupsAndFilterNarrowTheListsAndCreateMakesTheDevices)
{
    TVirtualDeviceModel m;
    TVirtualDeviceForm form(m);
    auto *listbox = form.findChild<QListWidget *>("DeviceListbox");
    auto *icons = form.findChild<QListWidget *>("DeviceListView");
    auto *create = form.findChild<QPushButton *>("DeviceAddBtn");
    auto *count = form.findChild<QComboBox *>("DeviceAddCountCombo");
    auto *name = form.findChild<QLineEdit *>("DevicePresetNameEdit");
    ASSERT_TRUE(listbox && icons && create && count && name);
    EXPECT_TRUE(form.findChild<QToolButton *>("TypeNameGrAllBtn")->isChecked());
    // The unfiltered count is the baseline: every narrowing below must give fewer than this.
    const int all = listbox->count();
    ASSERT_GT(all, 10);
    EXPECT_EQ(icons->count(), all);
    for (int i = 0; i < icons->count(); ++i)
        EXPECT_FALSE(icons->item(i)->icon().isNull()) << "a drawn picture where none is shipped";
    EXPECT_TRUE(create->isEnabled());

    // The switching group lists the relays and rollers, not the buttons.
    form.findChild<QToolButton *>("TypeNameGr4Btn")->click();
    const int switching = listbox->count();
    EXPECT_GT(switching, 0);
    EXPECT_LT(switching, all);
    // Bit 4 (value 16) matches the 4 in the button's name. Only that bit is tested, so an entry
    // may belong to further groups as well.
    for (TZRF8InitElement *e : m.entries)
        EXPECT_TRUE(TZRF8InitElement::GetTypeNameGroup(e->ElementClassType) & 16);
    // Selecting in one list selects the same entry in the other.
    icons->setCurrentRow(icons->count() - 1);
    // The two lists are compared by the entry pointer kept under Qt::UserRole, not by row number.
    EXPECT_EQ(listbox->currentItem()->data(Qt::UserRole), icons->currentItem()->data(Qt::UserRole));
    EXPECT_EQ(static_cast<void *>(m.selInit), icons->currentItem()->data(Qt::UserRole).value<void *>());

    // An ID filter with a name; three devices in one click, named on from the number.
    form.findChild<QToolButton *>("TypeNameGrAllBtn")->click();
    form.findChild<QLineEdit *>("TypeNameFiltrEdit")->setText(QStringLiteral("#201B2C=Light 8"));
    // Calls the timer's handler directly, so the filter is applied now without waiting for the
    // timer.
    form.TypeNameTimerTimer();
    ASSERT_GT(listbox->count(), 0);
    EXPECT_LT(listbox->count(), all);
    EXPECT_EQ(name->text(), QStringLiteral("Light 8"));
    // Index 2 stands for three devices, as the row for one device is index 0, to which the combo
    // returns after creation.
    count->setCurrentIndex(2); // "3 x"
    const int before = Project().Size();
    create->click();
    EXPECT_FALSE(create->isEnabled()) << "waits a second before the next click";
    ASSERT_EQ(Project().Size(), before + 3);
    QStringList names;
    for (TZRF8Element *e : Project())
        if (e->IsInArray(ElementList::Virtual))
            names << e->Nazev(-1, false);
    // Sorting is by text, so "Light 10" comes before "Light 8". Counting on from 8 gives 8, 9 and
    // 10, and the name field then offers 8 + 3 = 11.
    names.sort();
    EXPECT_EQ(names, QStringList({"Light 10", "Light 8", "Light 9"}));
    EXPECT_EQ(count->currentIndex(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("Light 11"));

    // Nothing listed: nothing to create.
    form.findChild<QLineEdit *>("TypeNameFiltrEdit")->setText(QStringLiteral("#4E8000"));
    form.TypeNameTimerTimer();
    EXPECT_EQ(listbox->count(), 0);
    EXPECT_FALSE(create->isEnabled());
    EXPECT_FALSE(count->isEnabled());
}

TEST_F(VirtualDeviceForms, DeveloperPartOpensByDoubleClickOnlyForDevelopers)
{
    TVirtualDeviceModel m;
    TVirtualDeviceForm form(m);
    // A child of a window that is not shown reports isVisible() as false, so the checks need the
    // form shown first.
    form.show();
    auto *info = form.findChild<QGroupBox *>("DebugInfoGroup");
    QWidget *top = form.findChild<QWidget *>("TopPanel");
    EXPECT_FALSE(info->isVisible());
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(top, &dbl);
    EXPECT_FALSE(info->isVisible());
    // The form already exists when the flag is raised, so the right must be looked up at the
    // double click and not only at construction.
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    QCoreApplication::sendEvent(top, &dbl);
    ASSERT_TRUE(info->isVisible());
    EXPECT_TRUE(form.findChild<QComboBox *>("DeviceClassTypeCombo")->isVisible());
    EXPECT_TRUE(form.findChild<QPlainTextEdit *>("DeviceInfoMemo")->toPlainText().contains("InitData:"));
    EXPECT_TRUE(info->title().startsWith("Popis vzoru :"));
    // The class combo narrows to one class.
    form.findChild<QComboBox *>("DeviceClassTypeCombo")->setCurrentIndex(ectRelay8);
    // With no entries the loop below would pass without checking anything.
    ASSERT_FALSE(m.entries.empty());
    for (TZRF8InitElement *e : m.entries)
        EXPECT_EQ(e->ElementClassType, ectRelay8);
}

TEST_F(VirtualDeviceForms, PresetWindowListsTheDeviceClassAndOnlyCancels)
{
    std::unique_ptr<TZRF8Element> trx = TZRF8InitElement::NewElement(0xAE1234, 0x000401);
    ASSERT_NE(trx, nullptr);
    TDevicePresetModel m;
    m.Prvek = trx.get();
    TZrf8DevicePresetForm form(m);
    form.show();
    auto *list = form.findChild<QListWidget *>("PresetList");
    ASSERT_EQ(list->count(), int(m.entries.size()));
    // At least two entries are needed for the move to the last row to change the selection and
    // refresh the memo.
    ASSERT_GT(list->count(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    auto *memo = form.findChild<QPlainTextEdit *>("DeviceInfoMemo");
    EXPECT_TRUE(memo->toPlainText().startsWith(m.entries[0]->GetTypeNameStr()));
    list->setCurrentRow(list->count() - 1);
    EXPECT_EQ(memo->toPlainText(), VirtualEntryInfo(m.entries.back()).join('\n'));
    // The form is shown by now, so a false here means that the button itself is hidden.
    EXPECT_FALSE(form.findChild<QPushButton *>("OKButton")->isVisible());
    EXPECT_FALSE(form.findChild<QPushButton *>("OKAllButton")->isVisible());
    form.findChild<QPushButton *>("CancelButton")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

} // namespace
