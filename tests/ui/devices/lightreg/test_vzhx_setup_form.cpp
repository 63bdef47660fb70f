// The DALI light sensor's setup window against corvane-sim: it opens from the element's settings
// on the simulated sensor as the second-generation frame over the DALI sensor's model, and its
// hidden developer button hands the device over to the second-generation window with the same
// start page, dropping what was edited here; the motion time chosen in its middle panel is
// written and read back after a restart.
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/VZHXElement.h"
#include "devices/lightreg/ui/LightRegWindows.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "model/AppSetup.h"
#include "tests/support/SimWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr const char *kBuilding = FENDRAL_SOURCE_DIR "/tests/fixtures/dali_lightsensor_building.xml";
constexpr int32_t kSensor = 0x1C0010;

class VzhxSetupFormSim : public TSimWindowTest {
protected:
    VzhxSetupFormSim() : TSimWindowTest(kBuilding) {}
    void SetUp() override
    {
        TSimWindowTest::SetUp();
        savedDbgMode_ = AppSetup.DbgMode;
        AppSetup.DbgMode = true; // the developer view shows the hand-over button
        InstallLightRegWindows(nullptr);
    }
    void TearDown() override
    {
        RemoveLightRegWindows();
        AppSetup.DbgMode = savedDbgMode_;
        TSimWindowTest::TearDown();
    }
    bool savedDbgMode_ = false;
};

// The modal window of exactly this class, once it is shown.
template <typename T>
T *ModalOf(const char *className)
{
    QWidget *w = QApplication::activeModalWidget();
    return w && QLatin1String(w->metaObject()->className()) == QLatin1String(className) ? static_cast<T *>(w) : nullptr;
}

} // namespace

TEST_F(VzhxSetupFormSim, OpensOnTheSensorAndHandsItOverToTheSecondGenerationWindow)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ElementClassType, ectVZHX);
    ASSERT_TRUE(HasSetupWindowOpener(TZRF8ElementVZHX::SetupForm));

    bool sawDali = false, sawSecond = false;
    int32_t secondStart = -1;
    QString secondName;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *f = ModalOf<TVZHXSetupForm>("TVZHXSetupForm"); f && !sawDali) {
            sawDali = true;
            TTrVz2SetupModel &m = f->Model();
            EXPECT_TRUE(m.DaliSensor);
            EXPECT_EQ(m.DaliAC(), nullptr);
            EXPECT_EQ(m.PocetPir, 1);
            EXPECT_EQ(m.PocetLight, 1);
            EXPECT_EQ(m.NastaveniDaliAc[1], 8);
            EXPECT_EQ(m.DeviceName, QStringLiteral("Lobby"));
            // No repeater word stored and no developer functions: no retransmitter.
            auto *retr = f->findChild<QWidget *>(QStringLiteral("RetrPanel"));
            ASSERT_NE(retr, nullptr);
            EXPECT_FALSE(retr->isVisibleTo(f));
            // An edit made here is dropped by the hand-over.
            auto *name = f->findChild<QLineEdit *>(QStringLiteral("LabelEdit0"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("Changed"));
            emit name->textEdited(name->text());
            QPushButton *redirect = f->RedirectButton();
            ASSERT_NE(redirect, nullptr);
            EXPECT_EQ(redirect->objectName(), QStringLiteral("RedirectTRVZ2Button"));
            EXPECT_FALSE(redirect->isVisibleTo(f));
            f->findChild<QPushButton *>(QStringLiteral("AdvanceBitBtn"))->click();
            EXPECT_TRUE(redirect->isVisibleTo(f));
            redirect->click();
            return;
        }
        if (auto *f = ModalOf<TTRVZ2SetupForm>("TTRVZ2SetupForm"); f && !sawSecond) {
            sawSecond = true;
            EXPECT_FALSE(f->Model().DaliSensor);
            secondStart = f->Model().StartObjIndex();
            secondName = f->Model().DeviceName;
            f->reject();
        }
    });
    poll.start();
    const int32_t result = e->Nastaveni(false, 1);
    poll.stop();

    EXPECT_TRUE(sawDali);
    EXPECT_TRUE(sawSecond);
    EXPECT_EQ(result, 2); // the second window's Cancel
    EXPECT_EQ(secondStart, 1);
    EXPECT_EQ(secondName, QStringLiteral("Lobby"));
    EXPECT_EQ(e->Nazev(-1, false), QStringLiteral("Lobby"));
}

// Closed with Cancel, the window is the only one shown and its result is the element's.
TEST_F(VzhxSetupFormSim, CancelClosesWithoutTheSecondWindow)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    int32_t shown = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *f = ModalOf<TVZHXSetupForm>("TVZHXSetupForm")) {
            ++shown;
            f->reject();
        } else if (ModalOf<TTRVZ2SetupForm>("TTRVZ2SetupForm")) {
            ADD_FAILURE() << "the second-generation window opened";
            QApplication::activeModalWidget()->close();
        }
    });
    poll.start();
    EXPECT_EQ(e->Nastaveni(false, 100), 2);
    poll.stop();
    EXPECT_EQ(shown, 1);
}

// The motion sensor's follow-up time chosen in the middle panel reaches the device: OK puts it in
// the motion object's configuration, the write sends it, and after a restart the program reads it
// back from the simulated sensor and the window shows it again.
TEST_F(VzhxSetupFormSim, MotionTimeFromTheMiddlePanelIsWrittenAndReadBack)
{
    TZRF8Element *e = ConnectAndRead(kSensor);
    ASSERT_NE(e, nullptr);
    const TBytes base = e->MemBase.Mem;
    int32_t chosen = -1;
    QString chosenText;
    TBytes written;
    {
        TVZHXSetupForm f(e, false, 0);
        f.show();
        auto *stred = W<QWidget>(f, "StredPanel");
        auto *time = W<QComboBox>(f, "PirTimeCombo");
        ASSERT_TRUE(stred && time);
        ASSERT_TRUE(stred->isAncestorOf(time));
        ASSERT_TRUE(time->isVisibleTo(&f));
        ASSERT_GT(time->count(), 2);
        const int index = time->currentIndex() == 1 ? 2 : 1;
        time->setCurrentIndex(index);
        emit time->activated(index);
        chosen = time->itemData(index).toInt();
        chosenText = time->itemText(index);
        ASSERT_TRUE(f.Model().ChangeObjPIR);
        W<QPushButton>(f, "OKButton")->click();
        ASSERT_EQ(f.result(), QDialog::Accepted);
    }
    TZRF8Object *pir = e->ObjectOfIndex(0);
    ASSERT_NE(pir, nullptr);
    EXPECT_EQ(pir->MemConfigState, MemState::Changed);
    EXPECT_EQ(e->ObjectOfIndex(1)->MemConfigState, MemState::Read);
    EXPECT_EQ(e->MemBase.Mem, base);
    written = pir->MemConfig;
    TZRF8Element *again = WriteRestartAndRead(e, kSensor);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjectOfIndex(0)->MemConfig, written);
    TVZHXSetupForm f(again, false, 0);
    auto *time = W<QComboBox>(f, "PirTimeCombo");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->currentData().toInt(), chosen);
    EXPECT_EQ(time->currentText(), chosenText);
}
