// The shared shape of the device windows (TDeviceDialog), offscreen: the hint line says why OK is
// disabled and Enter presses OK only when it is enabled; Esc and the close box cancel without a
// write; a write that fails puts the element back as it was, says why and keeps the window open;
// the state poll runs with its guard set and stops when every state is in; a window's place and
// size come back the next time it opens, per window, never larger than the screen with a frame
// and never off it; a "More" part gives its room back when it folds and is not kept.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/ui/RelaySetupForm.h"
#include "devices/sensors/ui/TxSetupForm.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace {

void Key(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The row every device window ends with: its hint and OK and Cancel, by the names the shared
// dialog base looks them up by.
QHBoxLayout *HintAndButtons(QWidget *window)
{
    auto *row = new QHBoxLayout;
    auto *hint = new QLabel(window);
    hint->setObjectName(QStringLiteral("HintLabel"));
    row->addWidget(hint, 1);
    for (const char *n : {"OKButton", "CancelButton"}) {
        auto *b = new QPushButton(window);
        b->setObjectName(QLatin1String(n));
        row->addWidget(b);
    }
    return row;
}

// A window of the shape with one name edit over an element: OK needs a name; the write changes
// the element in every place a window may (base bytes, a name, an object's configuration, a link
// record) and then fails while `fail` is set.
class TProbeDialog : public TDeviceDialog {
public:
    TProbeDialog(TZRF8Element *e, QWidget *parent = nullptr) : TDeviceDialog(parent), e_(e)
    {
        setObjectName(QStringLiteral("TProbeForm"));
        auto *lay = new QVBoxLayout(this);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("LabelEdit0"));
        lay->addWidget(name);
        lay->addLayout(HintAndButtons(this));
        connect(name, &QLineEdit::textEdited, this, [this] { Changed(); });
        connect(name, &QLineEdit::editingFinished, this, [this] {
            if (destroying_ && *destroying_)
                ++*slotsAfterDestruction;
        });
        GuardElement(e);
        InitDialog();
    }
    bool fail = false;
    int polls = 0;
    int pollsUntilDone = 3;
    bool guardSeenInPoll = true;
    std::vector<std::pair<int, int>> steps;
    bool progressShown = false;
    QLineEdit *name = nullptr;
    using TDeviceDialog::StartStatePoll;

protected:
    void updateWidgets() override { ++mapped; }
    QString OkBlocker() const override { return name->text().isEmpty() ? QStringLiteral("Type a name.") : QString(); }
    QString WriteSettings(const TWriteProgress &progress) override
    {
        progressShown = findChild<QProgressBar *>(QStringLiteral("WriteProgress"))->isVisible();
        e_->MemBase.Mem[27] = 0x8A;
        e_->MemBase.State = MemState::Changed;
        e_->NastavNazev(-1, name->text());
        e_->ObjectOfIndex(0)->MemConfig = {1, 0xA3};
        e_->ObjectOfIndex(0)->MemConfigState = 16;
        if (e_->PrvniTx)
            e_->PrvniTx->State = TXREC_EDIT;
        e_->ZmenaZobrazeni = true;
        for (int i = 1; i <= 3; ++i) {
            progress(i, 3);
            steps.emplace_back(i, 3);
        }
        return fail ? QStringLiteral("the device refused the name") : QString();
    }
    bool PollStates() override
    {
        guardSeenInPoll = guardSeenInPoll && StateInit();
        return ++polls >= pollsUntilDone;
    }

public:
    ~TProbeDialog() override
    {
        if (destroying_)
            *destroying_ = true;
    }
    // Set to watch for the window's slots running once its own part is gone.
    void WatchDestruction(bool *destroying, int *slotsAfter)
    {
        destroying_ = destroying;
        slotsAfterDestruction = slotsAfter;
    }
    int mapped = 0;

private:
    TZRF8Element *e_;
    bool *destroying_ = nullptr;
    int *slotsAfterDestruction = nullptr;
};

class DeviceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        relay_ = TZRF8InitElement::NewElement(0x201B2C, 0);
        relay_->Platny = true;
        relay_->ArrayIdent = ElementList::Real;
        relay_->CMDIMode = CMDIModes::Normal;
        relay_->IDNum = relay_->ObjNum = 2;
        relay_->CheckObjectCount(true, true, false);
        relay_->ObjectOfIndex(0)->MemConfig = {1, 0x80};
        relay_->ObjectOfIndex(1)->MemConfig = {1, 0x80};
        relay_->MemBase.Mem.assign(32, 0);
        relay_->MemBase.Mem[27] = 0x45;
        relay_->MemBase.Length = 32;
        relay_->MemBase.State = MemState::Read;
        relay_->MemOBJName.Mem.assign(96, 0);
        relay_->MemOBJName.Length = 96;
        relay_->NastavNazev(-1, QStringLiteral("Kitchen"));
        relay_->MemOBJName.State = MemState::Read;
        relay_->MemTx.Mem.assign(64, 0xFF);
        relay_->MemTx.Length = 64;
        relay_->UpdateTxRecMem(-2, -1);
        button_ = TZRF8InitElement::NewElement(0xBF1234, 0);
        button_->Platny = true;
        ASSERT_NE(relay_->NewSens(relay_->ObjectOfIndex(0), button_->Objects), nullptr);
        relay_->ZmenaZobrazeni = false;
    }
    void TearDown() override { SetPrompt(nullptr); }

    // Everything a write may change, as one text to compare.
    std::string Kept() const
    {
        const TZRF8Element &e = *relay_;
        QByteArray s = QByteArray(reinterpret_cast<const char *>(e.MemBase.Mem.data()), int(e.MemBase.Mem.size()));
        s += QByteArray(reinterpret_cast<const char *>(e.MemOBJName.Mem.data()), int(e.MemOBJName.Mem.size()));
        s += QByteArray(reinterpret_cast<const char *>(e.MemTx.Mem.data()), int(e.MemTx.Mem.size()));
        for (TZRF8Object *o = e.Objects; o; o = o->Dalsi)
            s += QByteArray(reinterpret_cast<const char *>(o->MemConfig.data()), int(o->MemConfig.size())) +
                 QByteArray::number(o->MemConfigState);
        for (TZRF8TxRec *r = e.PrvniTx; r; r = r->Dalsi)
            s += QByteArray::number(r->State);
        s += QByteArray::number(e.MemBase.State) + QByteArray::number(e.MemOBJName.State) +
             QByteArray::number(int(e.ZmenaZobrazeni));
        return s.toHex().toStdString();
    }

    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    std::unique_ptr<TZRF8Element> relay_, button_;
};

// A window of two pages in a box, the first the taller; mapping a page shows the coming one
// before it hides the going one, as a window that maps its controls in their order may.
class TPagesDialog : public TDeviceDialog {
public:
    TPagesDialog()
    {
        setObjectName(QStringLiteral("TPagesForm"));
        auto *lay = new QVBoxLayout(this);
        auto *box = new QGroupBox(QStringLiteral("Parameters"), this);
        auto *pages = new QVBoxLayout(box);
        for (int height : {200, 120}) {
            auto *page = new QGroupBox(box);
            auto *inner = new QVBoxLayout(page);
            auto *content = new QWidget(page);
            content->setMinimumHeight(height);
            inner->addWidget(content);
            pages->addWidget(page);
            pages_.push_back(page);
        }
        lay->addWidget(box);
        lay->addLayout(HintAndButtons(this));
        InitDialog();
    }
    void ShowPage(int page)
    {
        page_ = page;
        Changed();
    }

protected:
    void updateWidgets() override
    {
        pages_[size_t(page_)]->setVisible(true);
        pages_[size_t(1 - page_)]->setVisible(false);
    }
    QString WriteSettings(const TWriteProgress &) override { return QString(); }

private:
    std::vector<QGroupBox *> pages_;
    int page_ = 0;
};

// The window keeps the size of its taller page however often the pages change: it never takes
// the height of both, which the page coming is shown with for a moment.
TEST_F(DeviceDialogTest, APageChangeDoesNotGrowTheWindowByThePageGoing)
{
    TPagesDialog form;
    form.show();
    QApplication::processEvents();
    const QSize opened = form.size();
    for (int page : {1, 0, 1, 0}) {
        form.ShowPage(page);
        QApplication::processEvents();
        EXPECT_EQ(form.size(), opened) << "page " << page;
    }
}

// A window with a "More" part wider and taller than the window, shown and hidden by its map as
// the windows that keep it in their model do.
class TMoreDialog : public TDeviceDialog {
public:
    TMoreDialog()
    {
        setObjectName(QStringLiteral("TMoreForm"));
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(new QLabel(QStringLiteral("Settings"), this));
        more_ = new QWidget(this);
        more_->setMinimumSize(700, 300);
        more_->hide();
        lay->addWidget(more_);
        lay->addLayout(HintAndButtons(this));
        InitDialog();
    }
    void ShowMore(bool on)
    {
        if (on)
            Unfold();
        on_ = on;
        Changed();
        if (!on)
            Fold();
    }

protected:
    void updateWidgets() override { more_->setVisible(on_); }
    QString WriteSettings(const TWriteProgress &) override { return QString(); }

private:
    QWidget *more_ = nullptr;
    bool on_ = false;
};

// Hidden again, the part gives the window's size back; closed with it shown, the window keeps
// the size without it, which the next window of the kind, opening without it, opens at.
TEST_F(DeviceDialogTest, AMorePartGivesItsRoomBackAndIsNotKept)
{
    QRect kept;
    {
        TMoreDialog form;
        form.show();
        QApplication::processEvents();
        const QSize opened = form.size();
        ASSERT_LT(opened.width(), 700);
        form.ShowMore(true);
        QApplication::processEvents();
        ASSERT_GE(form.width(), 700);
        form.ShowMore(false);
        QApplication::processEvents();
        EXPECT_EQ(form.size(), opened);
        form.ShowMore(true);
        QApplication::processEvents();
        ASSERT_GE(form.width(), 700);
        kept = QRect(form.geometry().topLeft(), opened);
        form.reject();
    }
    EXPECT_EQ(TDeviceDialog::StoredGeometry(QStringLiteral("TMoreForm")), kept);
    TMoreDialog again;
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.size(), kept.size());
}

TEST_F(DeviceDialogTest, HintSaysWhyOkIsDisabledAndEnterPressesOnlyAnEnabledOk)
{
    const std::string before = Kept();
    TProbeDialog d(relay_.get());
    d.show();
    EXPECT_GT(d.mapped, 0); // the controls were mapped once the window was filled
    EXPECT_FALSE(d.OkButton()->isEnabled());
    EXPECT_EQ(d.HintText(), QStringLiteral("Type a name."));
    EXPECT_EQ(d.OkButton()->text(), QStringLiteral("OK"));
    // Enter in the edit while OK is disabled: nothing happens.
    d.name->setFocus();
    Key(d.name, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Kept(), before);

    d.name->setText(QStringLiteral("Pantry"));
    emit d.name->textEdited(d.name->text());
    EXPECT_TRUE(d.OkButton()->isEnabled());
    EXPECT_TRUE(d.HintText().isEmpty());
    // Enter in the edit now presses OK: the write runs with its progress shown, then the window
    // closes with OK.
    Key(d.name, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.progressShown);
    EXPECT_EQ(d.steps.back(), std::make_pair(3, 3));
    EXPECT_EQ(relay_->Nazev(-1, false), QStringLiteral("Pantry"));
    EXPECT_FALSE(d.findChild<QProgressBar *>(QStringLiteral("WriteProgress"))->isVisibleTo(&d));
}

TEST_F(DeviceDialogTest, EscAndTheCloseBoxCancelWithoutWriting)
{
    const std::string before = Kept();
    for (bool esc : {true, false}) {
        TRelaySetupForm form(relay_.get(), false, -1);
        form.show();
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("LabelEdit0"));
        name->setText(QStringLiteral("Pantry"));
        emit name->textEdited(name->text());
        name->setFocus();
        if (esc)
            Key(name, Qt::Key_Escape);
        else
            form.close();
        EXPECT_FALSE(form.isVisible()) << esc;
        EXPECT_EQ(form.result(), QDialog::Rejected) << esc;
        EXPECT_EQ(Kept(), before) << esc;
    }
    EXPECT_EQ(relay_->Nazev(-1, false), QStringLiteral("Kitchen"));
}

TEST_F(DeviceDialogTest, FailedWritePutsTheElementBackSaysWhyAndStaysOpen)
{
    const std::string before = Kept();
    TProbeDialog d(relay_.get());
    d.show();
    d.name->setText(QStringLiteral("Pantry"));
    emit d.name->textEdited(d.name->text());
    d.fail = true;
    d.OkButton()->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(Kept(), before);
    EXPECT_EQ(relay_->Nazev(-1, false), QStringLiteral("Kitchen"));
    // Why, on the hint line and in a message; the buttons work again.
    const QString said = QStringLiteral(
        "The settings were not written (the device refused the name). The project is as it was before OK.");
    EXPECT_EQ(d.HintText(), said);
    ASSERT_EQ(prompt_.Calls().size(), 1u);
    EXPECT_EQ(prompt_.Calls()[0].kind, TPromptKind::Error);
    EXPECT_EQ(prompt_.Calls()[0].text, said);
    EXPECT_TRUE(d.OkButton()->isEnabled());
    EXPECT_TRUE(d.findChild<QPushButton *>(QStringLiteral("CancelButton"))->isEnabled());

    // The next change clears the error; a write that succeeds closes the window.
    d.name->setText(QStringLiteral("Larder"));
    emit d.name->textEdited(d.name->text());
    EXPECT_TRUE(d.HintText().isEmpty());
    d.fail = false;
    d.OkButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(relay_->Nazev(-1, false), QStringLiteral("Larder"));
    EXPECT_EQ(relay_->ObjectOfIndex(0)->MemConfigState, 16);
}

TEST_F(DeviceDialogTest, StatePollRunsGuardedAndStopsWhenEveryStateIsIn)
{
    TProbeDialog d(relay_.get());
    d.show();
    EXPECT_FALSE(d.ObjReadTimer()->isActive()); // a window without a poll runs none
    d.StartStatePoll();
    EXPECT_TRUE(d.ObjReadTimer()->isActive());
    EXPECT_EQ(d.ObjReadTimer()->interval(), 100);
    const int mapped = d.mapped;
    d.ObjReadTimerTimer();
    d.ObjReadTimerTimer();
    EXPECT_TRUE(d.ObjReadTimer()->isActive());
    d.ObjReadTimerTimer();
    EXPECT_FALSE(d.ObjReadTimer()->isActive());
    EXPECT_TRUE(d.guardSeenInPoll);
    EXPECT_EQ(d.mapped, mapped + 3); // every step shows what it brought
    // Closing stops a running poll.
    d.StartStatePoll();
    d.reject();
    EXPECT_FALSE(d.ObjReadTimer()->isActive());
}

TEST_F(DeviceDialogTest, PlaceAndSizeComeBackPerWindowAndNeverOffTheScreen)
{
    auto tx = TZRF8InitElement::NewElement(0xBF1234, 0);
    auto keypad = TZRF8InitElement::NewElement(0x750001, 0);
    const QRect kept(60, 50, 520, 300);
    QRect moved;
    {
        TTxSetupForm form(TTxSetupKind::Single, tx.get());
        form.show();
        form.setGeometry(kept);
        form.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
    }
    EXPECT_EQ(TDeviceDialog::StoredGeometry(QStringLiteral("TSingleTxSetupForm")), kept);
    {
        TTxSetupForm form(TTxSetupKind::Single, tx.get());
        form.show();
        EXPECT_EQ(form.geometry(), kept);
        // Moved and closed with OK: the new place is kept.
        form.move(80, 70);
        moved = form.geometry();
        form.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    }
    EXPECT_EQ(TDeviceDialog::StoredGeometry(QStringLiteral("TSingleTxSetupForm")), moved);
    // Another kind's window has a place of its own: a place off every screen and a size too
    // small for its content are not taken.
    {
        TIniFile ini(AppPaths::IniPath());
        ini.WriteString(QStringLiteral("DeviceWindows"), QStringLiteral("TTKBDSetupForm"),
                        QStringLiteral("-9000,-9000,10,10"));
        ini.UpdateFile();
    }
    TTxSetupForm form(TTxSetupKind::TKBD, keypad.get());
    form.show();
    EXPECT_NE(form.geometry().topLeft(), QPoint(-9000, -9000));
    EXPECT_GE(form.width(), form.minimumSizeHint().width());
    EXPECT_GE(form.height(), form.minimumSizeHint().height());
    EXPECT_NE(form.geometry(), moved);
    // A size kept on a larger screen, at a place on this one: the window with a window manager's
    // frame (borders and a title bar) fits the screen and stays on it.
    {
        TIniFile ini(AppPaths::IniPath());
        ini.WriteString(QStringLiteral("DeviceWindows"), QStringLiteral("TSingleTxSetupForm"),
                        QStringLiteral("20,20,1500,1000"));
        ini.UpdateFile();
    }
    TTxSetupForm large(TTxSetupKind::Single, tx.get());
    large.show();
    const QRect screen = large.screen()->availableGeometry();
    ASSERT_TRUE(screen.contains(QRect(20, 20, 1500, 1000).center()));
    constexpr int kFrameWidth = 10, kFrameHeight = 40;
    EXPECT_GE(large.x(), screen.left());
    EXPECT_GE(large.y(), screen.top());
    EXPECT_LE(large.x() + large.width() + kFrameWidth, screen.left() + screen.width()) << large.width();
    EXPECT_LE(large.y() + large.height() + kFrameHeight, screen.top() + screen.height()) << large.height();
}

// A window closed while an edit of it has the focus: the dialog's hiding takes the focus away, and
// the edit's "editing finished" must not reach the window's slots, whose window is gone by then.
TEST_F(DeviceDialogTest, AFocusedEditDoesNotCallTheWindowOnceItIsDestroyed)
{
    bool destroying = false;
    int slotsAfter = 0;
    {
        TProbeDialog form(relay_.get());
        form.WatchDestruction(&destroying, &slotsAfter);
        form.show();
        QApplication::setActiveWindow(&form);
        form.activateWindow();
        form.name->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(form.name->hasFocus());
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(form.name, &typed); // an edit not typed in finishes nothing
        ASSERT_EQ(form.name->text(), QStringLiteral("a"));
    }
    EXPECT_TRUE(destroying);
    EXPECT_EQ(slotsAfter, 0);
}

} // namespace
