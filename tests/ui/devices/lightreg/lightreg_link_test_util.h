// Shared steps of the light sensors' link window tests.
#pragma once

#include "app/ui/AppRun.h"
#include "devconfig/DeviceWindows.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// An empty link table of 256 bytes, as read from a device that has none yet, so links can be made.
inline void GiveEmptyLinkTable(TZRF8Element &e)
{
    e.MemTx.Mem.assign(256, 0xFF);
    e.MemTx.Length = 256;
    e.MemTx.DataAllocType = MemAlloc::FreeFF;
    e.MemTx.State = MemState::Read;
}

// The object name of the modal window that action opens; the window is closed as soon as it shows.
template <typename F>
QString ModalWindowOpenedBy(F action)
{
    QString opened;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            opened = w->objectName();
            w->close();
            poll.stop();
        }
    });
    poll.start();
    action();
    return opened;
}

// The item of that value chosen as a user's click does.
inline void Choose(QComboBox *box, int value)
{
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(box->findData(value));
    ASSERT_GE(box->currentIndex(), 0) << box->objectName().toStdString() << " has no item 0x" << std::hex << value;
    emit box->activated(box->currentIndex());
}

// The link record's bytes from one position to another, 0xFF where it has none.
inline std::vector<int32_t> Bytes(const TZRF8TxRec &rec, int32_t from, int32_t to)
{
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; ++i)
        v.push_back(rec.GetRecData(i, 0xFF));
    return v;
}

// The wall button's left pair as the sender: upper on, lower off.
inline void ChooseButtonPair(QWidget &form)
{
    W<QAbstractButton>(form, "BSOn1Box")->click();
    W<QAbstractButton>(form, "BSOff1Box")->click();
}

// A wall button of the project, ready to be a link's sender.
inline std::unique_ptr<TZRF8Element> NewWallButton(int32_t id)
{
    auto wall = TZRF8InitElement::NewElement(id, 0);
    if (wall) {
        wall->Platny = true;
        wall->ArrayIdent = ElementList::Real;
    }
    return wall;
}

// The program's start-up installs the link window under opener: the sensor's SensEdit on a new
// link from the button to the object target picks opens the window of that name; the opener goes
// with the program.
template <typename Target>
void ExpectStartUpOpensLinkWindow(const QString &opener, int32_t sensorId, int32_t buttonId, Target target,
                                  const QString &window)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        ASSERT_TRUE(HasLinkWindowOpener(opener));
        auto sensor = TZRF8InitElement::NewElement(sensorId, 0);
        auto button = TZRF8InitElement::NewElement(buttonId, 0);
        ASSERT_TRUE(sensor && button);
        sensor->ArrayIdent = ElementList::Real;
        GiveEmptyLinkTable(*sensor);
        TZRF8Object *object = target(*sensor);
        ASSERT_NE(object, nullptr);
        TZRF8TxRec *rec = sensor->NewSens(object, button->Objects);
        ASSERT_NE(rec, nullptr);
        const QString opened = ModalWindowOpenedBy([&] { EXPECT_EQ(sensor->SensEdit(rec, button->Objects), 2); });
        EXPECT_EQ(opened, window);
    }
    EXPECT_FALSE(HasLinkWindowOpener(opener));
    SetPrompt(nullptr);
}
