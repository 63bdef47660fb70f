// The curve editor on the program's road against corvane-sim: the dimmer's setup window offers it;
// a dimmer's curve read from the device is edited in the window (a typed output and an added
// point), written with "write changes" and, read again from the device, comes back the same. Also
// the window's own rules: what it shows for a curve, the graph's axis and the curves that cannot
// be opened.
#include "app/AppController.h"
#include "app/AppDialogs.h"
#include "app/AppKernels.h"
#include "app/AppStart.h"
#include "base/Codings.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "base/Services.h"
#include "base/ui/LineChartView.h"
#include "devconfig/CfgRecord.h"
#include "devconfig/CurveEdit.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devices/ElementFactory.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "model/Element.h"
#include "model/ElementClass.h"
#include "model/Memory.h"
#include "project/ProjectFile.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/SimProcess.h"
#include "tests/unit/radio_keys_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kDimmer = 0x330001;

template <typename T>
T *C(QObject &form, const char *name)
{
    T *w = form.findChild<T *>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The points of a curve: input code, normal and low output.
std::vector<std::array<int, 3>> Points(const TCurveEditModel &m)
{
    std::vector<std::array<int, 3>> v;
    for (int32_t i = 0; i < m.ValuesCount; ++i)
        v.push_back({m.XValues[size_t(i)], m.Y1Values[size_t(i)], m.Y2Values[size_t(i)]});
    return v;
}

constexpr TCurveEditMode kDimmerMode =
    cemOnlyExist | cemInLight16 | cemInPercent | cemInSelect | cemOutPercentNormalLow | cemShowBoth;

class CurveEditorSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        SetPrompt(&prompt_);
        SetDialogs(&dialogs_);
        const QString keys = program_.InstallRadioKeys();
        ASSERT_FALSE(keys.isEmpty());
        sim_.Start({FENDRAL_BIN_DIR "/corvane-sim", "--no-pty", "--building", FENDRAL_FIXTURES "/curve_building.xml",
                    "--keys", keys.toStdString()});
        dialogs_.port = sim_.TcpPort();
        ASSERT_FALSE(dialogs_.port.isEmpty()) << sim_.Printed();
        k_ = std::make_unique<TAppKernels>();
        c_ = std::make_unique<TAppController>(*k_, program_.FilePath("Fendral.ini"));
    }
    void TearDown() override
    {
        c_.reset();
        k_.reset();
        sim_.Stop();
        SetDialogs(nullptr);
        SetPrompt(nullptr);
    }
    // The program's timers, as the main window runs them, until pred holds or the deadline passes.
    template <typename P>
    bool Pump(P pred, int ms)
    {
        return PumpProgram(*k_, *c_, pred, ms);
    }
    bool ReadAll(TZRF8Element *e)
    {
        prompt_.Queue(TPromptAnswer::Yes);
        if (c_->ReadAll() != 1)
            return false;
        return Pump(
            [&] {
                return !k_->Engine().GetLastPrvek() && e->MemBase.State == MemState::Read &&
                       e->MemConfig.State == MemState::Read;
            },
            60000);
    }

    TFixtureKeysScope keys_;
    TProgramScope program_;
    TSimProcess sim_;
    TScriptedPrompt prompt_;
    TSimTcpDialogs dialogs_;
    std::unique_ptr<TAppKernels> k_;
    std::unique_ptr<TAppController> c_;
};

} // namespace

// The building's dimmer is of the third definition: its own setup window offers "Edit curve" on
// its channel's page (the second definition offers only linear or logarithmic), and the button
// opens the editor on the channel's curve as the device holds it.
TEST_F(CurveEditorSim, DimmerSetupWindowOffersTheCurveEditor)
{
    ASSERT_EQ(c_->CommSetup(), 1);
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
    TZRF8Element *dimmer = k_->Engine().NewIDProcess(nullptr, kDimmer, 0, nullptr, -1);
    ASSERT_NE(dimmer, nullptr);
    dimmer->ArrayIdent = ElementList::Real;
    ASSERT_TRUE(ReadAll(dimmer));
    auto *dimm = dynamic_cast<TZRF8ElementDimm1 *>(dimmer);
    ASSERT_NE(dimm, nullptr);
    ASSERT_TRUE(dimm->isDimmDefineV3());
    EXPECT_EQ(dimm->SetupForm(), TZRF8ElementDimm1::SetupFormNew);
    TDimmSetup2Form form(dimmer, false, 0, true, nullptr);
    form.show();
    auto *edit = C<QPushButton>(form, "CurveEditBtn");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->isEnabled());
    int rows = -1;
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TTRVZCurveEditForm *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        rows = C<QTableWidget>(*editor, "PointsGrid")->rowCount();
        editor->reject();
    });
    edit->click();
    EXPECT_EQ(rows, 3);
}

TEST_F(CurveEditorSim, EditedCurveIsWrittenAndReadsBackTheSame)
{
    ASSERT_EQ(c_->CommSetup(), 1);
    ASSERT_GT(c_->ConnectToggle(), 0);
    ASSERT_TRUE(Pump([&] { return c_->Connected(); }, kWaitHangGuardMs));
    TZRF8Element *dimmer = k_->Engine().NewIDProcess(nullptr, kDimmer, 0, nullptr, -1);
    ASSERT_NE(dimmer, nullptr);
    dimmer->ArrayIdent = ElementList::Real;
    EXPECT_TRUE(HasCurveEditor(dimmer));
    ASSERT_TRUE(ReadAll(dimmer)) << dimmer->MemConfig.State << " " << dimmer->MemConfig.Length;

    // The user opens curve 0, types 37.5 % for point 2's normal output, adds a point after it
    // and confirms.
    std::vector<std::array<int, 3>> shown;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TTRVZCurveEditForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        auto *grid = C<QTableWidget>(*form, "PointsGrid");
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_TRUE(C<QRadioButton>(*form, "Crv1Radio")->isChecked());
        grid->setCurrentCell(1, 1);
        auto *out = C<QLineEdit>(*form, "OutputEdit");
        EXPECT_EQ(out->text(), QStringLiteral("50"));
        out->setText(QStringLiteral("37,5"));
        emit out->textEdited(out->text());
        C<QPushButton>(*form, "AddButton")->click(); // the typed value is applied first
        EXPECT_EQ(grid->rowCount(), 4);
        shown = Points(form->Crv);
        C<QPushButton>(*form, "OKButton")->click();
    });
    ASSERT_EQ(ShowCurveEditor(dimmer, 0, kDimmerMode), 1);
    const std::vector<std::array<int, 3>> edited{
        {0x8000, 200, 180}, {0xB600, 75, 90}, {0xD100, 37, 45}, {0xEC00, 0, 0}};
    EXPECT_EQ(shown, edited);
    EXPECT_EQ(dimmer->MemConfig.State, MemState::Changed);

    // "Write changes" carries the configuration memory to the device.
    ASSERT_EQ(c_->WriteChanges(), 1);
    ASSERT_TRUE(Pump([&] { return !k_->Engine().GetLastPrvek() && dimmer->MemConfig.State == MemState::Read; },
                     kWaitHangGuardMs))
        << dimmer->MemConfig.State;

    // Forget the memory and read the device again: the same curve.
    std::fill(dimmer->MemConfig.Mem.begin(), dimmer->MemConfig.Mem.end(), uint8_t(0));
    ASSERT_TRUE(ReadAll(dimmer));
    TCurveEditModel back;
    ASSERT_EQ(back.SetAndLoadCrv(dimmer, nullptr, 0, kDimmerMode), 4);
    EXPECT_EQ(Points(back), edited);
}

TEST(CurveEditorForm, ShowsTheCurveAndItsGraph)
{
    TZRF8Element e;
    e.MemConfig.Mem = {0x11, 0x12, 0x09, 0x00, 0x80, 0xC8, 0xB4, 0x00, 0xB6, 0x64,
                       0x5A, 0x00, 0xEC, 0x00, 0x00, 0x00, 0xF0, 0x10, 0x10};
    e.MemConfig.Mem.resize(64, 0xFF);
    e.MemConfig.Mem[0] = 0x13; // 4 points
    e.MemConfig.Length = 64;
    TZRF8CfgRecList list;
    TZRF8CfgRecList::DeCodeMem(list, e.MemConfig, 0);
    TTRVZCurveEditForm form;
    // Curve 1: record 1, starts on the low curve; light inputs stored divided by 2.
    ASSERT_EQ(form.SetAndLoadCrv(&e, &list, 1, kDimmerMode | cemInLight16DIV), 4);
    EXPECT_TRUE(C<QRadioButton>(form, "Crv2Radio")->isChecked());
    EXPECT_EQ(C<QComboBox>(form, "InKindCombo")->currentData().toInt(), 1);
    auto *grid = C<QTableWidget>(form, "PointsGrid");
    ASSERT_EQ(grid->columnCount(), 4);
    EXPECT_TRUE(grid->item(0, 1)->text().startsWith("<= "));
    EXPECT_TRUE(grid->item(3, 1)->text().startsWith(">= "));
    EXPECT_TRUE(grid->item(3, 1)->text().endsWith(" lux"));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("90 %"));
    EXPECT_EQ(C<QLineEdit>(form, "OutputEdit")->text(), QStringLiteral("90"));
    // The graph: logarithmic light axis, each curve extended to both ends, two level lines.
    auto *chart = C<TLineChartView>(form, "Graph");
    EXPECT_TRUE(chart->XLogarithmic());
    ASSERT_EQ(chart->SeriesCount(), 4);
    EXPECT_EQ(chart->Points(0).size(), 6);
    EXPECT_DOUBLE_EQ(chart->Points(0).back().x(), Float16ToDouble(0xFFFF) * 2);
    EXPECT_DOUBLE_EQ(chart->Points(1).front().y(), 90);
    // Switching to percent input converts the points; the axis becomes linear.
    auto *kind = C<QComboBox>(form, "InKindCombo");
    kind->setCurrentIndex(kind->findData(0));
    emit kind->activated(kind->currentIndex());
    EXPECT_FALSE(chart->XLogarithmic());
    EXPECT_EQ(form.Crv.XValues[1], 100);
    EXPECT_EQ(grid->item(1, 1)->text(), FloatToStrAuto(50) + QStringLiteral(" %"));
    // An out-of-range output is refused and marked.
    auto *out = C<QLineEdit>(form, "OutputEdit");
    out->setText("120");
    emit out->textEdited(out->text());
    EXPECT_FALSE(out->styleSheet().isEmpty());
    EXPECT_FALSE(form.ApplyOutputEdit());
}

// A value outside its range typed and confirmed with Enter is not taken, says why beside the
// edits, and Enter does not go on to add a point; a value in range is taken and Enter goes on.
TEST(CurveEditorForm, EnterOnAValueOutOfRangeAddsNothingAndSaysWhy)
{
    auto texts = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(texts->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    LngSetDocument(std::move(texts));
    TZRF8Element e;
    e.MemConfig.Mem = {0x11, 0x12, 0x09, 0x00, 0x80, 0xC8, 0xB4, 0x00, 0xB6, 0x64,
                       0x5A, 0x00, 0xEC, 0x00, 0x00, 0x00, 0xF0, 0x10, 0x10};
    e.MemConfig.Mem.resize(64, 0xFF);
    e.MemConfig.Mem[0] = 0x13; // 4 points
    e.MemConfig.Length = 64;
    TZRF8CfgRecList list;
    TZRF8CfgRecList::DeCodeMem(list, e.MemConfig, 0);
    TTRVZCurveEditForm form;
    ASSERT_EQ(form.SetAndLoadCrv(&e, &list, 1, kDimmerMode | cemInLight16DIV), 4);
    form.show();
    auto *grid = C<QTableWidget>(form, "PointsGrid");
    auto *hint = C<QLabel>(form, "EditHintLabel");
    auto *out = C<QLineEdit>(form, "OutputEdit");
    auto *in = C<QLineEdit>(form, "InputEdit");
    grid->setCurrentCell(3, 1); // the last point: Enter would add one
    const auto y2 = form.Crv.Y2Values;
    for (QLineEdit *edit : {out, in}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("9999999"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(form.Crv.ValuesCount, 4);
        EXPECT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(form.Crv.Y2Values, y2);
        EXPECT_TRUE(hint->text().contains(QStringLiteral("9999999"))) << hint->text().toStdString();
        EXPECT_FALSE(edit->styleSheet().isEmpty());
    }
    EXPECT_TRUE(hint->text().contains(QStringLiteral(" lux"))) << hint->text().toStdString();
    EXPECT_NE(form.Crv.XValues[3], 0xFFFF);

    // A value in range: taken, the hint gone, and Enter goes on (a new last point).
    grid->setCurrentCell(3, 1);
    out->setFocus();
    out->selectAll();
    QTest::keyClicks(out, QStringLiteral("40"));
    QTest::keyClick(out, Qt::Key_Return);
    EXPECT_EQ(form.Crv.Y2Values[3], 80);
    EXPECT_EQ(form.Crv.ValuesCount, 5);
    EXPECT_TRUE(hint->text().isEmpty()) << hint->text().toStdString();
    LngSetDocument(nullptr);
}

TEST(CurveEditorForm, CurvesThatCannotBeOpened)
{
    TZRF8Element e;
    e.MemConfig.Mem.assign(32, 0xFF);
    e.MemConfig.Length = 32;
    e.ElementClassType = ectDimm1;
    // No record with cemOnlyExist, and curves 14 and 15 whose record no list can hold: the
    // window is not shown.
    for (int32_t index : {0, 14, 15})
        EXPECT_EQ(ShowCurveEditor(&e, index, kDimmerMode | (index ? 0u : uint32_t(cemOnlyExist))), -1) << index;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    e.ElementClassType = ectRelay8;
    EXPECT_FALSE(HasCurveEditor(&e));
}

// The window with a five-point curve fits a 1366x768 screen with its table, edits and graph
// readable. scripts/screenshots runs this test under a virtual X server with
// FENDRAL_SCREENSHOT_DIR set to save the picture of the documentation.
TEST(CurveEditorForm, FitsTheScreen)
{
    TProgramScope program{QStringLiteral(FENDRAL_SOURCE_DIR "/lang")};
    AppSetup.Language = int32_t(LngLoad(LNG_CODE_EN, DefaultLngFolders()));
    TZRF8Element e;
    // Record 1: five points from 2 lux to 4000 lux, the low curve below the normal one.
    const std::vector<uint8_t> rec{0x17, 0x12, 0x00, 0x00, 0x90, 0xC8, 0xC8, 0x00, 0xA8, 0xB4, 0xA0, 0x00,
                                   0xC0, 0x78, 0x50, 0x00, 0xD8, 0x28, 0x14, 0x00, 0xE6, 0x00, 0x00};
    e.MemConfig.Mem = rec;
    e.MemConfig.Mem.resize(96, 0xFF);
    e.MemConfig.Length = 96;
    TZRF8CfgRecList list;
    TZRF8CfgRecList::DeCodeMem(list, e.MemConfig, 0);
    TTRVZCurveEditForm form;
    ASSERT_EQ(form.SetAndLoadCrv(&e, &list, 0, kDimmerMode), 5);
    form.SetOutputLimits(20, 180);
    form.show();
    form.adjustSize();
    QApplication::processEvents();
    EXPECT_LE(form.frameGeometry().width(), 1366);
    EXPECT_LE(form.frameGeometry().height(), 740);
    auto *grid = C<QTableWidget>(form, "PointsGrid");
    for (int col = 0; col < grid->columnCount(); ++col)
        EXPECT_GE(grid->columnWidth(col), grid->horizontalHeader()->sectionSizeHint(col) - 1) << col;
    // Every caption is a text of the language file.
    for (const QWidget *w : form.findChildren<QWidget *>()) {
        const QVariant text = w->property("text");
        EXPECT_FALSE(text.toString().contains(QStringLiteral("???"))) << w->objectName().toStdString();
    }
    EXPECT_FALSE(form.windowTitle().contains(QStringLiteral("???")));
    const QByteArray dir = qgetenv("FENDRAL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/curve-editor.png")));
    }
    AppSetup.Language = 0;
}
