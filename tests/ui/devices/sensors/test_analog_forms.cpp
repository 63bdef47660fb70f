// The analog input's setup window and conversion table editor offscreen over a device of the
// catalogue: a thermometer type with its preset, a table of points made in the editor and what OK
// writes, a value typed and left, the overview of both channels' states; the windows fit a small
// screen with no text cut or missing in either language; the start-up installs the setup window.
#include "app/AppStart.h"
#include "app/ui/AppRun.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/LineChartView.h"
#include "devconfig/DeviceWindows.h"
#include "devices/ElementFactory.h"
#include "devices/sensors/ui/TAnalogCalibForm.h"
#include "devices/sensors/ui/TAnalogSetupForm.h"
#include "devices/sensors/ui/TAnalogTabelForm.h"
#include "devtools/ui/MemEditForm.h"
#include "model/AppSetup.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/FormsTest.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstring>

namespace {

QStringList VisibleTexts(QWidget *w)
{
    QStringList out{w->windowTitle()};
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(w))
            out << b->text() << b->toolTip();
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisibleTo(w))
            out << l->text() << l->toolTip();
    for (QGroupBox *g : w->findChildren<QGroupBox *>())
        if (g->isVisibleTo(w))
            out << g->title();
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->isVisibleTo(w) && c->objectName() != QLatin1String("RetrGroupCombo"))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
    return out;
}

void Choose(QComboBox *c, int32_t value)
{
    const int i = c->findData(value);
    ASSERT_GE(i, 0) << value;
    c->setCurrentIndex(i);
    emit c->activated(i);
}

class AnalogFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        Language(LNG_CODE_EN);
        SetProjectElements(&project_);
        auto e = TZRF8InitElement::NewElement(0x8C0104, 0);
        ASSERT_NE(e, nullptr);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->MemBase.Mem[27] = 0x45;
        e->NastavNazev(-1, QStringLiteral("Boiler"));
        e->NastavNazev(0, QStringLiteral("Flow"));
        // Input 1 reads a valid 4.25 V, 42.5 %.
        const float v = 4.25f;
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        e->ObjectOfIndex(0)->MemState = {
            0x14, uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits), 0x0E, 0x04, 85, 0};
        analog_ = project_.Add(std::move(e), false);
    }
    void TearDown() override
    {
        SetProjectElements(nullptr);
        project_.Clear(TACType::acForce);
        SetPrompt(nullptr);
    }
    void Language(uint32_t code)
    {
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
    }
    static void ExpectFits(QWidget &w)
    {
        SCOPED_TRACE(w.objectName().toStdString());
        EXPECT_LE(w.width(), 1366);
        EXPECT_LE(w.height(), 740);
        EXPECT_TRUE(CutTexts(w).isEmpty()) << CutTexts(w).join(QStringLiteral("; ")).toStdString();
        for (const QString &t : VisibleTexts(&w))
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
    }
    // Makes table 1 of five points in the editor: 100-300 ohm to -10..40 (a thermometer's curve).
    static void FillTable(TTAnalogTabelForm &t)
    {
        const double in[5] = {100, 150, 200, 250, 300}, out[5] = {-10, 2.5, 15, 27.5, 40};
        for (int k = 0; k < 5; ++k) {
            W<QPushButton>(t, "PointAddBtn")->click();
            auto *x = W<QLineEdit>(t, "ValueXEdit");
            x->setText(QString::number(in[k]));
            emit x->textEdited(x->text());
            emit x->editingFinished();
            auto *y = W<QLineEdit>(t, "ValueYEdit");
            y->setText(QString::number(out[k]));
            emit y->textEdited(y->text());
            emit y->editingFinished();
        }
    }

    TFixtureKeysScope keys_;
    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
    TZRF8Elements project_;
    TZRF8Element *analog_ = nullptr;
};

TEST_F(AnalogFormsTest, ThermometerPresetAndATableReachTheDeviceOnOk)
{
    {
        TTAnalogSetupForm form(analog_, false);
        form.AskPreset = [](const QString &) { return true; };
        form.show();
        auto *tabs = W<QTabBar>(form, "KanalTabControl");
        ASSERT_EQ(tabs->count(), 3); // both inputs and the overview
        // Input 1 a Pt1000 thermometer: the preset in degrees Celsius, the transformation fixed.
        Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x154);
        EXPECT_FALSE(W<QComboBox>(form, "ChOutTransformCombo")->isEnabled());
        EXPECT_EQ(W<QComboBox>(form, "ChOutTxUnitCombo")->currentData().toInt(), 0x04);
        EXPECT_EQ(W<QLineEdit>(form, "ChCmpHighLevelEdit")->text(), QStringLiteral("5"));
        // Input 2 a 2 kOhm input through table 1.
        form.SelectChannel(1);
        Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x054);
        Choose(W<QComboBox>(form, "ChOutTransformCombo"), 4);
        ASSERT_TRUE(W<QPushButton>(form, "ChOutTabEditButton")->isVisible());
        EXPECT_TRUE(W<QComboBox>(form, "ChOutTransformCombo")->isEnabled());
        EXPECT_TRUE(W<QPushButton>(form, "ChInputTypePreset")->isEnabled());
        EXPECT_EQ(W<QComboBox>(form, "ChInputTypeCombo")->currentData().toInt(), 0x054);
        form.RunDialog = [](QDialog &d) {
            auto &t = static_cast<TTAnalogTabelForm &>(d);
            t.show();
            FillTable(t);
            EXPECT_EQ(t.Model().ValuesCount, 5);
            EXPECT_EQ(W<QTableWidget>(t, "PointGrid")->item(0, 1)->text(), QStringLiteral("<= 100 ") + QChar(0x03A9));
            EXPECT_EQ(t.Chart()->Points(0).size(), 7);
            // A double click on a heading brings a column narrowed by hand back to its widest text.
            auto *grid = W<QTableWidget>(t, "PointGrid");
            grid->setColumnWidth(1, 4);
            emit grid->horizontalHeader()->sectionDoubleClicked(1);
            const QFontMetrics fm(grid->font());
            EXPECT_GT(grid->columnWidth(1), fm.horizontalAdvance(grid->item(4, 1)->text()));
            EXPECT_GT(grid->columnWidth(1), fm.horizontalAdvance(grid->horizontalHeaderItem(1)->text()));
            W<QPushButton>(t, "OKButton")->click();
            return t.result();
        };
        W<QPushButton>(form, "ChOutTabEditButton")->click();
        auto *offset = W<QLineEdit>(form, "ChOutOffsetEdit");
        // A number the device's 32-bit float cannot hold is refused as text that is no number:
        // the edit stays red and the correction as it was.
        for (const char *typed : {"1e39", "-1e39", "inf", "nan"}) {
            SCOPED_TRACE(typed);
            offset->setText(QString::fromLatin1(typed));
            emit offset->textEdited(offset->text());
            EXPECT_EQ(offset->palette().color(QPalette::Base), QColor(Qt::red));
            emit offset->editingFinished();
            EXPECT_EQ(form.Model().Correction(1), 0.0f);
            // and the hint line says so
            EXPECT_EQ(form.HintText(), QStringLiteral("Input 2 - Output correction: \"%1\" is not a number the "
                                                      "device can hold; nothing was stored.")
                                           .arg(QLatin1String(typed)));
        }
        // Any number the device holds is taken (the correction has no range), and what was
        // stored is told on the hint line.
        offset->setText(QStringLiteral("9999999"));
        emit offset->textEdited(offset->text());
        emit offset->editingFinished();
        EXPECT_EQ(form.Model().Correction(1), 9999999.0f);
        EXPECT_EQ(form.HintText(), QStringLiteral("Input 2 - Output correction: 9999999 stored."));
        offset->setText(QStringLiteral("123456789"));
        emit offset->textEdited(offset->text());
        emit offset->editingFinished();
        EXPECT_EQ(form.HintText(), QStringLiteral("Input 2 - Output correction: 1.2345679e+08 stored."));
        // A correction typed and left is stored at once.
        offset->setText(QStringLiteral("0,5"));
        emit offset->textEdited(offset->text());
        EXPECT_TRUE(form.ProcessTimer()->isActive());
        emit offset->editingFinished();
        EXPECT_FALSE(form.ProcessTimer()->isActive());
        EXPECT_EQ(form.Model().Correction(1), 0.5f);
        EXPECT_EQ(form.HintText(), QStringLiteral("Input 2 - Output correction: 0.5 stored."));
        W<QPushButton>(form, "OKButton")->click();
        ASSERT_EQ(form.result(), QDialog::Accepted) << form.HintText().toStdString();
    }
    EXPECT_EQ(analog_->ObjectOfIndex(0)->MemConfig, (TBytes{0x54, 0x94, 0x5C, 0x61, 0x08, 0, 0, 0, 0, 0x04}));
    EXPECT_EQ(analog_->ObjectOfIndex(1)->MemConfig[3] & 0x0F, 4);
    const TBytes &cfg = analog_->MemConfig.Mem;
    EXPECT_EQ(cfg[0], 5);
    EXPECT_EQ(cfg[4], 0x54);
    // Point 1: 100 ohm = raw 1600 on the 2 kOhm input, -10.
    EXPECT_EQ(TBytes(cfg.begin() + 8, cfg.begin() + 14), (TBytes{0x40, 0x06, 0x00, 0x00, 0x20, 0xC1}));
    EXPECT_EQ(analog_->MemConfig.State, MemState::Changed);
    EXPECT_EQ(analog_->ObjectOfIndex(2)->MemConfigState, MemState::Changed);
}

TEST_F(AnalogFormsTest, AdvanceModeOpensTheCalibrationOfTheShownChannel)
{
    AppSetup.DbgMode = true;
    TTAnalogSetupForm form(analog_, true);
    form.show();
    EXPECT_FALSE(W<QPushButton>(form, "ChCalibrateButton")->isVisible());
    W<QPushButton>(form, "AdvanceBitBtn")->click();
    ASSERT_TRUE(W<QPushButton>(form, "ChCalibrateButton")->isVisible());
    int32_t opened = -1;
    QString name;
    form.OpenCalibration = [&](TZRF8Element &, int32_t c, const QString &n) {
        opened = c;
        name = n;
        return 2;
    };
    W<QPushButton>(form, "ChCalibrateButton")->click();
    EXPECT_EQ(opened, 0);
    // Auto read: the overview's states are read again when the countdown runs out.
    auto *repeat = W<QCheckBox>(form, "ReadAllRepeatBox");
    ASSERT_TRUE(repeat->isVisible());
    repeat->setChecked(true);
    form.SelectChannel(-1);
    analog_->ObjectOfIndex(1)->MemStateState = MemState::Read;
    form.StateGrafikaTimerTimer(); // the countdown starts at 10 s and reads at once
    EXPECT_EQ(analog_->ObjectOfIndex(1)->MemStateState, MemState::ReadRequested);
    EXPECT_EQ(repeat->text(), QStringLiteral("Auto read (10)"));
    analog_->ObjectOfIndex(1)->MemStateState = MemState::Read;
    for (int i = 0; i < 25; ++i)
        form.StateGrafikaTimerTimer();
    EXPECT_EQ(repeat->text(), QStringLiteral("Auto read (5)"));
    EXPECT_EQ(analog_->ObjectOfIndex(1)->MemStateState, MemState::Read);
    for (int i = 0; i < 26; ++i)
        form.StateGrafikaTimerTimer();
    EXPECT_EQ(analog_->ObjectOfIndex(1)->MemStateState, MemState::ReadRequested);
    repeat->setChecked(false);
    form.StateGrafikaTimerTimer();
    EXPECT_EQ(repeat->text(), QStringLiteral("Auto read"));
    EXPECT_EQ(name, QStringLiteral("Flow"));
    AppSetup.DbgMode = false;
    // The opener the window has by default brings up the calibration window of that channel.
    QString title;
    QTimer::singleShot(300, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<TTAnalogCalibForm *>(w); c && c->isVisible()) {
                title = c->findChild<QGroupBox *>(QStringLiteral("SearchGroup"))->title();
                c->reject();
            }
    });
    EXPECT_EQ(OpenAnalogCalibration(*analog_, &form, 1, QStringLiteral("Return")), 2);
    EXPECT_EQ(title.trimmed(), QStringLiteral("Analog input 2"));
}

TEST_F(AnalogFormsTest, DebugLabelShowsTheChannelBytesAndHandsOutItsPresetLines)
{
    AppSetup.DbgFcnEn = 2;
    TTAnalogSetupForm form(analog_, false);
    form.AskPreset = [](const QString &) { return true; };
    form.show();
    auto *label = W<QLabel>(form, "ChDebugLabel");
    Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x054); // the 2 kOhm preset
    EXPECT_FALSE(label->isVisible());
    W<QPushButton>(form, "AdvanceBitBtn")->click();
    ASSERT_TRUE(label->isVisible());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("OA:54 94 54 60 08 00 00 00 00 12             OP:58 80 68 0A")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("      CFG:[")));
    // Table 1's first point and the parameter block of channel 1 (A = 1, upper level 1100).
    EXPECT_EQ(lines[1].split(QLatin1Char(',')).size(), 8);
    EXPECT_EQ(lines[2], QStringLiteral("0000803F,00000000,0000C842,00006144,00808944,00000000"));
    // The long first line wraps within the window, the points' line stands whole, and the
    // label is as tall as its wrapped lines.
    QApplication::processEvents();
    EXPECT_TRUE(label->wordWrap());
    EXPECT_LE(label->fontMetrics().horizontalAdvance(lines[1]), label->contentsRect().width());
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
    // The three lines read back as the preset the channel was filled from, in turn.
    QStringList shown;
    form.ShowDebugLine = [&](const QString &line) { shown << line; };
    for (int i = 0; i < 4; ++i)
        QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("   WriteMaskBytes(NastaveniKanalu[index,0],'xx945460080000000012');"),
                           QStringLiteral("   WriteMaskBytes(NastaveniKanalu[2+index,0],'xx80680A000000000000FA44');"),
                           QStringLiteral("   WriteMaskBytes(CfgMem[$38+72*index],'"
                                          "0000803F000000000000C842000061440080894400000000');"),
                           QStringLiteral("   WriteMaskBytes(NastaveniKanalu[index,0],'xx945460080000000012');")}));
    // Channel 2 shows its own block: its table at 80, its parameters at 128.
    form.Model().CfgMem[80] = 0xAB;
    form.Model().CfgMem[128] = 0xCD;
    form.SelectChannel(1);
    EXPECT_TRUE(label->text().section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("AB00:")));
    EXPECT_TRUE(label->text().section(QLatin1Char('\n'), 2, 2).startsWith(QStringLiteral("CD00803F,")));
    form.SelectChannel(-1);
    EXPECT_FALSE(label->isVisible());
    AppSetup.DbgFcnEn = 0;
}

TEST_F(AnalogFormsTest, OverviewShowsTheStatesAndCancelWritesNothing)
{
    const TBytes before = analog_->ObjectOfIndex(0)->MemConfig;
    TTAnalogSetupForm form(analog_, false);
    form.AskPreset = [](const QString &) { return true; };
    form.show();
    form.SelectChannel(-1);
    EXPECT_FALSE(W<QGroupBox>(form, "ChannelGroup")->isVisible());
    EXPECT_TRUE(W<QGroupBox>(form, "ChStateGroup0")->isVisible());
    form.StateGrafikaTimerTimer();
    EXPECT_EQ(W<QLabel>(form, "St0Label17")->text(), QStringLiteral("4.25 V"));
    EXPECT_EQ(W<QLabel>(form, "St0Label12")->text(), QStringLiteral("42.5 %"));
    EXPECT_EQ(W<QLabel>(form, "St0Label21")->text(), QStringLiteral("Valid"));
    EXPECT_EQ(W<QLabel>(form, "St1Label17")->text(), QStringLiteral("-")); // no state read
    form.SelectChannel(0);
    Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x092);
    W<QPushButton>(form, "CancelButton")->click();
    EXPECT_EQ(analog_->ObjectOfIndex(0)->MemConfig, before);
}

TEST_F(AnalogFormsTest, WindowsFitTheScreenInBothLanguages)
{
    for (uint32_t code : {LNG_CODE_CZ, LNG_CODE_EN}) {
        SCOPED_TRACE(code == LNG_CODE_CZ ? "CZ" : "EN");
        Language(code);
        TTAnalogSetupForm form(analog_, false);
        form.AskPreset = [](const QString &) { return true; };
        form.show();
        form.SelectChannel(1);
        Choose(W<QComboBox>(form, "ChInputTypeCombo"), 0x054);
        Choose(W<QComboBox>(form, "ChOutTransformCombo"), 4);
        form.adjustSize();
        QApplication::processEvents();
        ExpectFits(form);
        TTAnalogTabelForm table(form.Model(), 1, &form);
        table.show();
        FillTable(table);
        table.adjustSize();
        QApplication::processEvents();
        ExpectFits(table);
        // The calibration window with the factory coefficients, three reference measurements and
        // the panel that takes the next one.
        TAnalogCalibration::FactoryPreset(analog_->ObjectOfIndex(0)->MemSlaveData);
        TTAnalogCalibForm calib(analog_, 0, QStringLiteral("Flow"), &form);
        calib.Machine().Calib.AddTestPoint(1, 0x01, {49273, 65535, 49431, 0}, 0, 9.9299);
        calib.Machine().Calib.AddTestPoint(1, 0x01, {33956, 65535, 34068, 0}, 0, 6.8398);
        calib.Machine().Calib.AddTestPoint(0x13, 0x43, {52257, 21492, 5330, 0}, 1.076, 1000);
        calib.show();
        W<QPushButton>(calib, "TestPointsToolAddButton")->click();
        calib.adjustSize();
        QApplication::processEvents();
        ExpectFits(calib);
        EXPECT_EQ(W<QTableWidget>(calib, "TestPointsGrid")->rowCount(), 3);
        const QString shots = qEnvironmentVariable("FENDRAL_SCREENSHOTS");
        if (code == LNG_CODE_EN && !shots.isEmpty()) {
            for (int i = 0; i < 5; ++i) // the chart's scene drops its old axes on the next paint
                QTest::qWait(20);
            EXPECT_TRUE(form.grab().save(shots + QStringLiteral("/analog-setup.png")));
            EXPECT_TRUE(table.grab().save(shots + QStringLiteral("/analog-table.png")));
            EXPECT_TRUE(calib.grab().save(shots + QStringLiteral("/analog-calibration.png")));
        }
        // Developer mode adds the measurement controls and the hex editor's button.
        SetCalibHexEditOpener([](QWidget *, std::vector<uint8_t> &, int32_t) { return false; });
        AppSetup.DbgFcnEn = 2;
        TTAnalogCalibForm dev(analog_, 0, QStringLiteral("Flow"), &form);
        dev.show();
        W<QPushButton>(dev, "AdvanceBitBtn")->click();
        dev.adjustSize();
        QApplication::processEvents();
        AppSetup.DbgFcnEn = 0;
        ExpectFits(dev);
        EXPECT_TRUE(W<QPushButton>(dev, "MemEditCalDataButton")->isVisible());
        SetCalibHexEditOpener(nullptr);
    }
}

TEST_F(AnalogFormsTest, CalibrationHexEditTakesBackOnlyTheCoefficients)
{
    AppSetup.DbgFcnEn = 2;
    TTAnalogCalibForm form(analog_, 0, QStringLiteral("Flow"));
    AppSetup.DbgFcnEn = 0;
    form.show();
    auto *hex = W<QPushButton>(form, "MemEditCalDataButton");
    EXPECT_FALSE(hex->isVisible());
    int32_t base = -1;
    size_t size = 0;
    bool ok = true;
    SetCalibHexEditOpener([&](QWidget *, std::vector<uint8_t> &bytes, int32_t baseAddr) {
        base = baseAddr;
        size = bytes.size();
        bytes[10] = 0xAA; // a raw word: stays the device's
        bytes[64] = 0x12; // C0
        bytes[79] = 0x34; // the last coefficient byte
        bytes[80] = 0x56; // past the coefficients
        return ok;
    });
    W<QPushButton>(form, "AdvanceBitBtn")->click();
    ASSERT_TRUE(hex->isVisible());
    TBytes &image = analog_->ObjectOfIndex(0)->MemSlaveData;
    const TBytes before = image;
    ok = false; // Cancel in the editor changes nothing
    hex->click();
    EXPECT_EQ(image, before);
    ok = true;
    hex->click();
    EXPECT_EQ(base, 0);
    EXPECT_EQ(size, before.size());
    TBytes expected = before;
    expected[64] = 0x12;
    expected[79] = 0x34;
    EXPECT_EQ(image, expected);
    SetCalibHexEditOpener(nullptr);
    form.reject();
}

TEST_F(AnalogFormsTest, CalibrationDemoSetFillsTheTestPoints)
{
    TAnalogCalibration::FactoryPreset(analog_->ObjectOfIndex(0)->MemSlaveData);
    AppSetup.DbgFcnEn = 2;
    TTAnalogCalibForm form(analog_, 0, QStringLiteral("Flow"));
    AppSetup.DbgFcnEn = 0;
    form.show();
    auto *demo = W<QPushButton>(form, "TestPointsDemoButton");
    EXPECT_FALSE(demo->isVisible());
    W<QPushButton>(form, "AdvanceBitBtn")->click();
    ASSERT_TRUE(demo->isVisible());
    // A reference begun is dropped with its panel.
    W<QPushButton>(form, "TestPointsToolAddButton")->click();
    ASSERT_TRUE(W<QWidget>(form, "ReferencePanel")->isVisible());
    demo->click();
    EXPECT_FALSE(W<QWidget>(form, "ReferencePanel")->isVisible());
    EXPECT_EQ(form.Machine().AState, 0);
    auto *grid = W<QTableWidget>(form, "TestPointsGrid");
    ASSERT_EQ(grid->rowCount(), 13);
    // The references and voltmeter readings as entered: not cut to the raw units (9.9299 V is
    // raw 40672.87), and readings of 4 V and more (beyond the raw units' 16 bits) shown too.
    const QString ohm = QStringLiteral(" ") + QChar(0x03A9);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("9.9299 V"));
    EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("690") + ohm + QStringLiteral(", 0.764 V"));
    EXPECT_EQ(grid->item(10, 1)->text(), QStringLiteral("4800") + ohm + QStringLiteral(", 3.815 V"));
    EXPECT_EQ(grid->item(11, 1)->text(), QStringLiteral("6400") + ohm + QStringLiteral(", 4.595 V"));
    EXPECT_EQ(grid->item(12, 1)->text(), QStringLiteral("10000") + ohm + QStringLiteral(", 5.915 V"));
    // The set yields new coefficients for the voltage input and both resistance ranges.
    const TAnalogCoeffs &fresh = form.Machine().Calib.New;
    EXPECT_NE(fresh[0], form.Machine().Calib.Device[0]);
    EXPECT_GT(fresh[4], 0);
    EXPECT_GT(fresh[5], 0);
    // Developer mode's columns: the reference raw, per coefficient the new set's deviation from
    // the reference with the candidate, and the raw words Uhi, Ulo, Uin.
    ASSERT_EQ(grid->columnCount(), 14);
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QStringLiteral("REF"));
    EXPECT_EQ(grid->horizontalHeaderItem(13)->text(), QStringLiteral("Uin"));
    // 9.9299 V is raw 0x9EE0 (x 4096); Ulo 0xFFFF is over range, so U_LOW has no candidate.
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("9EE0"));
    EXPECT_EQ(grid->item(0, 11)->text(), QStringLiteral("C079"));
    EXPECT_EQ(grid->item(0, 12)->text(), QStringLiteral("FFFF"));
    EXPECT_EQ(grid->item(0, 13)->text(), QStringLiteral("C117"));
    EXPECT_TRUE(grid->item(0, 5)->text().endsWith(QStringLiteral("% D2A4"))) << grid->item(0, 5)->text().toStdString();
    EXPECT_EQ(grid->item(0, 8)->text(), QString());
    // The resistance points carry candidates for R (C4); no point measured a current, so I_IN stays empty.
    EXPECT_FALSE(grid->item(5, 9)->text().isEmpty());
    EXPECT_EQ(grid->item(5, 6)->text(), QString());
    // "Export CSV": the new coefficients over their columns, the headings, one row per point;
    // the same text goes to the clipboard, and the grid over the window goes on a double click.
    auto *csv = W<QPushButton>(form, "TestPointsToolSaveToCSVButton");
    ASSERT_TRUE(csv->isVisible());
    csv->click();
    QTableWidget *out = form.CsvGrid();
    ASSERT_TRUE(out->isVisible());
    ASSERT_EQ(out->rowCount(), 15);
    ASSERT_EQ(out->columnCount(), 27);
    const auto at = [&](int r, int c) { return out->item(r, c) ? out->item(r, c)->text() : QString(); };
    EXPECT_EQ(at(0, 21), QString::number(fresh[0]));
    EXPECT_EQ(at(1, 26), QStringLiteral("C Rt"));
    const QStringList first = {"1", "U", "9.9299", "", "", "0x01", "49431", "49273", "65535"};
    for (int k = 0; k < first.size(); ++k)
        EXPECT_EQ(at(2, k), first[k]) << k;
    EXPECT_FALSE(at(2, 21).isEmpty()); // a C0 candidate with its value and deviation
    EXPECT_FALSE(at(2, 9).isEmpty());
    EXPECT_FALSE(at(2, 10).isEmpty());
    EXPECT_TRUE(at(2, 24).isEmpty()); // Ulo over range: no C3 candidate
    EXPECT_EQ(at(5, 1), QStringLiteral("R+U"));
    EXPECT_EQ(at(5, 2), QStringLiteral("0.764"));
    EXPECT_EQ(at(5, 4), QStringLiteral("690"));
    EXPECT_EQ(at(13, 2), QStringLiteral("4.595"));
    EXPECT_EQ(at(14, 2), QStringLiteral("5.915"));
    EXPECT_EQ(at(14, 4), QStringLiteral("10000"));
    const QString text = QGuiApplication::clipboard()->text();
    // The device by its ID once and its name.
    const QString id =
        QStringLiteral("%1").arg(uint32_t(analog_->IDwithFC()) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("ID/CH: ") + id + QStringLiteral("/0  ") + analog_->Nazev(-1, false).trimmed()))
        << text.toStdString();
    EXPECT_EQ(text.section(QLatin1Char('\n'), 0, 0).count(id), 1) << text.toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("1\tU\t9.9299\t\t\t0x01\t49431\t"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QLatin1Char('\t')));
    emit out->cellDoubleClicked(0, 0);
    EXPECT_FALSE(out->isVisible());
    // A second press fills the slots that are left and no more.
    demo->click();
    EXPECT_EQ(grid->rowCount(), 16);
    EXPECT_FALSE(W<QPushButton>(form, "TestPointsToolAddButton")->isVisible());
    form.reject();
}

TEST_F(AnalogFormsTest, CalibrationDeveloperDoubleClicksWidenSizeAndToggle)
{
    TAnalogCalibration::FactoryPreset(analog_->ObjectOfIndex(0)->MemSlaveData);
    AppSetup.DbgFcnEn = 2;
    TTAnalogCalibForm form(analog_, 0, QStringLiteral("Flow"));
    form.resize(700, 560);
    form.show();
    auto *panel = W<QWidget>(form, "ButtonPanel");
    auto *debug = W<QLabel>(form, "CalDebugLabel");
    // Without developer functions the button panel's double click does nothing.
    AppSetup.DbgFcnEn = 0;
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(debug->isVisible());
    AppSetup.DbgFcnEn = 2;
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
    AppSetup.DbgFcnEn = 0;
    ASSERT_TRUE(debug->isVisible());
    const int room = std::min(1010, form.screen()->availableGeometry().width());
    EXPECT_GE(form.width(), room);
    form.AutomatTimerTimer();
    EXPECT_TRUE(debug->text().startsWith(QStringLiteral("AState="))) << debug->text().toStdString();

    // A column narrowed by hand stays so while its texts stay; its heading's double click fits it.
    W<QPushButton>(form, "AdvanceBitBtn")->click();
    W<QPushButton>(form, "TestPointsDemoButton")->click();
    auto *grid = W<QTableWidget>(form, "TestPointsGrid");
    QHeaderView *head = grid->horizontalHeader();
    const int fitted = grid->columnWidth(1);
    const int byHand = head->minimumSectionSize() + 2;
    ASSERT_GT(fitted, byHand + 10);
    grid->setColumnWidth(1, byHand);
    form.AutomatTimerTimer();
    EXPECT_EQ(grid->columnWidth(1), byHand);
    QTest::mouseDClick(head->viewport(), Qt::LeftButton, {}, QPoint(head->sectionViewportPosition(1) + 8, 4));
    EXPECT_GE(grid->columnWidth(1), fitted);

    // The test points group's double click toggles between the coefficients' width and the window's.
    auto *group = W<QGroupBox>(form, "TestPointsGroup");
    const int narrow = W<QGroupBox>(form, "NewCalibGroup")->width();
    ASSERT_GE(form.width(), narrow + 100);
    QTest::mouseDClick(group, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(group->maximumWidth(), narrow);
    QTest::mouseDClick(group, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(group->maximumWidth(), QWIDGETSIZE_MAX);
    form.reject();
}

TEST_F(AnalogFormsTest, CalibrationRawGridShowsTheLiveWordsWithBothCoefficientSets)
{
    // Device coefficients C0 = C2 = C3 = 0x8000, C1 = 0x4000, C4 = C5 = 0; raw words Uhi 0x2000,
    // Ulo 0xFFFD (over range), Uin 0x1000 and word 3 0x1000.
    TBytes &slave = analog_->ObjectOfIndex(0)->MemSlaveData;
    slave.assign(256, 0);
    const auto put = [&](int at, uint16_t v) {
        slave[size_t(at)] = uint8_t(v);
        slave[size_t(at + 1)] = uint8_t(v >> 8);
    };
    put(0, 0x2000);
    put(2, 0xFFFD);
    put(4, 0x1000);
    put(6, 0x1000);
    put(64, 0x8000);
    put(66, 0x4000);
    put(68, 0x8000);
    put(70, 0x8000);
    AppSetup.DbgFcnEn = 2;
    TTAnalogCalibForm form(analog_, 0, QStringLiteral("Flow"));
    AppSetup.DbgFcnEn = 0;
    form.show();
    auto *group = W<QWidget>(form, "RAWGroup");
    EXPECT_FALSE(group->isVisible());
    W<QPushButton>(form, "AdvanceBitBtn")->click();
    ASSERT_TRUE(group->isVisible());
    form.AutomatTimerTimer();
    auto *grid = W<QTableWidget>(form, "RAWGrid");
    ASSERT_EQ(grid->rowCount(), 7);
    ASSERT_EQ(grid->columnCount(), 7);
    const auto cell = [&](int r, int c) { return grid->item(r, c) ? grid->item(r, c)->text() : QString(); };
    EXPECT_EQ(cell(0, 1), QStringLiteral("RAW [hex]"));
    EXPECT_EQ(cell(6, 0), QStringLiteral("Rt_2k"));
    // The corner: (0xFFFFFF div word 3) x 0.00029882812 V.
    EXPECT_EQ(cell(0, 0), QStringLiteral("1.2237 V"));
    const QString over = QStringLiteral("----");
    // Rows U_In, I_In (on the low range word), U_Hi, U_Lo, R_16k, Rt_2k: raw word, converter
    // voltage, value with the device's set, the same in hex. Without reference points the new
    // set is the device's, so its columns repeat them.
    struct Row {
        int row;
        const char *raw, *adc, *value, *hex;
    };
    const Row rows[] = {
        {1, "0x1000", "0.20625 V", "0.5 V", "0x0800"},
        {2, nullptr, nullptr, "15.999 mA", "0x7FFE"},
        {3, "0x2000", "0.41251 V", "1 V", "0x1000"},
        {4, nullptr, nullptr, "1.9999 V", "0x7FFE"},
        {5, "0x1000", "", "0", "0x0000"},
        {6, nullptr, "", nullptr, "0xFFFF"},
    };
    for (const Row &r : rows) {
        const auto text = [&](const char *t) { return t ? QString::fromUtf8(t) : over; };
        EXPECT_EQ(cell(r.row, 1), text(r.raw)) << r.row;
        EXPECT_EQ(cell(r.row, 2), text(r.adc)) << r.row;
        EXPECT_EQ(cell(r.row, 3), text(r.value)) << r.row;
        EXPECT_EQ(cell(r.row, 4), text(r.value)) << r.row;
        EXPECT_EQ(cell(r.row, 5), text(r.hex)) << r.row;
        EXPECT_EQ(cell(r.row, 6), text(r.hex)) << r.row;
    }
    // A voltage reference gives U_In a new coefficient: 0.75 V on raw 0x1000 makes C0 0xC000, and
    // the new-set column shows what it reads.
    form.Machine().Calib.AddTestPoint(1, 0x01, {0x2000, 0xFFFD, 0x1000, 0}, 0, 0.75);
    form.AutomatTimerTimer();
    EXPECT_EQ(cell(1, 3), QStringLiteral("0.5 V"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("0.75 V"));
    form.Machine().Calib.ClearTestPoint(1);
    form.AutomatTimerTimer();
    // Current measured on the input word instead: the I_In row follows Uin.
    W<QCheckBox>(form, "RAWIlowBox")->click();
    EXPECT_FALSE(form.Machine().Calib.UlowAtInput);
    EXPECT_EQ(cell(2, 1), QStringLiteral("0x1000"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("4 mA"));
    EXPECT_EQ(cell(2, 5), QStringLiteral("0x2000"));
    // New raw words in the image reach the grid with the next refresh.
    put(4, 0x2000);
    form.AutomatTimerTimer();
    EXPECT_EQ(cell(1, 1), QStringLiteral("0x2000"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("1 V"));
    form.reject();
}

TEST(AnalogWindowsWiring, StartUpInstallsTheSetupWindowAndTheCalibrationHexEditor)
{
    TFixtureKeysScope keys;
    TProgramScope program{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt;
    SetPrompt(&prompt);
    {
        TAppRun run(QStringList{QStringLiteral("language=EN")}, QString());
        ASSERT_EQ(run.ExitCode(), 0);
        EXPECT_TRUE(HasSetupWindowOpener(QStringLiteral("TTAnalogSetupForm")));
        auto analog = TZRF8InitElement::NewElement(0x8C0104, 0);
        ASSERT_NE(analog, nullptr);
        EXPECT_TRUE(HasDeviceSetupWindow(analog.get()));
        // The calibration window's hex editor is the program's memory editor.
        ASSERT_TRUE(HasCalibHexEditOpener());
        AppSetup.DbgFcnEn = 2;
        TTAnalogCalibForm calib(analog.get(), 0, QStringLiteral("Flow"));
        AppSetup.DbgFcnEn = 0;
        calib.show();
        W<QPushButton>(calib, "AdvanceBitBtn")->click();
        bool shown = false;
        QTimer::singleShot(300, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<TPametEditForm *>(w); e && e->isVisible()) {
                    shown = true;
                    e->accept();
                }
        });
        W<QPushButton>(calib, "MemEditCalDataButton")->click();
        EXPECT_TRUE(shown);
        calib.reject();
    }
    EXPECT_FALSE(HasSetupWindowOpener(QStringLiteral("TTAnalogSetupForm")));
    EXPECT_FALSE(HasCalibHexEditOpener());
    SetPrompt(nullptr);
}

} // namespace
