// The communication log page of the main window against corvane-sim: logging switched on with
// the link closed opens it, a search fills the log view while the project's log keeps every
// message with the decoder's description, the filter dialog (through the dialog service) hides
// and shows rows (plain IDs need no masks), a reference
// mark changes the time column and clearing empties both.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ValueFormat.h"
#include "commlog/ui/CommLogTab.h"
#include "commlog/ui/LogFilterForm.h"
#include "model/AppSetup.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/QueuedDialogs.h"
#include "tests/support/SetupWindowDriver.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The filter dialog filled through its widgets: the ID list (empty: the ID condition off).
class TLogFilterDialogs : public TQueuedDialogs {
public:
    bool LogFilter(TZRF8Filter &filter) override
    {
        TFilterForm form(filter);
        form.findChild<QCheckBox *>("IDBox")->setChecked(!Ids.isEmpty());
        form.findChild<QLineEdit *>("IDEdit")->setText(Ids);
        form.findChild<QLineEdit *>("IDMaskEdit")->setText(Masks);
        form.findChild<QPushButton *>("OKButton")->click();
        return form.result() == QDialog::Accepted;
    }
    QString Ids, Masks;
};

class CommLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        ZRF8Filter.Clear();
        const QString keys = program_.FilePath("radio.keys");
        ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), keys));
        QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        run_.reset();
        sim_.Stop();
        SetPrompt(nullptr);
        ZRF8Filter.Clear();
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TLogFilterDialogs dialogs_;
    TDialogsScope dialogsScope_{dialogs_};
    TSimProcess sim_;
    std::unique_ptr<TAppRun> run_;
};

TEST_F(CommLogTest, SearchFillsTheLogAndTheFilterHidesAndShowsRows)
{
    sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml",
                "--keys", program_.FilePath("radio.keys").toStdString()});
    ASSERT_FALSE(sim_.TcpPort().isEmpty()) << sim_.Printed();
    dialogs_.CommSetupAnswer = SetupThroughWindow({QString(), QStringLiteral("127.0.0.1"), sim_.TcpPort()});
    run_ = std::make_unique<TAppRun>(QStringList{}, QString());
    ASSERT_EQ(run_->ExitCode(), 0);
    TMainForm &form = run_->Form();
    form.show();
    TAppController &c = run_->Controller();
    ASSERT_TRUE(WaitFor([&] { return c.AutoOpenProjectFile.isEmpty(); }, kWaitHangGuardMs));
    form.findChild<QAction *>("ToolSetup")->trigger();

    // The page of the window: its grid and buttons, found by name.
    TCommLogTab *tab = form.CommLogTab();
    ASSERT_TRUE(tab);
    auto *grid = form.findChild<QTableView *>("LogGrid");
    auto *logButton = form.findChild<QPushButton *>("LogButton");
    ASSERT_TRUE(grid && logButton && form.findChild<QPushButton *>("LogFilterButton"));
    EXPECT_EQ(grid->model(), &tab->Model());
    for (const char *b : {"LogButton", "LogFilterButton", "ClearLogButton"})
        EXPECT_FALSE(form.findChild<QPushButton *>(b)->text().contains("???")) << b;

    // Logging on with the link closed: logging is switched on and the link opened.
    logButton->click();
    TAppKernels &k = run_->Kernels();
    EXPECT_TRUE(k.LogEnabled);
    ASSERT_TRUE(WaitFor([&] { return c.Connected(); }, kWaitHangGuardMs));
    EXPECT_TRUE(logButton->isChecked());

    // A search: the devices in range answer, and the rows follow the project's log.
    TZRF8MessageLogger *log = TZRF8ProjectFile::GetMainProject()->Log.get();
    EXPECT_EQ(tab->Model().Log(), log);
    k.Sniffer().SearchInit(0, 0, 1, 0);
    ASSERT_GE(k.Sniffer().SearchStart(), 0);
    auto answersFrom = [&](uint32_t id) {
        int n = 0;
        for (int r = 0; r < tab->Model().rowCount(); ++r)
            n += tab->Model().MessageAt(r)->DevID == id && tab->Model().MessageAt(r)->MsgType == 0x85;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return answersFrom(0x201B2C) > 0 && answersFrom(0x222D3E) > 0; }, kWaitHangGuardMs))
        << tab->Model().rowCount() << " rows";
    ASSERT_TRUE(WaitFor([&] { return !k.Sniffer().SearchRunning(); }, kWaitHangGuardMs));
    const int all = tab->Model().rowCount();
    EXPECT_EQ(all, log->Count()); // no filter: every logged message has its row
    // The view follows the newest row; the status bar shows its raw data.
    EXPECT_EQ(grid->currentIndex().row(), all - 1);
    EXPECT_EQ(form.StatusPanel(3)->text(), tab->Model().MessageAt(all - 1)->RAWDataWide());
    const int row85 = [&] {
        for (int r = 0; r < all; ++r)
            if (tab->Model().MessageAt(r)->MsgType == 0x85)
                return r;
        return -1;
    }();
    ASSERT_GE(row85, 0);
    EXPECT_EQ(tab->Model().index(row85, CommLogCol::MsgType).data().toString(), "85");
    const QString addr = tab->Model().index(row85, CommLogCol::Address).data().toString();
    EXPECT_TRUE(addr.endsWith(QString::asprintf("%06X", tab->Model().MessageAt(row85)->DevID))) << addr.toStdString();

    // Every row says what its telegram is, and the number and time columns show their texts
    // whole, a time past the first hour too.
    for (int r = 0; r < all; ++r)
        EXPECT_FALSE(tab->Model().index(r, CommLogCol::Description).data().toString().isEmpty()) << r;
    const QFontMetrics fm = grid->fontMetrics();
    auto fits = [&](int column, const QString &text) {
        return fm.horizontalAdvance(text) + 6 <= grid->columnWidth(column);
    };
    EXPECT_TRUE(fits(CommLogCol::No, tab->Model().index(all - 1, CommLogCol::No).data().toString()));
    EXPECT_TRUE(fits(CommLogCol::No, QStringLiteral("99999")));
    for (uint32_t ms : {59999u, 3599999u, 36000000u - 1})
        EXPECT_TRUE(fits(CommLogCol::Time, MsToTimeStr(ms))) << MsToTimeStr(ms).toStdString();

    // Plain IDs without masks: each is taken whole.
    dialogs_.Ids = "201B2C;222D3E";
    dialogs_.Masks.clear();
    form.findChild<QPushButton *>("LogFilterButton")->click();
    EXPECT_TRUE(ZRF8Filter.DevID_Enabled);
    ASSERT_GT(tab->Model().rowCount(), 0);
    EXPECT_LT(tab->Model().rowCount(), all);
    for (int r = 0; r < tab->Model().rowCount(); ++r) {
        const uint32_t id = tab->Model().MessageAt(r)->DevID;
        EXPECT_TRUE(id == 0x201B2Cu || id == 0x222D3Eu) << r << " " << std::hex << id;
    }
    EXPECT_GT(answersFrom(0x222D3E), 0);

    // The filter: only the relay 201B2C; then the ID condition off, every row back.
    dialogs_.Ids = "201B2C";
    dialogs_.Masks = "FFFFFF";
    form.findChild<QPushButton *>("LogFilterButton")->click();
    EXPECT_TRUE(ZRF8Filter.DevID_Enabled);
    ASSERT_GT(tab->Model().rowCount(), 0);
    EXPECT_LT(tab->Model().rowCount(), all);
    for (int r = 0; r < tab->Model().rowCount(); ++r)
        EXPECT_EQ(tab->Model().MessageAt(r)->DevID, 0x201B2Cu) << r;
    EXPECT_FALSE(TZRF8ProjectFile::GetMainProject()->iSaved);
    dialogs_.Ids.clear();
    dialogs_.Masks.clear();
    form.findChild<QPushButton *>("LogFilterButton")->click();
    EXPECT_EQ(tab->Model().rowCount(), all);

    // A reference on the first row by the space key.
    grid->setCurrentIndex(tab->Model().index(0, 0));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(grid, &space);
    EXPECT_TRUE(log->At(0)->TimeRef || tab->Model().MessageAt(0)->TimeRef);
    EXPECT_EQ(tab->Model().index(0, CommLogCol::Delta).data().toString(), "*REF*");

    // A double click into the text log page empties it.
    auto *memo = form.findChild<QPlainTextEdit *>("Memo2");
    ASSERT_TRUE(memo);
    memo->appendPlainText("FromPC *...");
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &dbl);
    EXPECT_TRUE(memo->toPlainText().isEmpty());

    // Logging off and on again while connected empties the view and the project's log.
    logButton->click();
    EXPECT_FALSE(k.LogEnabled);
    logButton->click();
    EXPECT_TRUE(k.LogEnabled);
    EXPECT_EQ(log->Count(), 0);
    EXPECT_EQ(tab->Model().rowCount(), 0);
}

} // namespace
