// The developer and service windows offscreen: every text found in both languages, the memory
// editor typed into with keys, the record manager's panels and editor, the About window's
// update button, the main window's Develop menu and developer panel, and a memory edit written
// to a simulated device that reads back the same.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "app/ui/AboutForm.h"
#include "app/ui/AppRun.h"
#include "app/ui/DevFunctions.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devtools/ui/CfgRecSetupForm.h"
#include "devtools/ui/DebugShowMessage.h"
#include "devtools/ui/DeviceCreatorForm.h"
#include "devtools/ui/MemEditForm.h"
#include "devtools/ui/ModalRunner.h"
#include "engine/CommandEngine.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "devconfig/ui/CurveEditForm.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A child that isn't found is reported under its name, but EXPECT_NE doesn't stop the test, so
// null still goes back to the caller. Callers that dereference the result directly therefore
// depend on the object name matching exactly.
template <typename T>
T *Child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Adds to VisibleTexts the texts that sit inside controls: every item of each combo box, not just
// the current one, and the column headers of each table. findChildren goes down the whole tree and
// takes hidden widgets as well. A column without a header item gives null and is passed over.
QStringList AllTexts(QWidget &w)
{
    QStringList texts = VisibleTexts(&w);
    for (const QComboBox *c : w.findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
    for (const QTableWidget *t : w.findChildren<QTableWidget *>())
        for (int c = 0; c < t->columnCount(); ++c)
            if (const QTableWidgetItem *h = t->horizontalHeaderItem(c))
                texts << h->text();
    return texts;
}

// The events go straight to the widget through sendEvent, so it needs neither focus nor an active
// window, and each key has been handled when the call returns. The key code is 0 and no modifier
// is set, even for a capital letter: only the event's text carries the character, and no release
// follows.
void TypeKeys(QWidget *target, const QString &keys)
{
    for (QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
    }
}

// A record list of a light-regulation device: definitions, two curves, a correction table.
void FillRecords(TZRF8CfgRecList &list)
{
    // Each pair is a record type and its number of data bytes. With two header bytes per record
    // the list takes 10 + 18 + 2 + 32 = 62 bytes, and the percentages expected in
    // RecordManagerButtonsAndEditorChangeTheList follow from that sum.
    for (auto [type, data] : {std::pair{0, 8}, {1, 16}, {1, 0}, {2, 30}}) {
        TZRF8CfgRecord *r = TZRF8CfgRecList::AddRec(list, type, 1000);
        r->SetRecType(type, false, 1, data);
    }
}

// Runs single windows without the main program. Prompts are answered by prompt_ and modal dialogs
// by whichever runner a test installs. The runner, the prompt, the text document and AppSetup are
// all global, so whatever a test sets there has to be undone in TearDown.
class DevWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
    }
    // Runners set by the tests capture their local variables by reference, and the prompt pointer
    // refers to a member of this fixture. Both are cleared here, before the fixture is destroyed,
    // so that no later dialog can reach them. The fresh TAppSetup drops the language, the
    // developer switch and the internet setting.
    void TearDown() override
    {
        SetModalRunner(nullptr);
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup = TAppSetup();
    }
    // LngLoad returns the code of the language it loaded, so comparing it with the requested one
    // catches a load that ended in something else. A failed ASSERT leaves only this helper: the
    // calling test is marked as failed but runs on.
    void Language(uint32_t code)
    {
        AppSetup.Language = int32_t(LngLoad(code, DefaultLngFolders()));
        ASSERT_EQ(uint32_t(AppSetup.Language), code);
    }

    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
};

} // namespace

TEST_F(DevWindows, EveryWindowFindsItsTextsInBothLanguages)
{
    // Set before any window is built; the export combo checked below is hidden when the switch is
    // off, as the memory editor test shows.
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    for (uint32_t code : {LNG_CODE_EN, LNG_CODE_CZ}) {
        SCOPED_TRACE(code);
        Language(code);
        TZRF8Element element;
        element.ID = 0x201B2C;
        element.MemConfig.Length = 128;

        TAboutForm about;
        TPametEditForm memEdit;
        memEdit.SetData(std::vector<uint8_t>(40, 0x41), 0, true);
        TZRF8CfgRecList list;
        FillRecords(list);
        TZrf8CfgRecSetupForm records;
        records.Model().RqFreeBytes = 150;
        // The mode word also carries a warning type, shifted up by WarningTypeShift. Together with
        // RqFreeBytes this is what the WarningPanel check below relies on.
        records.SetCfgRec(&list, &element, CfgRecMode::QWxx | (1u << CfgRecMode::WarningTypeShift));
        records.SetAdvanced(true);
        records.SetDeveloper(true);
        TDeviceCreaterForm creator(&element);
        TZRF8DebugShowMessage debug;
        QList<QWidget *> windows{&about, &memEdit, &records, &creator, &debug};
        for (QWidget *w : windows) {
            w->show();
            for (const QString &t : AllTexts(*w))
                EXPECT_FALSE(t.contains("???")) << w->objectName().toStdString() << ": " << t.toStdString();
            EXPECT_FALSE(w->windowTitle().isEmpty()) << w->objectName().toStdString();
            // Each fits the smallest screen the program supports.
            EXPECT_LE(w->sizeHint().width(), 1366) << w->objectName().toStdString();
            EXPECT_LE(w->sizeHint().height(), 768) << w->objectName().toStdString();
        }
        EXPECT_TRUE(Child<QComboBox>(memEdit, "ExportCmdCombo")->isVisible());
        EXPECT_TRUE(Child<QWidget>(records, "WarningPanel")->isVisible());
        EXPECT_TRUE(Child<QWidget>(records, "RecEditorPanel")->isVisible());
        // Drops this language's document so that the next pass can't find its texts in the old
        // one.
        LngSetDocument(nullptr);
    }
}

// Drives the editor through the modal runner, which gets the dialog in place of a blocking exec
// and whose return value stands for the dialog's result. The memory is 20 bytes long, so the grid
// has one full row of 16 and a second row of 4, enough to test the step from one row to the next.
TEST_F(DevWindows, MemoryEditorTakesKeysAndHandsBackOnOk)
{
    Language(LNG_CODE_EN);
    TZRF8Element element;
    element.MemBase.Mem.assign(20, 0x00);
    element.MemBase.Length = 20;
    element.MemBase.State = MemState::Read;
    bool shown = false;
    SetModalRunner([&](QDialog &d) {
        auto *form = qobject_cast<TPametEditForm *>(&d);
        EXPECT_NE(form, nullptr);
        // The EXPECT above only records a wrong dialog type; this return keeps the null pointer
        // from being used.
        if (!form)
            return 0;
        shown = true;
        form->show();
        EXPECT_FALSE(Child<QComboBox>(*form, "ExportCmdCombo")->isVisible()); // export only for developers
        auto *hex = Child<QTableWidget>(*form, "SGData");
        auto *chars = Child<QTableWidget>(*form, "ASCIIGrid");
        // Column 0 of the hex grid holds no data byte, so address a lies in row a / 16, column a %
        // 16 + 1: address 15 is row 0, column 16. The character grid has no such extra column and
        // shows the same byte in column 15.
        hex->setCurrentCell(0, 16); // address 0x0F: the last cell of the first row
        EXPECT_EQ(Child<QLabel>(*form, "AddressLabel")->text(), "Address : x000F (15)");
        EXPECT_EQ(chars->currentColumn(), 15); // the character grid follows
        TypeKeys(hex, "a5");
        EXPECT_EQ(hex->item(0, 16)->text(), "A5");
        // The second digit completes a byte and moves the cursor to the next address, here 16,
        // which wraps from the end of row 0 to row 1, column 1.
        EXPECT_EQ(std::pair(hex->currentRow(), hex->currentColumn()), std::pair(1, 1)); // moved on
        TypeKeys(hex, "4g");                                                            // "g" ends the cell's edit
        // Because "g" closed the edit, this digit starts the cell afresh: the text is "1" and not
        // "41", and the byte becomes 0x01 on OK.
        TypeKeys(hex, "1");
        EXPECT_EQ(hex->item(1, 1)->text(), "1");
        // Row 1, column 2 of the character grid is address 18, shown in the hex grid at row 1,
        // column 3. "Z" is 0x5A, so the two grids must keep each other up to date in both
        // directions.
        chars->setCurrentCell(1, 2);
        TypeKeys(chars, "Z");
        EXPECT_EQ(hex->item(1, 3)->text(), "5A");
        EXPECT_EQ(form->HexData()[15], 0x00); // nothing handed back before OK
        Child<QPushButton>(*form, "OKButton")->click();
        // The form was shown and not executed, so the result set by the OK button has to be passed
        // on by hand.
        return int(form->result());
    });
    // The edit is a change of the project: the program's change handler hears it (and only on OK).
    std::vector<int32_t> changed;
    // The handler is static and outlives the test, while the replacement captures a local vector.
    // The previous handler is kept and put back before that vector goes out of scope.
    const auto keptHandler = TZRF8ProjectFile::DataChangeHandler();
    TZRF8ProjectFile::SetDataChangeHandler([&changed](int32_t id) { changed.push_back(id); });
    ASSERT_TRUE(DevelopServiceMemEdit(nullptr, &element, nullptr, MemID::Base));
    // One accepted edit gives exactly one notification, although three bytes were changed.
    EXPECT_EQ(changed, std::vector<int32_t>{element.ID});
    EXPECT_TRUE(shown);
    EXPECT_EQ(element.MemBase.Mem[15], 0xA5);
    EXPECT_EQ(element.MemBase.Mem[16], 0x01);
    EXPECT_EQ(element.MemBase.Mem[18], 0x5A);
    EXPECT_EQ(element.MemBase.State, MemState::Changed);

    // Cancel and the service memory hand nothing back.
    SetModalRunner([](QDialog &d) {
        d.reject();
        return int(QDialog::Rejected);
    });
    // Set back from Changed, so that a cancelled edit which still touched the state would show up
    // here.
    element.MemBase.State = MemState::Read;
    EXPECT_FALSE(DevelopServiceMemEdit(nullptr, &element, nullptr, MemID::Base));
    EXPECT_EQ(element.MemBase.State, MemState::Read);
    EXPECT_EQ(changed.size(), 1u);
    TZRF8ProjectFile::SetDataChangeHandler(keptHandler);
    SetModalRunner([](QDialog &d) {
        d.accept();
        return int(QDialog::Accepted);
    });
    // The runner now accepts the dialog, so the false result comes from the choice of memory and
    // not from a cancel. The call after it has no element at all, which must also be refused.
    EXPECT_FALSE(DevelopServiceMemEdit(nullptr, &element, nullptr, MemID::Servis));
    EXPECT_FALSE(DevelopServiceMemEdit(nullptr, nullptr, nullptr, MemID::Base));
}

TEST_F(DevWindows, RecordManagerButtonsAndEditorChangeTheList)
{
    Language(LNG_CODE_EN);
    TZRF8Element element;
    // The length is the base of the percentage shown: 62 of 120 bytes is 51.7, displayed as 52 %.
    element.MemConfig.Length = 120;
    TZRF8CfgRecList list;
    FillRecords(list);
    TZrf8CfgRecSetupForm form;
    form.SetCfgRec(&list, &element, CfgRecMode::QWxx);
    form.show();
    auto *label = Child<QLabel>(form, "UsedMemLabel");
    EXPECT_TRUE(label->text().startsWith("Used: 52 %")) << label->text().toStdString();
    // Rows of the three user records; the definitions stay hidden outside developer mode.
    auto panels = [&] {
        int n = 0;
        // The first button of each row has a tag ending in 01, so counting those buttons counts
        // the rows. A button without the property gives 0 and isn't counted. findChildren also
        // returns hidden buttons, so a deleted row has to be really gone, not just hidden.
        for (QToolButton *b : form.findChildren<QToolButton *>())
            n += b->property("Tag").toInt() % 100 == 1;
        return n;
    };
    EXPECT_EQ(panels(), 3);
    // The second curve record (row 1) is the last and empty: its second button deletes it.
    QToolButton *del = nullptr;
    // Tags combine a row part in the hundreds with the button's number in the row: 202 is the
    // second button of the row whose first button is 201.
    for (QToolButton *b : form.findChildren<QToolButton *>())
        if (b->property("Tag").toInt() == 202)
            del = b;
    ASSERT_NE(del, nullptr);
    EXPECT_TRUE(del->isVisibleTo(&form));
    del->click();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(form.Model().ChangeCfgMem);
    EXPECT_EQ(panels(), 2);
    // The empty curve record took only its two header bytes, so 60 of 120 bytes remain in use.
    EXPECT_TRUE(label->text().startsWith("Used: 50 %")) << label->text().toStdString();

    // The developer's editor: a new type-3 record with data typed in hex.
    form.SetDeveloper(true);
    auto *grid = Child<QTableWidget>(form, "CfgRecGrid");
    // Developer mode lists the definitions too: three records are left after the deletion and all
    // three have a row, where the user panels showed two.
    EXPECT_EQ(grid->rowCount(), 3);
    auto *add = Child<QComboBox>(form, "CfgRecToolAddCombo");
    // The signal is emitted by hand because setting a combo's index from code doesn't raise
    // activated. Entry 4 of the list adds a record of type 3, so entry numbers run one ahead of
    // the type here.
    add->activated(4);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->currentRow(), 3);
    auto *dataHex = Child<QPlainTextEdit>(form, "CfgRecDataHEXEdit");
    dataHex->setPlainText("01 02 03");
    dataHex->setFocus();
    Child<QWidget>(form, "CfgRecHeaderHEXEdit")->setFocus(); // leaving the field applies it
    // Focus changes may reach the field only when the event loop runs, so the grid is polled until
    // the typed data appears in column 4 of the new row.
    ASSERT_TRUE(WaitFor([&] { return grid->item(3, 4) && grid->item(3, 4)->text() == "01 02 03"; }, kWaitHangGuardMs));
    TZRF8CfgRecord *added = TZRF8CfgRecList::GetRecOfIndex(list, 3, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->iData, (std::vector<uint8_t>{1, 2, 3}));
    // Removes the record of the current row, which is still the added one. The lookup by type 3
    // and index 1 then has to find nothing.
    Child<QPushButton>(form, "CfgRecRemoveButton")->click();
    EXPECT_EQ(TZRF8CfgRecList::GetRecOfIndex(list, 3, 1), nullptr);
}

// A curve record's edit button opens the curve editor on that curve of the managed list; its OK
// puts the points into the list and counts as a change of the memory.
TEST_F(DevWindows, RecordManagerEditsACurveInTheCurveEditor)
{
    Language(LNG_CODE_EN);
    TZRF8Element element;
    element.MemConfig.Length = 120;
    TZRF8CfgRecList list;
    // The third argument of SetRecType is the record's index within its type. The two curve
    // records get 1 and 2, which is how GetRecOfIndex tells them apart below.
    TZRF8CfgRecList::AddRec(list, 0, 1000)->SetRecType(0, false, 1, 8);
    TZRF8CfgRecList::AddRec(list, 1, 1000)->SetRecType(1, false, 1, 0);
    TZRF8CfgRecList::AddRec(list, 1, 1000)->SetRecType(1, false, 2, 0);
    {
        // The second curve record holds a two-point curve: curve 2 of the manager's numbering.
        TCurveEditModel seed;
        // The target record was created with no data, so cemOnlyExist is taken out of the default
        // edit mode before loading. A negative result means that the curve could not be set up.
        ASSERT_GE(seed.SetAndLoadCrv(&element, &list, 2, TCurveEditModel().EditMode & ~cemOnlyExist), 0);
        seed.Add();
        seed.Add();
        ASSERT_TRUE(seed.WriteCrv(list));
    }
    // A copy, not a reference: the edit below changes this record's data, and the old size is
    // needed for the comparison.
    const std::vector<uint8_t> before = TZRF8CfgRecList::GetRecOfIndex(list, 1, 2)->iData;
    TZrf8CfgRecSetupForm form;
    form.SetCfgRec(&list, &element, CfgRecMode::QWxx | CfgRecMode::EditCrvEnabled);
    form.show();
    QToolButton *edit = nullptr; // the first button of the second curve row (the type-0 record is not shown)
    for (QToolButton *b : form.findChildren<QToolButton *>())
        if (b->property("Tag").toInt() == 201)
            edit = b;
    ASSERT_NE(edit, nullptr);

    // Starts at a value no curve can have, so the check for 2 fails if the runner never got a
    // curve editor.
    int32_t shownPoints = -1;
    SetModalRunner([&](QDialog &d) {
        auto *editor = qobject_cast<TTRVZCurveEditForm *>(&d);
        if (!editor)
            return 0;
        shownPoints = editor->Crv.ValuesCount;
        // The point is added to the dialog's own curve, with no change to the list by the test.
        // The list can grow only if the manager takes the curve over after the accepted dialog.
        editor->Crv.Add(); // a third point
        d.accept();
        return int(QDialog::Accepted);
    });
    edit->click();
    EXPECT_EQ(shownPoints, 2);
    EXPECT_TRUE(form.Model().ChangeCfgMem);
    // Two things are checked separately: the data grew by the third point, and the change flag was
    // raised. This copy also serves as the reference for the cancelled edit below.
    const std::vector<uint8_t> after = TZRF8CfgRecList::GetRecOfIndex(list, 1, 2)->iData;
    EXPECT_GT(after.size(), before.size());

    // Cancelled: the list stays as it was and nothing counts as changed.
    form.Model().ChangeCfgMem = false;
    SetModalRunner([](QDialog &d) {
        d.reject();
        return int(QDialog::Rejected);
    });
    // The same button is clicked again through the pointer found earlier, so the rows must outlive
    // an accepted curve edit. The flag was cleared just before, otherwise the first edit would
    // hide a wrong change here.
    edit->click();
    EXPECT_FALSE(form.Model().ChangeCfgMem);
    EXPECT_EQ(TZRF8CfgRecList::GetRecOfIndex(list, 1, 2)->iData, after);
}

// A record that does not fit: the user is asked, frees space in the manager (whose warning asks
// for the whole record), and the record is added.
TEST_F(DevWindows, FullMemoryAsksToFreeSpaceThenAddsTheRecord)
{
    Language(LNG_CODE_EN);
    TZRF8Element element;
    // The single record takes 150 of 160 bytes, so the 140 bytes asked for below can't fit until
    // it is removed.
    element.MemConfig.Length = 160;
    TZRF8CfgRecList list;
    TZRF8CfgRecList::AddRec(list, 3, 1000)->SetRecType(3, false, 1, 148); // 150 bytes
    // The request is packed into one word: type in the low byte, index in the next one, length
    // from bit 16 up. Here that gives 0x8C0102, with 0x8C being 140.
    const uint32_t want = 2u | (1u << 8) | (140u << 16);                  // type 2, index 1, 140 bytes

    prompt_.Queue(TPromptAnswer::No);
    // Declining gives null after exactly one question. No runner is installed yet, so this path
    // has to end before the manager is opened.
    EXPECT_EQ(CfgRecGetOrAdd(&element, list, 0, want, nullptr), nullptr);
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].caption, LngText("Base/Config/CfgRec/MemFullTitle"));

    QString warning;
    SetModalRunner([&](QDialog &d) {
        auto *form = qobject_cast<TZrf8CfgRecSetupForm *>(&d);
        if (!form)
            return 0;
        form->show();
        warning = Child<QLabel>(*form, "WarningLabel")->text();
        // Deletes the 150-byte record at position 0 through the model, as the user would to make
        // room. After the accepted dialog the request must be tried again against the list as it
        // now is.
        EXPECT_TRUE(form->Model().CfgRecCommand(0, criCmdDel));
        d.accept();
        return int(QDialog::Accepted);
    });
    prompt_.Queue(TPromptAnswer::Yes);
    TZRF8CfgRecord *rec = CfgRecGetOrAdd(&element, list, 0, want, nullptr);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetRecType(), 2);
    EXPECT_EQ(rec->iRecLen, 140);
    // 140 bytes of a user size of 150: 93 %, and 138 bytes to free (not the 12 of 140's low 7 bits).
    EXPECT_EQ(warning, LngText("Base/Config/CfgRec/CfgRecWarning1") + "\n93 %  (138 bytes)");
    // An existing record is returned without asking.
    prompt_.Clear();
    // The script is empty and the same pointer must come back, so the record is found by type and
    // index before any check for free space.
    EXPECT_EQ(CfgRecGetOrAdd(&element, list, 0, want, nullptr), rec);
    EXPECT_TRUE(prompt_.Calls().empty());
}

// Follows one device from typed ID bits to the generated source line. The element passed to the
// form has another ID, so 9A1234 in the output can only come from the edit field.
TEST_F(DevWindows, DeviceCreatorTakesTheDeviceAndWritesASourceLine)
{
    Language(LNG_CODE_EN);
    TZRF8Element element;
    element.ID = 0x201B2C;
    TDeviceCreaterForm form(&element);
    form.show();
    auto *bits = Child<QLineEdit>(form, "TemplIDBitsEdit");
    bits->setText("9A1234");
    // setText raises textChanged but not textEdited, which Qt keeps for typing, so the signal is
    // sent by hand.
    bits->textEdited("9A1234");
    Child<QPushButton>(form, "TemplTypeNameBtn2")->click(); // takes the typed bits first
    // The top byte of the typed 9A1234 reappears in the suggested name, whereas the element's own
    // ID starts with 20.
    EXPECT_EQ(Child<QLineEdit>(form, "TemplTypeNameEdit")->text(), "FCS/FC9A");
    Child<QPushButton>(form, "TemplGenerateBtn")->click();
    const QString line = Child<QPlainTextEdit>(form, "ResultMemo")->toPlainText();
    EXPECT_TRUE(line.contains("9A1234")) << line.toStdString();
    EXPECT_TRUE(line.contains("FCS/FC9A")) << line.toStdString();
    // Nothing entered the catalogue.
    for (TZRF8InitElement *e = TZRF8InitElement::FirstInitElement(); e; e = e->Dalsi)
        EXPECT_NE(e, &form.Model().Entry());
}

TEST_F(DevWindows, AboutWindowShowsTheBuildVersionAndTellsAMissingVersionFile)
{
    Language(LNG_CODE_EN);
    TAboutForm about;
    about.show();
    EXPECT_EQ(Child<QLabel>(about, "NumberLabel")->text(), "Version: " + AboutInfoItem(2, false));
    EXPECT_FALSE(Child<QLabel>(about, "DownloadLabel")->isVisible());
    Child<QLineEdit>(about, "UpdateURLEdit")->setText("127.0.0.1:1");
    // Stands in for the real download and fails the test when called, so the missing version file
    // has to be noticed before any network access is tried.
    about.Updater().Download = [](const QUrl &, const QString &) {
        ADD_FAILURE() << "no download without a local version file";
        return false;
    };
    QFile::remove(about.Updater().LocalVersionFile());
    Child<QPushButton>(about, "UpdateButton")->click();
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].text, LngText("About/VerFileError"));
    // The window has to remain usable after the failed update, with its close button enabled.
    EXPECT_TRUE(Child<QPushButton>(about, "CloseButton")->isEnabled());

    // A web address longer than 32 characters shows 29 and "...": a click opens the whole one.
    auto *web = Child<QLabel>(about, "WebLabel");
    const QString address = AboutInfoItem(3, false);
    ASSERT_GT(address.size(), 32);
    EXPECT_EQ(web->text(), address.left(29) + "...");
    QStringList opened;
    // Catches the addresses instead of starting a browser or mail program. It captures the local
    // list, so it is removed again before the list is compared and destroyed.
    SetShellOpener([&](const QString &url) {
        opened << url;
        return true;
    });
    AppSetup.AccessToInternet = "YES";
    // Only a button release is sent, which is enough for the labels to count it as a click. The
    // same event object then serves the mail label, since sendEvent doesn't take ownership.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), web->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(web, &click);
    QCoreApplication::sendEvent(Child<QLabel>(about, "MailLabel"), &click);
    SetShellOpener(nullptr);
    EXPECT_EQ(opened, (QStringList{address, "mailto:" + AboutInfoItem(4, false)}));
}

// ---------------------------------------------------------------------------------------
// The main window's Develop menu and developer panel, on the program's own start.

namespace {

// Starts the whole program through TAppRun, with scripted prompts, fixture keys and, where a test
// needs it, a simulated device. Nothing runs until Start is called, so run_ is null before that
// and DevelopMenu may be used only afterwards.
class DevMainWindow : public ::testing::Test {
protected:
    void SetUp() override { SetPrompt(&prompt_); }
    // The order matters: the program goes first, while the simulator it may be connected to still
    // runs and the scripted prompt can still take a question asked on closing. Only then are the
    // simulator, the prompt and the global settings cleared.
    void TearDown() override
    {
        SetModalRunner(nullptr);
        run_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
        LngSetDocument(nullptr);
        AppSetup = TAppSetup();
    }
    // The language is handed over as a start argument, the way a user would give it. A nonzero
    // exit code means that the start failed; the ASSERT then leaves only this helper, before the
    // window is shown.
    void Start(const char *language)
    {
        run_ = std::make_unique<TAppRun>(QStringList{QStringLiteral("language=") + QLatin1String(language)}, QString());
        ASSERT_EQ(run_->ExitCode(), 0);
        run_->Form().show();
    }
    QMenu *DevelopMenu() { return run_->Form().findChild<QMenu *>("MenuDevelop"); }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
};

} // namespace

TEST_F(DevMainWindow, DevelopMenuAndPanelFollowTheDeveloperSwitchInBothLanguages)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        Start(language);
        TMainForm &form = run_->Form();
        QMenu *menu = DevelopMenu();
        ASSERT_NE(menu, nullptr);
        auto *panel = Child<QWidget>(form, "BottonPanel");
        auto *about = form.findChild<QAction *>("MenuNapAbout");
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(about->text().isEmpty());
        // Off at start: neither the menu nor the panel.
        form.RefreshTimerTimer();
        EXPECT_FALSE(menu->menuAction()->isVisible());
        EXPECT_FALSE(panel->isVisible());
        AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
        // Nothing calls the refresh here, unlike the check before it: the window's own timer has
        // to notice the changed switch.
        ASSERT_TRUE(WaitFor([&] { return panel->isVisible(); }, kWaitHangGuardMs)); // the refresh tick shows them
        EXPECT_TRUE(menu->menuAction()->isVisible());
        EXPECT_TRUE(form.menuBar()->actions().contains(menu->menuAction()));
        QStringList texts = VisibleTexts(&form) << menu->title();
        for (QAction *a : menu->actions())
            texts << a->text();
        for (const QString &t : texts)
            EXPECT_FALSE(t.contains("???")) << t.toStdString();
        // The route line in the window's language.
        EXPECT_EQ(Child<QLabel>(form, "DebugFirstRouteLabel")->text(), LngText(QStringLiteral("DevTools/RouteNone")));
        // The memory choice shows the process's figures.
        auto *combo = Child<QComboBox>(form, "DebugModeCombo");
        combo->setCurrentIndex(3);
        // Only the unit and separator are compared, because the figures depend on the running
        // process.
        EXPECT_TRUE(Child<QLabel>(form, "DebugModeLabel")->text().contains(" MB, "))
            << Child<QLabel>(form, "DebugModeLabel")->text().toStdString();
        // A double click on the panel resets the debug counters.
        DebugCounterInc(3);
        // Makes sure there is something to reset; otherwise the zero after the double click would
        // prove nothing.
        ASSERT_GT(DebugCounter(3), 0);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(1, 1), panel->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &dbl);
        EXPECT_EQ(DebugCounter(3), 0);
        // The switch is global and isn't cleared by closing the program. Left on, it would break
        // the next pass, which expects menu and panel to be hidden at start.
        AppSetup.DbgFcnEn = 0;
        // Start would build the new program before the assignment destroyed the old one, so the
        // old one is ended here and two never exist at once.
        run_.reset();
    }
}

TEST_F(DevMainWindow, RouteLineEditsTheEnginesDefaultRoute)
{
    Start("EN");
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    TDevFunctions *dev = run_->Form().DevFunctions();
    ASSERT_NE(dev, nullptr);
    QString offered;
    // Replaces the input dialog: it records the value offered and answers with another one. In the
    // answer the leading "+" selects mode 2 and the hex digits become the first ID of the route,
    // 0x222D3E.
    dev->InputQuery = [&](const QString &, const QString &, QString &value) {
        offered = value;
        value = "+ 222D3E";
        return true;
    };
    auto *label = Child<QLabel>(run_->Form(), "DebugFirstRouteLabel");
    ASSERT_TRUE(WaitFor([&] { return label->isVisible(); }, kWaitHangGuardMs));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &dbl);
    EXPECT_EQ(offered, " 010000");
    TZRF8Kernel &engine = run_->Kernels().Engine();
    EXPECT_EQ(engine.DefaultRouteMode, 2);
    EXPECT_EQ(engine.DefaultRoute.RouteID[0], 0x222D3E);
    EXPECT_EQ(label->text(), "Route prefix for all: 222D3E >");
    EXPECT_TRUE(label->styleSheet().contains("red"));
    // Puts the engine back to mode 0 so that the prefix doesn't stay in force while the program
    // closes.
    engine.DefaultRouteMode = 0;
}

// The resolution items size the window and keep it on the screen.
TEST_F(DevMainWindow, ResolutionItemKeepsTheWindowOnTheScreen)
{
    Start("EN");
    TMainForm &form = run_->Form();
    const QRect screen = form.screen()->availableGeometry();
    // Moves the window off the corner first, so that ending up at the screen's edge is the work of
    // SetResolution and not the starting position.
    form.move(screen.left() + 50, screen.top() + 40);
    // The tag holds width times 10000 plus height: 19201040 gives 1920 by 1040.
    run_->Form().DevFunctions()->SetResolution(19201040);
    EXPECT_EQ(form.width(), 1920);
    EXPECT_EQ(form.height(), 1040);
    // The position is predictable only where the window is larger than the screen; it is then put
    // at the left or top edge. On a larger screen the check is skipped.
    if (screen.width() < 1920) {
        EXPECT_EQ(form.x(), screen.left());
    }
    if (screen.height() < 1040) {
        EXPECT_EQ(form.y(), screen.top());
    }
    run_->Form().DevFunctions()->SetResolution(1000); // not a resolution tag
    EXPECT_EQ(form.width(), 1920);
    // Decodes to 1000 by 100. The width is accepted, but the height stops at the window's minimum
    // of 560.
    run_->Form().DevFunctions()->SetResolution(10000100); // the smallest size wins
    EXPECT_EQ(form.width(), 1000);
    EXPECT_EQ(form.height(), 560);
}

// A byte of the relay's name memory edited in the memory editor, written to the simulated relay
// and read back from it.
TEST_F(DevMainWindow, MemoryEditWrittenToTheDeviceReadsBackTheSame)
{
    const QString keys = program_.FilePath("radio.keys");
    // The program and the simulator are given the same key file, copied into the program's own
    // folder. QFile::copy carries the source's permissions over, so they are set explicitly on the
    // copy.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
    QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", keys.toStdString()});
    const QString setup = sim_.TcpSetup();
    ASSERT_FALSE(setup.isEmpty()) << sim_.Printed();
    Start("EN");
    TAppKernels &k = run_->Kernels();
    TAppController &c = run_->Controller();
    // The connection string must be in place before the connect action is triggered. It comes from
    // the simulator, which is why an empty one stops the test with the simulator's output.
    k.Kom().SetSetupString(setup);
    run_->Form().findChild<QAction *>("ToolConnect")->trigger();
    ASSERT_TRUE(WaitFor([&] { return c.Connected(); }, kWaitHangGuardMs));

    TZRF8Element *relay = k.Engine().NewIDProcess(nullptr, 0x201B2C, 0, nullptr, -1);
    ASSERT_NE(relay, nullptr);
    relay->ArrayIdent = ElementList::Real;
    // Only starts a read: it waits for the action to become available, queues the Yes for the
    // question it raises and returns. The caller has to wait for the end with idleWith.
    auto readAll = [&] {
        QAction *read = run_->Form().findChild<QAction *>("ToolRead");
        EXPECT_TRUE(WaitFor([&] { return read->isEnabled(); }, kWaitHangGuardMs));
        prompt_.Queue(TPromptAnswer::Yes);
        read->trigger();
    };
    // The state alone isn't enough: the engine must also have no element in progress and the base
    // memory must be read, or a later step could start in the middle of the transfer.
    auto idleWith = [&](int32_t state) {
        return !k.Engine().GetLastPrvek() && relay->MemOBJName.State == state && relay->MemBase.State == MemState::Read;
    };
    readAll();
    ASSERT_TRUE(WaitFor([&] { return idleWith(MemState::Read); }, 60000));
    const TBytes names = relay->MemOBJName.Mem;
    // The position of the name is searched for in the bytes read and not assumed. It is used for
    // the grid cell and for the later checks.
    const qsizetype at =
        QByteArray(reinterpret_cast<const char *>(names.data()), qsizetype(names.size())).indexOf("Kuch");
    ASSERT_GE(at, 0);

    // The editor over the name memory: "4C" typed over the "K".
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    SetModalRunner([&](QDialog &d) {
        auto *form = qobject_cast<TPametEditForm *>(&d);
        if (!form)
            return 0;
        form->show();
        auto *hex = Child<QTableWidget>(*form, "SGData");
        // The same address rule as in the editor test: for example, an offset of 18 gives row 1,
        // column 3.
        hex->setCurrentCell(int(at / 16), int(at % 16) + 1);
        TypeKeys(hex, "4c");
        Child<QPushButton>(*form, "OKButton")->click();
        return int(form->result());
    });
    ASSERT_TRUE(DevelopServiceMemEdit(&run_->Form(), relay, nullptr, MemID::OBJName));
    EXPECT_EQ(relay->MemOBJName.State, MemState::Changed);
    EXPECT_EQ(relay->MemOBJName.Mem[size_t(at)], 0x4C);

    // Written by the write command...
    QAction *write = run_->Form().findChild<QAction *>("ToolWrite");
    ASSERT_TRUE(WaitFor([&] { return write->isEnabled(); }, kWaitHangGuardMs));
    write->trigger();
    ASSERT_TRUE(WaitFor([&] { return idleWith(MemState::Read); }, 60000)) << relay->MemOBJName.State;

    // ...and read back from the device over a local copy spoiled on purpose.
    relay->MemOBJName.Mem[size_t(at)] = 0x00;
    // Without this the memory would still count as read, and the wait below could be met by the
    // old state. The extra test for a nonzero byte makes sure that the spoiled value has really
    // been replaced.
    relay->MemOBJName.State = MemState::ReadRequested;
    readAll();
    ASSERT_TRUE(WaitFor([&] { return idleWith(MemState::Read) && relay->MemOBJName.Mem[size_t(at)] != 0; }, 60000));
    EXPECT_EQ(relay->MemOBJName.Mem[size_t(at)], 0x4C);
    // The name built from the memory has changed with the byte: 0x4B "K" became 0x4C "L", so
    // "Kuch" now reads "Luch".
    EXPECT_TRUE(relay->Nazev(-1, true, false, false).startsWith("Luch"))
        << relay->Nazev(-1, true, false, false).toStdString();
}
