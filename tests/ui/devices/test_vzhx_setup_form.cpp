// The DALI light sensor's setup window against corvane-sim: it opens from the element's settings
// on the simulated sensor as the second-generation frame over the DALI sensor's model, and its
// hidden developer button hands the device over to the second-generation window with the same
// start page, dropping what was edited here.
#include "devconfig/DeviceWindows.h"
#include "devices/lightreg/VZHXElement.h"
#include "devices/lightreg/ui/LightRegWindows.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "model/AppSetup.h"
#include "tests/support/SimWindowFixture.h"

#include <QApplication>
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
            auto *retr = f->findChild<QGroupBox *>(QStringLiteral("RetrGroup"));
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
