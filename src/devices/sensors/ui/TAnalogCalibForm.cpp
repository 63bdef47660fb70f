/*
 * Runs the calibration window of one analog input channel. A timer lets the state machine work on
 * the channel's object, and the view is then filled from the machine's state; the buttons mostly
 * just hand requests to that machine. Test points and coefficients live in the machine's Calib,
 * and the channel's memory image is shared with the raw group, the factory preset and the hex
 * editor. OK saves the test points with the channel, and closing in any way stops the timer and
 * the measurement. Extra columns, raw groups and a table export open up for advanced use.
 */
#include "devices/sensors/ui/TAnalogCalibForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/ControlHelpers.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "devices/sensors/ui/TAnalogCalibCells.h"
#include "devices/sensors/ui/TAnalogCalibMeasGroup.h"
#include "devices/sensors/ui/TAnalogCalibRawGroup.h"
#include "devices/sensors/ui/TAnalogCalibRefPanel.h"
#include "ui_TAnalogCalibForm.h"
#include "model/WindowTitle.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

using namespace AnalogCalibUi;

namespace {

// One opener serves the whole process. As a local static it is built on first use, so it can be
// set before any window exists.
THexEditOpener &HexEditOpener()
{
    static THexEditOpener opener;
    return opener;
}

} // namespace

TTAnalogCalibForm::TTAnalogCalibForm(TZRF8Element *Prvek, int32_t channel, const QString &chName, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTAnalogCalibForm>()), prvek_(Prvek)
{
    ui_->setupUi(this);
    // Stays null without an element or when the channel does not exist. The window still builds
    // then, but the timer never starts and the later steps check for it.
    calObject_ = Prvek ? Prvek->ObjectOfIndex(channel) : nullptr;
    SetTexts();
    // Channels count from 0 inside and from 1 on screen: channel 0 is titled as input 1.
    ui_->SearchGroup->setTitle(QLatin1Char(' ') + T("AVInCalibration/AVInput") + QLatin1Char(' ') +
                               QString::number(channel + 1));
    ui_->ChStateNameLabel->setText(!chName.isEmpty() ? chName : (Prvek ? Prvek->Nazev(channel, true) : QString()));
    if (calObject_)
        machine_.Open(*calObject_);
    ConnectControls();
    // The double clicks on these two areas are picked up in eventFilter.
    ui_->TestPointsGroup->installEventFilter(this);
    ui_->ButtonPanel->installEventFilter(this);
    ui_->CalDebugLabel->hide();
    SetUpGrids();
    ui_->MEASGroup->Bind(machine_, [this] { ResetLostSession(); });
    ui_->RAWGroup->Bind(machine_, calObject_);
    connect(ui_->RAWGroup, &TTAnalogCalibRawGroup::edited, this, [this] { Changed(); });
    ui_->AdvanceBitBtn->setText(T("Buttons/Advance"));
    // Shown only when the bit of value 2 in DbgFcnEn is set, the same bit that opens the debug
    // label.
    ui_->AdvanceBitBtn->setVisible((AppSetup.DbgFcnEn & 2) != 0);
    ui_->MemEditCalDataButton->hide();
    BuildCsvGrid();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("AutomatTimer"));
    timer_->setInterval(TAnalogCalibMachine::TickMs);
    connect(timer_, &QTimer::timeout, this, [this] { AutomatTimerTimer(); });
    InitDialog();
    ui_->CancelButton->hide(); // the window closes by OK or its close box
    // Started last, when the grids and groups that a tick refreshes are already set up.
    if (calObject_)
        timer_->start();
}

void TTAnalogCalibForm::ConnectControls()
{
    ui_->ReferencePanel->Bind(machine_, [this] { ResetLostSession(); });
    connect(ui_->ReferencePanel, &TTAnalogCalibRefPanel::edited, this, [this] { Changed(); });
    // As for reading and writing below, a lost session is put back to off before the machine gets
    // the request.
    connect(ui_->TestPointsToolAddButton, &QPushButton::clicked, this, Acted([this] {
                ResetLostSession();
                machine_.AddClick();
            }));
    connect(ui_->TestPointsToolClearAllButton, &QPushButton::clicked, this, Acted([this] {
                // The selected row is the n-th used slot.
                int row = ui_->TestPointsGrid->currentRow(), n = 0;
                // Only used slots advance n, because the count is evaluated after Used(). With
                // slots 1, 3 and 4 in use, row 1 skips slot 1, passes the empty slot 2 and clears
                // slot 3. With no selection the row is -1 and the loop does not run.
                for (int32_t slot = 1; slot <= AnalogCal::Slots && row >= 0; ++slot)
                    if (machine_.Calib.Points[size_t(slot - 1)].Used() && n++ == row) {
                        machine_.Calib.ClearTestPoint(slot);
                        break;
                    }
            }));
    connect(ui_->NewCalibReadButton, &QPushButton::clicked, this, [this] {
        ResetLostSession();
        machine_.ReadClick();
    });
    connect(ui_->NewCalibWriteButton, &QPushButton::clicked, this, [this] {
        ResetLostSession();
        machine_.WriteClick();
    });
    connect(ui_->NewCalibFactoryButton, &QPushButton::clicked, this, [this] {
        if (calObject_) {
            // The preset is put into the channel's memory image; a write to the device is started
            // by its own button.
            TAnalogCalibration::FactoryPreset(calObject_->MemSlaveData);
            Changed();
        }
    });
    connect(ui_->CommRepeatBtn, &QPushButton::clicked, this, [this] { ResetLostSession(); });
    // A column narrowed by hand comes back to its widest text, heading included.
    connect(ui_->TestPointsGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int col) {
        const QTableWidgetItem *head = ui_->TestPointsGrid->horizontalHeaderItem(col);
        GridAutoSizeCol(ui_->TestPointsGrid, col, 0, head ? head->text() : QString());
    });
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, [this] { AdvanceClick(); });
    connect(ui_->MemEditCalDataButton, &QPushButton::clicked, this, [this] { MemEditCalData(); });
    connect(ui_->TestPointsDemoButton, &QPushButton::clicked, this, [this] { AddDemoPoints(); });
    connect(ui_->TestPointsToolSaveToCSVButton, &QPushButton::clicked, this, [this] { ExportCsv(); });
}

// The test points' and the coefficients' grids: their columns and row captions.
void TTAnalogCalibForm::SetUpGrids()
{
    // Four columns are the plain view. AdvanceClick raises the count to 14, and ShowTestPoints
    // reads the count to know which view to fill.
    ui_->TestPointsGrid->setColumnCount(4);
    ui_->TestPointsGrid->setHorizontalHeaderLabels({QStringLiteral("#"), T("AVInCalibration/RefCol1"),
                                                    T("AVInCalibration/RefCol2"), T("AVInCalibration/RefCol3")});
    ui_->TestPointsGrid->verticalHeader()->hide();
    ui_->TestPointsGrid->horizontalHeader()->setStretchLastSection(true);
    ui_->NewCalibGrid->setColumnCount(7);
    ui_->NewCalibGrid->setRowCount(3);
    QStringList heads{QString()};
    // Column 0 holds the row captions, so coefficient k stands in column k + 1.
    for (int k = 0; k < 6; ++k)
        heads << QStringLiteral("    C%1").arg(k);
    ui_->NewCalibGrid->setHorizontalHeaderLabels(heads);
    ui_->NewCalibGrid->verticalHeader()->hide();
    ui_->NewCalibGrid->setColumnWidth(0, 100);
    for (int k = 1; k < 7; ++k)
        ui_->NewCalibGrid->setColumnWidth(k, 70);
    // The columns add up to 100 + 6 * 70 = 520 pixels; with 4 to spare the minimum is 524, so no
    // coefficient is squeezed out of view.
    ui_->NewCalibGrid->setMinimumWidth(100 + 6 * 70 + 4);
    SetCell(ui_->NewCalibGrid, 0, 0, T("AVInCalibration/CalOld"));
    SetCell(ui_->NewCalibGrid, 1, 0, T("AVInCalibration/CalChange"));
    SetCell(ui_->NewCalibGrid, 2, 0, T("AVInCalibration/CalNew"));
}

// The export's grid over the window, hidden until an export.
void TTAnalogCalibForm::BuildCsvGrid()
{
    // The window owns this grid as its parent, but no layout places it; ExportCsv gives it its
    // size each time.
    csvGrid_ = new QTableWidget(this);
    csvGrid_->setObjectName(QStringLiteral("TestPointsToolSaveToCSVGrid"));
    csvGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    csvGrid_->horizontalHeader()->hide();
    csvGrid_->verticalHeader()->hide();
    csvGrid_->hide();
    csvGrid_->installEventFilter(this);
    connect(csvGrid_, &QTableWidget::cellDoubleClicked, csvGrid_, &QWidget::hide);
}

TTAnalogCalibForm::~TTAnalogCalibForm() = default;

void TTAnalogCalibForm::SetTexts()
{
    setWindowTitle(prvek_ ? DeviceWindowTitle(*prvek_, T("AVInCalibration/Title")) : T("AVInCalibration/Title"));
    ui_->OKButton->setText(T("Buttons/OK"));
    ui_->CommGroup->setTitle(QLatin1Char(' ') + T("AVInCalibration/CommStat") + QLatin1Char(' '));
    ui_->CommRepeatBtn->setText(T("AVInCalibration/Repeat"));
    ui_->TestPointsGroup->setTitle(QLatin1Char(' ') + T("AVInCalibration/RefValues") + QLatin1Char(' '));
    ui_->TestPointsToolAddButton->setText(T("AVInCalibration/RefAddBtn"));
    ui_->TestPointsToolClearAllButton->setText(T("AVInCalibration/RefDeleteBtn"));
    ui_->TestPointsDemoButton->setText(T("AVInCalibration/RefPreload"));
    ui_->NewCalibGroup->setTitle(QLatin1Char(' ') + T("AVInCalibration/CalParams") + QLatin1Char(' '));
    ui_->NewCalibReadButton->setText(T("AVInCalibration/CalReadBtn"));
    ui_->NewCalibFactoryButton->setText(T("AVInCalibration/CalDefaultBtn"));
    ui_->NewCalibWriteButton->setText(T("AVInCalibration/CalWriteBtn"));
}

// Opens the extended view for the rest of the window's life: the button hides itself, and no step
// here goes back to the plain view.
void TTAnalogCalibForm::AdvanceClick()
{
    ui_->AdvanceBitBtn->hide();
    ui_->RAWGroup->show();
    ui_->MEASGroup->show();
    // The test points gain the reference in raw units, each coefficient's candidate with how far
    // the new set reads from the reference, and the raw words.
    QTableWidget *tp = ui_->TestPointsGrid;
    tp->horizontalHeader()->setStretchLastSection(false);
    // The count of 14 is also the mark ShowTestPoints checks before it fills columns 4 to 13, so
    // the two must change together.
    tp->setColumnCount(14);
    static const char *const heads[] = {"REF",    "U_IN (C0)", "I_IN (C1)", "U_HIGH (C2)", "U_LOW (C3)",
                                        "R (C4)", "T (C5)",    "Uhi",       "Ulo",         "Uin"};
    for (int k = 0; k < 10; ++k)
        tp->setHorizontalHeaderItem(4 + k, new QTableWidgetItem(QLatin1String(heads[k])));
    ui_->TestPointsDemoButton->show();
    ui_->TestPointsToolSaveToCSVButton->show();
    Changed();
    // The hex editor is offered only when there is a channel to edit and an opener has been set.
    ui_->MemEditCalDataButton->setVisible(calObject_ && HasCalibHexEditOpener());
}

void TTAnalogCalibForm::AddDemoPoints()
{
    // Measurements of a real device: three voltage references and ten resistors measured with a
    // voltmeter across them (raw words Uhi, Ulo, Uin).
    struct Demo {
        // The low four bits of kind tell the quantity (1 volts, 2 milliamperes, 3 ohms), and 0x10
        // adds a voltmeter reading. The 0x13 rows therefore carry a volt value, while the 0x01
        // rows leave it 0.
        int32_t kind, setup;
        double ref, volt;
        uint16_t uhi, ulo, uin;
    };
    static const Demo kDemo[] = {
        {0x01, 0x01, 9.9299, 0, 49273, 65535, 49431},   {0x01, 0x01, 6.8398, 0, 33956, 65535, 34068},
        {0x01, 0x01, 5.0898, 0, 25276, 65535, 25361},   {0x13, 0x43, 690, 0.764, 52255, 15274, 3784},
        {0x13, 0x43, 800, 0.877, 52251, 17522, 4344},   {0x13, 0x43, 1000, 1.076, 52257, 21492, 5330},
        {0x13, 0x43, 1010, 1.09, 52264, 21739, 5390},   {0x13, 0x43, 1930, 1.917, 52256, 38263, 9494},
        {0x13, 0x43, 1960, 1.941, 52265, 38760, 9618},  {0x13, 0x43, 2000, 1.972, 52268, 39411, 9779},
        {0x13, 0x43, 4800, 3.815, 52283, 65535, 19059}, {0x13, 0x43, 6400, 4.595, 52282, 65535, 22933},
        {0x13, 0x43, 10000, 5.915, 52287, 65535, 29389}};
    for (const Demo &d : kDemo)
        machine_.Calib.AddTestPoint(d.kind, d.setup, {d.uhi, d.ulo, d.uin, 0}, d.volt, d.ref);
    // The panel goes, and with it a reference that was running.
    machine_.CancelClick();
    Changed();
}

// Fills the hidden grid, turns it into tab-separated text, puts that on the clipboard, shows the
// grid and returns the text. Row 0 holds the new coefficients, row 1 the headings, and the test
// points start at row 2.
QString TTAnalogCalibForm::ExportCsv()
{
    const TAnalogCalibration &c = machine_.Calib;
    QTableWidget *g = csvGrid_;
    g->clear();
    g->setColumnCount(27);
    g->setRowCount(2 + c.UsedPoints());
    // Columns 21 to 26 are those of the points' candidates, so each new coefficient stands above
    // the values it can be compared with.
    for (int k = 0; k < 6; ++k)
        SetCell(g, 0, 21 + k, QString::number(c.New[size_t(k)]));
    static const char *const heads[27] = {
        "No.",     "Type",     "Ref U [V]", "Ref I [mA]", "Ref R [Ohm]", "MEASTYPE", "RAW Uin", "RAW Uhi", "RAW Ulo",
        "Uin [V]", "Uin [%]",  "Iin [mA]",  "Iin [%]",    "Uhi [V]",     "Uhi [%]",  "Ulo [V]", "Ulo [%]", "R [ohm]",
        "R [%]",   "Rt [ohm]", "Rt [%]",    "C Uin",      "C Iin",       "C Uhi",    "C Ulo",   "C R",     "C Rt"};
    for (int k = 0; k < 27; ++k)
        SetCell(g, 1, k, QLatin1String(heads[k]));
    // Each quantity's unit step (Ulo in 1/16384 V).
    static const double scale[6] = {4096.0, 2048.0, 4096.0, 16384.0, 4.0, 16.0};
    int row = 2;
    for (const TAnalogTestPoint &p : c.Points) {
        if (!p.Used())
            continue;
        const int32_t kind = p.v[TAnalogTestPoint::Kind];
        // The reference goes to one of three columns: volts to 2, milliamperes to 3 and anything
        // else to 4 as ohms.
        const int ref = (kind & 0x0F) == 1 ? 0 : (kind & 0x0F) == 2 ? 1 : 2;
        static const char *const types[3] = {"U", "I", "R"};
        // The first point is in row 2 and gets number 1.
        SetCell(g, row, 0, QString::number(row - 1));
        SetCell(g, row, 1, QLatin1String(types[ref]) + ((kind & 0x10) ? QStringLiteral("+U") : QString()));
        // The reference and the voltmeter reading as the installer typed them.
        SetCell(g, row, 2 + ref, QString::number(TAnalogCalibration::ReferenceValue(p), 'g', 6));
        // The voltmeter reading goes to the voltage column: a resistor of 690 ohm read at 0.764 V
        // fills column 4 with 690 and column 2 with 0.764.
        if (const std::optional<double> volt = TAnalogCalibration::VoltmeterValue(p))
            SetCell(g, row, 2, QString::number(*volt, 'g', 4));
        // toUpper also raises the x of the prefix, so it is put back afterwards: 0xab becomes 0XAB
        // and then 0xAB.
        SetCell(g, row, 5,
                QStringLiteral("0x%1")
                    .arg(p.v[TAnalogTestPoint::Setup] & 0xFF, 2, 16, QLatin1Char('0'))
                    .toUpper()
                    .replace(QStringLiteral("0X"), QStringLiteral("0x")));
        SetCell(g, row, 6, QString::number(p.v[TAnalogTestPoint::RawUin]));
        SetCell(g, row, 7, QString::number(p.v[TAnalogTestPoint::RawUhi]));
        SetCell(g, row, 8, QString::number(p.v[TAnalogTestPoint::RawUlo]));
        for (int k = 0; k < 6; ++k) {
            const int32_t cand = p.v[size_t(TAnalogTestPoint::Cand + k)];
            // A candidate outside 1 to 0xFFFB is not a usable coefficient; the candidate, value
            // and deviation cells of that quantity stay empty.
            if (cand < 1 || cand > 0xFFFB)
                continue;
            const int32_t q = p.v[size_t(TAnalogTestPoint::QNew + k)];
            const int32_t refQ = p.v[size_t(TAnalogTestPoint::RefQ + k)];
            // Each quantity k fills three cells: k = 2 puts Uhi in column 13, its deviation in 14
            // and its candidate in 23. A raw Uhi of 8192 is shown as 8192 / 4096 = 2 V.
            SetCell(g, row, 21 + k, QString::number(cand));
            SetCell(g, row, 9 + 2 * k, QString::number(q / scale[k], 'g', 6));
            if (refQ > 0)
                SetCell(g, row, 10 + 2 * k, TAnalogCalibration::DeviationText(q, refQ));
        }
        // Counted for used points only, which keeps the rows within the 2 + UsedPoints() set
        // above.
        ++row;
    }
    // The first text line names the source: the low 24 bits of the ID as six hex digits, the
    // channel index and the names. Without an element the ID reads 000000.
    QString text = QStringLiteral("ID/CH: ") +
                   QStringLiteral("%1")
                       .arg(prvek_ ? uint32_t(prvek_->IDwithFC()) & 0xFFFFFF : 0u, 6, 16, QLatin1Char('0'))
                       .toUpper() +
                   QLatin1Char('/') + QString::number(calObject_ ? calObject_->Index : 0) + QStringLiteral("  ") +
                   (prvek_ ? DeviceNameOrKind(*prvek_) + QLatin1Char(' ') : QString()) +
                   (calObject_ ? calObject_->Nazev(true) : QString());
    // Each cell ends with a tab, and a cell that was never filled adds just the tab, so the
    // columns stay aligned when pasted.
    for (int r = 0; r < g->rowCount(); ++r) {
        text += QLatin1Char('\n');
        for (int col = 0; col < g->columnCount(); ++col)
            text += (g->item(r, col) ? g->item(r, col)->text() : QString()) + QLatin1Char('\t');
    }
    if (QClipboard *clip = QGuiApplication::clipboard())
        clip->setText(text);
    // The grid covers the whole window until the mouse leaves it or a cell is double clicked.
    g->setGeometry(rect());
    g->resizeColumnsToContents();
    g->show();
    g->raise();
    return text;
}

void TTAnalogCalibForm::ShowDebugLabel()
{
    // Developers see the machine's state; the window widens to give the label room, as far as the
    // screen allows.
    Unfold();
    ui_->CalDebugLabel->show();
    int room = 1010;
    if (const QScreen *scr = screen())
        room = std::min(room, scr->availableGeometry().width());
    // The window is only ever widened here; one that is already wide enough keeps its size.
    if (width() < room)
        resize(room, height());
    Changed();
}

void TTAnalogCalibForm::ToggleTestPointsWidth()
{
    // Narrowed to the coefficients' width, the test points leave room beside them; only worth it
    // when the window is clearly wider.
    QGroupBox *g = ui_->TestPointsGroup;
    // A maximum width below Qt's limit is itself the mark of the narrowed state, so no flag is
    // kept and the next double click restores the full width.
    if (g->maximumWidth() < QWIDGETSIZE_MAX) {
        g->setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    const int narrow = ui_->NewCalibGroup->width();
    // With a coefficients group 530 pixels wide, the window must be at least 630 wide before the
    // test points are narrowed.
    if (width() >= narrow + 100)
        g->setMaximumWidth(narrow);
}

QString TTAnalogCalibForm::DebugText() const
{
    const TAnalogCalibMachine &m = machine_;
    // The two wait flags are turned into int so that they print as 0 or 1.
    return QStringLiteral("AState=%1  Elapsed=%2 ms  MemStateState=%3  DataReady=%4  ReadData=%5  MEAS=\"%6\"")
        .arg(m.AState)
        .arg(m.Elapsed)
        .arg(calObject_ ? calObject_->MemStateState : 0)
        .arg(int(m.MEASWaitToDataReady))
        .arg(int(m.MEASWaitToReadData))
        .arg(m.MEASCmdString);
}

bool TTAnalogCalibForm::eventFilter(QObject *watched, QEvent *event)
{
    // The export grid goes when the mouse leaves it.
    if (watched == csvGrid_ && event->type() == QEvent::Leave)
        csvGrid_->hide();
    // Handled double clicks end here. Without the debug bit, one on the button panel goes on to
    // the base class, as does the grid's leave event above.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui_->ButtonPanel && (AppSetup.DbgFcnEn & 2) != 0) {
            ShowDebugLabel();
            return true;
        }
        if (watched == ui_->TestPointsGroup) {
            ToggleTestPointsWidth();
            return true;
        }
    }
    return TDeviceDialog::eventFilter(watched, event);
}

void TTAnalogCalibForm::MemEditCalData()
{
    if (!calObject_ || !HasCalibHexEditOpener())
        return;
    // The editor works on a copy of the whole measuring memory; only the coefficients (bytes
    // 64-79) come back into the image.
    TBytes &image = calObject_->MemSlaveData;
    // Bytes 64 to 79 are replaced below, so a shorter image cannot take the edit.
    if (image.size() < 80)
        return;
    std::vector<uint8_t> bytes(image.begin(), image.end());
    // A false answer from the editor leaves the image untouched. The size is checked again because
    // the editor works on a resizable vector and could hand back fewer than 80 bytes.
    if (!HexEditOpener()(this, bytes, 0) || bytes.size() < 80)
        return;
    std::copy(bytes.begin() + 64, bytes.begin() + 80, image.begin() + 64);
    Changed();
}

// Puts the session back to off after it was lost or stopped by an active menu. Other states, such
// as a running session or a locked device, are left alone, so it can be called before any request.
void TTAnalogCalibForm::ResetLostSession()
{
    if (prvek_ && (prvek_->CMDIState == stCMDILost || prvek_->CMDIState == stCMDIActiveMenu))
        prvek_->CMDIState = stCMDIOff;
}

void TTAnalogCalibForm::AutomatTimerTimer()
{
    if (!calObject_)
        return;
    // The timer rests while the tick runs, because the error prompt below can process events and
    // would otherwise let a second tick start inside this one.
    timer_->stop();
    machine_.Tick(*calObject_);
    Changed();
    if (machine_.TakeFailure())
        Prompt().Ask(TPromptKind::Error, windowTitle(), machine_.Failure, TPromptAnswer::Ok);
    // The window may have been closed in the meantime, and done() has then stopped the timer; a
    // hidden window must not start it again.
    if (isVisible())
        timer_->start();
}

void TTAnalogCalibForm::updateWidgets()
{
    RefreshCalibView();
    // isHidden() tells whether this widget itself was hidden, not whether the window is on screen,
    // so the parts are also filled before the window first shows.
    if (!ui_->CalDebugLabel->isHidden())
        ui_->CalDebugLabel->setText(DebugText());
    if (!ui_->RAWGroup->isHidden())
        ui_->RAWGroup->Fill();
    if (!ui_->MEASGroup->isHidden())
        ui_->MEASGroup->Show(calObject_);
}

void TTAnalogCalibForm::RefreshCalibView()
{
    // The device's session: one that failed can be tried again.
    const TCMDIState st = prvek_ ? prvek_->CMDIState : stCMDIOff;
    // The repeat button appears for a lost session, a locked device or an active menu, and goes as
    // soon as the session leaves these states.
    ui_->CommRepeatBtn->setVisible(st == stCMDILost || st == stCMDIDeviceLock || st == stCMDIActiveMenu);
    // What the machine's work came to, never judged by the session: a session also ends as "off"
    // when the link to the radio interface went. Work refused or not answered stays told, in red
    // with its reason, until the next write or read.
    using TFailed = TAnalogCalibMachine::TFailed;
    const TFailed failed = machine_.Failed;
    const bool busy = calObject_ && machine_.Busy(*calObject_);
    ui_->CommStatusLabel->setText(T(failed == TFailed::NotWritten    ? "AVInCalibration/NotWritten"
                                    : failed == TFailed::NotRead     ? "AVInCalibration/NotRead"
                                    : failed == TFailed::Measurement ? "AVInCalibration/Error"
                                    : busy                           ? "AVInCalibration/Working"
                                                                     : "AVInCalibration/Ready"));
    ui_->CommStatusLabel->setToolTip(machine_.Failure);
    ui_->CommStatusLabel->setStyleSheet(failed != TFailed::None ? QStringLiteral("color: #b00000;") : QString());
    // Full only for work that went through: never for work refused or not answered.
    ui_->CommProgress->setValue(failed != TFailed::None ? 0 : busy ? 99 : 100);

    // The reference panel.
    const bool panel = machine_.PanelType >= 0;
    // The reference panel and the point buttons take turns: while a reference is being entered,
    // points can be neither added nor deleted from the tool panel.
    ui_->ReferencePanel->setVisible(panel);
    ui_->TestPointsToolPanel->setVisible(!panel);
    if (panel)
        ui_->ReferencePanel->Show();
    ShowCoefficients();
    ShowTestPoints();
}

void TTAnalogCalibForm::ShowCoefficients()
{
    const TAnalogCalibration &c = machine_.Calib;
    // With a memory image shorter than SlaveSize the coefficients are unknown, and the cells are
    // blanked instead of showing numbers that were not read.
    const bool valid = calObject_ && calObject_->MemSlaveData.size() >= size_t(AnalogCal::SlaveSize);
    for (int k = 0; k < 6; ++k) {
        // Row 0 shows the device's coefficient, row 1 the change and row 2 the new one, in the
        // order of the captions from SetUpGrids.
        SetCell(ui_->NewCalibGrid, 0, k + 1, valid ? Hex4(c.Device[size_t(k)]) : QString());
        SetCell(ui_->NewCalibGrid, 1, k + 1,
                valid ? TAnalogCalibration::CorrectionText(c.Device[size_t(k)], c.New[size_t(k)]) : QString());
        SetCell(ui_->NewCalibGrid, 2, k + 1, valid ? Hex4(c.New[size_t(k)]) : QString());
    }
}

void TTAnalogCalibForm::ShowTestPoints()
{
    const TAnalogCalibration &c = machine_.Calib;
    const int32_t used = c.UsedPoints();
    // Adding is offered while a slot is free, deleting while at least one is used.
    ui_->TestPointsToolAddButton->setVisible(used < AnalogCal::Slots);
    ui_->TestPointsToolClearAllButton->setVisible(used > 0);
    ui_->TestPointsGrid->setRowCount(used);
    int row = 0;
    for (int32_t slot = 1; slot <= AnalogCal::Slots; ++slot) {
        // Slots count from 1, the array from 0.
        const TAnalogTestPoint &p = c.Points[size_t(slot - 1)];
        if (!p.Used())
            continue;
        const int32_t kind = p.v[TAnalogTestPoint::Kind];
        // q is the quantity's place among the six: 0 voltage, 1 current and 4 resistance. The
        // scales match those in ExportCsv at the same places, so a raw resistance of 8000 is shown
        // as 8000 / 4 = 2000 ohm.
        const int32_t q = (kind & 0x0F) == 1 ? 0 : (kind & 0x0F) == 2 ? 1 : 4;
        const double scale = q == 0 ? 4096.0 : q == 1 ? 2048.0 : 4.0;
        // The deviations are taken from the reference in the quantity's units; the cell shows it
        // as entered.
        const double ref = p.v[TAnalogTestPoint::RefRaw] / scale;
        QString refText =
            QString::number(TAnalogCalibration::ReferenceValue(p), 'g', 5) + QLatin1Char(' ') + UnitOfKind(kind);
        if (const std::optional<double> volt = TAnalogCalibration::VoltmeterValue(p))
            refText += QStringLiteral(", ") + QString::number(*volt, 'g', 4) + QStringLiteral(" V");
        // base selects the block of six values, by the device's coefficients (QDev) or the new
        // ones (QNew), and q the value in it. When there is no deviation text the brackets are
        // left out too.
        const auto value = [&](int32_t base) {
            const double v = p.v[size_t(base + q)] / scale;
            QString t = QString::number(v, 'g', 5) + QLatin1Char(' ') + UnitOfKind(kind);
            const QString d = TAnalogCalibration::DeviationText(v, ref);
            if (!d.isEmpty())
                t += QStringLiteral(" (") + d + QStringLiteral(" %)");
            return t;
        };
        SetCell(ui_->TestPointsGrid, row, 0, QString::number(row + 1));
        SetCell(ui_->TestPointsGrid, row, 1, refText);
        SetCell(ui_->TestPointsGrid, row, 2, value(TAnalogTestPoint::QDev));
        SetCell(ui_->TestPointsGrid, row, 3, value(TAnalogTestPoint::QNew));
        // Only the extended view has these columns; in the plain view they do not exist.
        if (ui_->TestPointsGrid->columnCount() >= 14) {
            const auto hex = [](int32_t v) {
                return QStringLiteral("%1").arg(uint32_t(v) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
            };
            SetCell(ui_->TestPointsGrid, row, 4, hex(p.v[TAnalogTestPoint::RefRaw]));
            for (int k = 0; k < 6; ++k) {
                const int32_t cand = p.v[size_t(TAnalogTestPoint::Cand + k)];
                QString t;
                // The same limits as in the export: outside them the cell is set to empty text,
                // which also clears an older candidate.
                if (cand >= 1 && cand <= 0xFFFB) {
                    // Both values are in the same raw units, so a deviation in percent needs no
                    // scaling first.
                    const QString d = TAnalogCalibration::DeviationText(p.v[size_t(TAnalogTestPoint::QNew + k)],
                                                                        p.v[size_t(TAnalogTestPoint::RefQ + k)]);
                    t = (d.isEmpty() ? QString() : d + QStringLiteral("% ")) + hex(cand);
                }
                SetCell(ui_->TestPointsGrid, row, 5 + k, t);
            }
            SetCell(ui_->TestPointsGrid, row, 11, hex(p.v[TAnalogTestPoint::RawUhi]));
            SetCell(ui_->TestPointsGrid, row, 12, hex(p.v[TAnalogTestPoint::RawUlo]));
            SetCell(ui_->TestPointsGrid, row, 13, hex(p.v[TAnalogTestPoint::RawUin]));
        }
        ++row;
    }
    FitTestPointColumns();
}

void TTAnalogCalibForm::FitTestPointColumns()
{
    // The columns fit their texts when the texts change, not on every tick: a column the installer
    // narrowed by hand stays so until then, and a fit costs nothing while the window is at rest.
    QString shown;
    // All cell texts are joined into one string, which is compared with the one from the last fit.
    for (int r = 0; r < ui_->TestPointsGrid->rowCount(); ++r)
        for (int col = 0; col < ui_->TestPointsGrid->columnCount(); ++col) {
            const QTableWidgetItem *it = ui_->TestPointsGrid->item(r, col);
            shown += (it ? it->text() : QString()) + QLatin1Char('\t');
        }
    // The column count makes a change of view visible even with no rows: the string then goes from
    // "4" to "14" and the new headings still get fitted.
    shown += QString::number(ui_->TestPointsGrid->columnCount());
    if (shown != testPointsShown_) {
        testPointsShown_ = shown;
        ui_->TestPointsGrid->resizeColumnsToContents();
    }
}

// The reason OK cannot go ahead, empty when there is a channel to save to.
QString TTAnalogCalibForm::OkBlocker() const { return calObject_ ? QString() : T("AVInCalibration/NoChannel"); }

QString TTAnalogCalibForm::WriteSettings(const TWriteProgress &)
{
    // Only the test points are kept here; coefficients are written to the device through their own
    // button. The empty text returned reports no error.
    if (calObject_)
        machine_.Calib.SaveTestPoints(*calObject_);
    return QString();
}

// QDialog brings accept, reject and the close box all through this call, so the measurement is
// stopped however the window ends.
void TTAnalogCalibForm::done(int r)
{
    // The measurement stops; the command engine carries it out after the window has gone.
    timer_->stop();
    if (calObject_)
        TAnalogCalibMachine::StopMeasurement(*calObject_);
    TDeviceDialog::done(r);
}

int32_t OpenAnalogCalibration(TZRF8Element &element, QWidget *owner, int32_t channel, const QString &chName)
{
    // A missing channel is reported before any window is built, and gives the same result 2 as a
    // window closed without OK.
    if (!element.ObjectOfIndex(channel)) {
        Prompt().Ask(TPromptKind::Error, T("AVInCalibration/Title"), T("AVInCalibration/NoChannel"), TPromptAnswer::Ok);
        return 2;
    }
    // The form lives on the stack and exec() blocks, so element needs to stay valid only until
    // this function returns.
    TTAnalogCalibForm form(&element, channel, chName, owner);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

// Replaces the opener for all calibration windows. An empty one takes the editor away again:
// HasCalibHexEditOpener then answers false and MemEditCalData returns at once.
void SetCalibHexEditOpener(THexEditOpener opener) { HexEditOpener() = std::move(opener); }

bool HasCalibHexEditOpener() { return static_cast<bool>(HexEditOpener()); }
