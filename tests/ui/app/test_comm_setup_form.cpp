// The communication setup window drives its controls by its window-free rules: a history entry
// fills the fields, the radios enable their panels, the identifier follows its box, an address
// typed into an empty port gets the default port, and OK hands the fields to the kernel.
#include "app/ui/CommSetupForm.h"
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "tests/sim/SimTransceiver.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

template <typename T>
T *Child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(CommSetupForm, CompactUntilMoreWithoutAnyHistory)
{
    TComDrvSerialSetupForm form;
    TComSetupChoice c;
    form.LoadChoice(c);
    EXPECT_FALSE(form.Advanced());
    EXPECT_TRUE(Child<QRadioButton>(form, "IpDeviceRadioButton")->isHidden());
    EXPECT_TRUE(Child<QWidget>(form, "HistoriePanel")->isHidden());
    EXPECT_EQ(Child<QComboBox>(form, "PortCombo")->currentText(), "COM ??");
    EXPECT_TRUE(Child<QRadioButton>(form, "LocalDeviceRadioButton")->isChecked());
    Child<QPushButton>(form, "AdvanceBitBtn")->click();
    EXPECT_TRUE(form.Advanced());
    EXPECT_FALSE(Child<QRadioButton>(form, "IpDeviceRadioButton")->isHidden());
    EXPECT_TRUE(Child<QPushButton>(form, "AdvanceBitBtn")->isHidden());
}

TEST(CommSetupForm, HistoryRadiosIdentifierAndOk)
{
    TComDrvSerialSetupForm form;
    TComSetupChoice c;
    c.History = {"TCP 10.0.0.5:9600 ,Lab", "COM /dev/ttyUSB0"};
    c.CFGI = 33;
    c.AutoCFGI = true;
    form.LoadChoice(c);
    // A remote setup opens the whole window, with its fields filled.
    EXPECT_TRUE(form.Advanced());
    EXPECT_TRUE(Child<QRadioButton>(form, "IpDeviceRadioButton")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(form, "TCPAddrEdit")->text(), "10.0.0.5");
    EXPECT_EQ(Child<QLineEdit>(form, "TCPPortEdit")->text(), "9600");
    EXPECT_EQ(Child<QLineEdit>(form, "TCPNoteEdit")->text(), "Lab");
    EXPECT_TRUE(Child<QWidget>(form, "RemotePanel")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(form, "LocalPanel")->isEnabled());
    EXPECT_EQ(Child<QSpinBox>(form, "CFGIEdit")->value(), 33);
    EXPECT_FALSE(Child<QSpinBox>(form, "CFGIEdit")->isEnabled());
    Child<QCheckBox>(form, "AutoCFGICheckBox")->setChecked(false);
    EXPECT_TRUE(Child<QSpinBox>(form, "CFGIEdit")->isEnabled());

    // The second entry, as a double click takes it.
    auto *history = Child<QListWidget>(form, "HistorieListBox");
    history->setCurrentRow(1);
    emit history->itemDoubleClicked(history->item(1));
    EXPECT_TRUE(Child<QRadioButton>(form, "LocalDeviceRadioButton")->isChecked());
    EXPECT_EQ(Child<QComboBox>(form, "PortCombo")->currentText(), "COM /dev/ttyUSB0");
    EXPECT_TRUE(Child<QWidget>(form, "LocalPanel")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(form, "RemotePanel")->isEnabled());

    // Back to remote: an address typed while the port is empty brings the default port.
    Child<QRadioButton>(form, "IpDeviceRadioButton")->click();
    auto *port = Child<QLineEdit>(form, "TCPPortEdit");
    port->clear();
    auto *addr = Child<QLineEdit>(form, "TCPAddrEdit");
    addr->setText("192.168.1.20");
    emit addr->textEdited(addr->text());
    EXPECT_EQ(port->text(), "9500");

    Child<QPushButton>(form, "OKButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    TComSetupChoice out;
    form.StoreChoice(out);
    EXPECT_EQ(out.Interface, 2);
    EXPECT_EQ(out.Address, "192.168.1.20");
    EXPECT_EQ(out.TcpPort, "9500");
    EXPECT_EQ(out.CFGI, 33);
    EXPECT_FALSE(out.AutoCFGI);
    EXPECT_EQ(out.History, c.History);
}

// The port list follows the serial devices present, keeping what a probe wrote after an entry.
TEST(CommSetupForm, PortListFollowsTheDevices)
{
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    auto touch = [&](const char *name) {
        QFile f(dev.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch("ttyUSB0");
    TComDrvSerialSetupForm form;
    form.DevRoot = dev.path();
    auto *combo = Child<QComboBox>(form, "PortCombo");
    combo->clear();
    form.PortListRefresh();
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), "COM " + dev.filePath("ttyUSB0") + " - ?");
    touch("ttyACM0");
    QFile::remove(dev.filePath("ttyUSB0"));
    form.PortListRefresh();
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), "COM " + dev.filePath("ttyACM0") + " - ?");
}

// The probe asks each port of the list for its transceiver, one after the other, while the
// window goes on running; the entry then tells what answered.
TEST(CommSetupForm, ProbeFindsTheTransceiverOnAPort)
{
    sim::SimOptions o;
    o.tcp = false;
    sim::SimTransceiver sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    const QString port = dev.filePath("ttyUSB0");
    ASSERT_EQ(symlink(sim.PortPath().c_str(), port.toLocal8Bit().constData()), 0);

    TComDrvSerialSetupForm form;
    form.DevRoot = dev.path();
    auto *combo = Child<QComboBox>(form, "PortCombo");
    combo->clear();
    form.PortListRefresh();
    ASSERT_EQ(combo->count(), 1);
    form.StartProbe();
    EXPECT_TRUE(form.Probing());
    EXPECT_FALSE(Child<QPushButton>(form, "OKButton")->isEnabled());
    QElapsedTimer t;
    t.start();
    while (form.Probing() && t.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    ASSERT_FALSE(form.Probing());
    EXPECT_TRUE(combo->itemText(0).startsWith("COM " + port + " - ")) << combo->itemText(0).toStdString();
    EXPECT_TRUE(combo->itemText(0).endsWith("(ID: $123456)")) << combo->itemText(0).toStdString();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(Child<QPushButton>(form, "OKButton")->isEnabled());
    sim.Stop();
}

} // namespace

// OK refuses a remote port the link cannot use, and says why; a good one is taken.
TEST(CommSetupForm, OkRefusesATcpPortOutsideItsRange)
{
    ASSERT_EQ(LngLoad(LNG_CODE_EN, {QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), LNG_CODE_EN);
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    TComDrvSerialSetupForm form;
    TComSetupChoice c;
    c.History = {"TCP 127.0.0.1:9600"};
    form.LoadChoice(c);
    auto *port = Child<QLineEdit>(form, "TCPPortEdit");
    for (const char *bad : {"abc", "0", "65536", "70000", "", "95 00", "-1"}) {
        SCOPED_TRACE(bad);
        prompt.Clear();
        form.setResult(QDialog::Rejected);
        port->setText(QString::fromLatin1(bad));
        Child<QPushButton>(form, "OKButton")->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_EQ(prompt.Calls()[0].text, "The TCP port must be a number from 1 to 65535.");
    }
    for (const char *good : {"1", "9500", "65535", " 9600 "}) {
        SCOPED_TRACE(good);
        prompt.Clear();
        form.setResult(QDialog::Rejected);
        port->setText(QString::fromLatin1(good));
        Child<QPushButton>(form, "OKButton")->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(prompt.Calls().empty());
    }
    SetPrompt(nullptr);
    LngSetDocument(nullptr);
}
