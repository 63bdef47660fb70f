/*
 * Draws what a light sensor device reports and sends commands to it. A timer tick or Prepare leads
 * to ShowDeviceState, which walks the element's objects and passes their raw bytes to view
 * functions such as TrVz2PirStateView and TrVz2RegliColumn, then fills the widgets from the
 * results. Button clicks go the other way, through follow_, whose settled state decides when
 * reading and control are enabled. Build has to run before anything else, because it fills the
 * widget pointers the other methods use. Some of these pointers stay null depending on the model's
 * DaliSensor, and that tells the two layouts apart.
 */
#include "devices/lightreg/ui/TrVz2StatePage.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliSearch.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2CmdForm.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_TrVz2StatePage.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

template <class T>
T *named(T *w, const char *name)
{
    // Returning the widget lets a caller name it in the same expression that creates it.
    w->setObjectName(QLatin1String(name));
    return w;
}

void paint(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // A child widget does not paint its Window colour by itself, so without this the new palette
    // would not show.
    w->setAutoFillBackground(true);
}

void textColour(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// Writes a cell only when its text or mark changes.
void setCell(QTableWidget *grid, int32_t row, int32_t column, const QString &text, bool mark = false)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, column, item);
    }
    // The mark is kept as item data, so the comparison needs no look at the brush. A new item has
    // empty text and no mark; writing an empty unmarked text to it therefore ends here, with the
    // blank item in place.
    const bool marked = item->data(Qt::UserRole).toBool();
    if (item->text() == text && marked == mark)
        return;
    item->setText(text);
    item->setData(Qt::UserRole, mark);
    item->setBackground(mark ? QBrush(QColor(255, 200, 200)) : QBrush());
}

// A read-only grid without headers, rows 20 pixels high.
void SetUpGrid(QTableWidget *g, int32_t rows, int32_t columns)
{
    g->setRowCount(rows);
    g->setColumnCount(columns);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

TTrVz2StatePage::TTrVz2StatePage(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVz2StatePage>()), m_(model), follow_(model),
      doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    // The default shows the composer modally and hands on its result. It is a replaceable
    // function, so ControlGoButtonClick can run without a dialog on the screen.
    RunComposer = [](TTRVZ2CmdForm &form) { return form.ShowModal(); };
    Build();
}

TTrVz2StatePage::~TTrVz2StatePage() = default;

QString TTrVz2StatePage::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// Creates the composer at the first request and then keeps it, so its model outlives one showing.
// It has both a Qt parent and a unique_ptr; the member is destroyed before the QWidget base
// deletes its children, so it is deleted once.
TTRVZ2CmdForm &TTrVz2StatePage::CmdForm()
{
    if (!cmdForm_)
        cmdForm_ = std::make_unique<TTRVZ2CmdForm>(this);
    return *cmdForm_;
}

void TTrVz2StatePage::Build()
{
    ui_->setupUi(this);
    // These arrays can be filled only after setupUi has created the widgets. The index in
    // controlGo_ is the regulator's number, which Connect and UpdateButtons rely on.
    pirErr_ = {ui_->StatePir0ErrLabel, ui_->StatePir1ErrLabel, ui_->StatePir2ErrLabel};
    controlGo_ = {ui_->ControlGoButton, ui_->ControlGo2Button, ui_->ControlGo3Button, ui_->ControlGo4Button};
    // A refused command is told in a sentence that may not fit one line.
    ui_->StateBottonWarningLabel->setWordWrap(true);
    for (QLabel *l :
         {ui_->StatePir0ErrLabel, ui_->StatePir1ErrLabel, ui_->StatePir2ErrLabel, ui_->StateLightErrLabel}) {
        textColour(l, Qt::red);
        l->hide();
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui_->PIRTimerStateBar, ui_->StateLightAltSensLabel, ui_->DebugStateGroup})
        w->hide();
    QFont big = ui_->ActualLightLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    ui_->ActualLightLabel->setFont(big);
    SetUpGrids();
    if (m_.DaliSensor) {
        ArrangeForDali();
    } else {
        pirLed_ = ui_->PirDebugLedLabel;
        pirLed_->hide();
        // The form holds both a combo and a spin box for the identification time. The one this
        // layout does not use is deleted and its pointer cleared, so that nothing can reach the
        // dead widget through ui_.
        delete ui_->IdentTimeCombo;
        ui_->IdentTimeCombo = nullptr;
        identTime_ = ui_->IdentTimeSpin;
        // The range has to come before the value, because a spin box clamps a value to the range
        // in force when it is set.
        identTime_->setRange(TTrVz2StateFollow::IdentMinSeconds, TTrVz2StateFollow::IdentMaxSeconds);
        identTime_->setSingleStep(TTrVz2StateFollow::IdentStepSeconds);
        identTime_->setValue(TTrVz2StateFollow::IdentDefaultSeconds);
    }
    // Connected last, once the surplus widgets are gone and the first column widths are set, so
    // that setting up the grids does not call FitControlButtons.
    Connect();
}

// The regulators' grid and the developers' grids of the raw states (rows 1-14; the DALI light
// sensor reports no diagnostic word, rows 11-14).
void TTrVz2StatePage::SetUpGrids()
{
    SetUpGrid(ui_->StateRegGrid, 12, 2);
    // Until the window lays the page out, the regulators' columns, and the control buttons fitted
    // under them, are measured in a group of a window's default size.
    ui_->StateRegGroup->resize(640, 480);
    ui_->StateRegGrid->horizontalHeader()->setStretchLastSection(false);
    ui_->StateRegGrid->setColumnWidth(0, 170);
    // Row 0 is included in the count: 11 rows means rows 0-10, 15 means rows 0-14. ShowPir writes
    // from row 1 on.
    SetUpGrid(ui_->DebugPirStringGrid, m_.DaliSensor ? 11 : 15, 2);
    SetUpGrid(ui_->DebugLightStringGrid, 19, 2);
    for (QTableWidget *g : {ui_->DebugPirStringGrid, ui_->DebugLightStringGrid})
        g->setColumnWidth(0, 150);
}

// The DALI light sensor's window shows the device's own state in one group beside its pages, in
// close rows (the group stands at the bottom of the panel that sets the window's height), its
// identification time from a list, and no LED test.
void TTrVz2StatePage::ArrangeForDali()
{
    deviceStateGroup_ = named(new QGroupBox(this), "DeviceStateGroup");
    auto *deviceState = new QVBoxLayout(deviceStateGroup_);
    deviceState->setSpacing(4);
    ui_->StateTopLayout->addWidget(deviceStateGroup_);
    statePirLabel_ = named(new QLabel(deviceStateGroup_), "StatePirLabel");
    stateLightLabel_ = named(new QLabel(deviceStateGroup_), "StateLightLabel");
    for (QLabel *l : {statePirLabel_, stateLightLabel_}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }
    delete ui_->PirDebugLedLabel;
    ui_->PirDebugLedLabel = nullptr;
    // removeWidget only takes a group out of the layout and does not delete it; the addWidget
    // calls below give it its new parent and its place between the captions.
    for (QGroupBox *g : {ui_->StatePirGroup, ui_->StateLightGroup, ui_->IdentGroup})
        ui_->StateTopLayout->removeWidget(g);
    ui_->StatePirGroup->setFlat(true);
    ui_->StateLightGroup->setFlat(true);
    deviceState->addWidget(statePirLabel_);
    deviceState->addWidget(ui_->StatePirGroup);
    deviceState->addWidget(stateLightLabel_);
    deviceState->addWidget(ui_->StateLightGroup);
    deviceState->addWidget(ui_->IdentGroup);
    delete ui_->IdentTimeSpin;
    ui_->IdentTimeSpin = nullptr;
    identTimeCombo_ = ui_->IdentTimeCombo;
    // The entries have to be there before one is chosen, since a combo that is not editable can
    // select only a text it already lists.
    identTimeCombo_->addItems(TrVz2IdentTimeItems());
    identTimeCombo_->setCurrentText(QStringLiteral("10 s"));
}

void TTrVz2StatePage::Connect()
{
    // The column widths follow the window, so the buttons below are fitted again each time a
    // section changes its size.
    connect(ui_->StateRegGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { FitControlButtons(); });
    for (size_t k = 0; k < controlGo_.size(); ++k) {
        controlGo_[k]->hide();
        // k is captured by value, so each button keeps its own regulator number after the loop has
        // ended.
        connect(controlGo_[k], &QPushButton::clicked, this, [this, k] { ControlGoButtonClick(int32_t(k)); });
    }
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, [this] { ReadStateButtonClick(); });
    connect(ui_->dbgReadStateBtn, &QPushButton::clicked, this, [this] { ReadStateButtonClick(); });
    connect(ui_->IdentGoBitBtn, &QPushButton::clicked, this, [this] {
        if (follow_.Identify(IdentSeconds()))
            Sent();
    });
    connect(ui_->IdentStopBitBtn, &QPushButton::clicked, this, [this] {
        // A time of 0 is what the stop button sends in place of a chosen time. As with the other
        // commands, Sent runs only when follow_ reports success.
        if (follow_.Identify(0))
            Sent();
    });
    connect(ui_->DebugTxPirBtn, &QPushButton::clicked, this, [this] {
        if (follow_.SendPirTestTelegram())
            Sent();
    });
}

// Exactly one of the two time widgets is set by Build, and the combo is asked first. With no entry
// selected an empty string is converted, rather than whatever text the combo might show.
int32_t TTrVz2StatePage::IdentSeconds() const
{
    if (identTimeCombo_)
        return TrVz2IdentTimeSeconds(identTimeCombo_->currentIndex() < 0 ? QString() : identTimeCombo_->currentText());
    return identTime_->value();
}

// Writes the captions, enables what needs the device online and then redraws. The captions come
// before the redraw because FitControlButtons takes a button's least width from its text.
void TTrVz2StatePage::Prepare()
{
    if (m_.DaliSensor) {
        deviceStateGroup_->setTitle(L("Config/StateControl"));
        statePirLabel_->setText(L("RxPir/Config/PresensSensor"));
        stateLightLabel_->setText(L("Light/Config/Title"));
    } else {
        ui_->StatePirGroup->setTitle(L("RxPir/Config/PresensSensor"));
        ui_->StateLightGroup->setTitle(L("Light/State/ActualLevel"));
    }
    pirErr_[0]->setText(L("RxPir/State/Pir0Err"));
    pirErr_[1]->setText(L("RxPir/State/Pir1Err"));
    pirErr_[2]->setText(L("RxPir/State/Pir2Err"));
    if (pirLed_) {
        pirLed_->setText(L("RxPir/State/PirLedTest"));
        pirLed_->setToolTip(L("RxPir/State/PirLedTestHint"));
    }
    ui_->StateLightErrLabel->setText(L("Light/State/LightErr"));
    ui_->StateRegGroup->setTitle(L("TRVZ/Info/ObjTypeRegli"));
    ui_->ControlLabel->setText(L("Base/State/ManualControl"));
    ui_->ReadStateButton->setText(L("Base/State/ReadBtn"));
    ui_->ReadStateButton->setToolTip(L("Base/State/ReadBtnHint"));
    ui_->IdentGroup->setTitle(L("Regli/State/Identification"));
    // Looked up without doc_, as the program's own text, unlike the captions fetched through L.
    for (QPushButton *b : controlGo_)
        b->setText(QLatin1Char(' ') + LngText(QStringLiteral("Base/State/ManualControlBtn")));
    const bool online = m_.Online();
    for (QWidget *w : {static_cast<QWidget *>(ui_->IdentGroup), static_cast<QWidget *>(ui_->IdentGoBitBtn),
                       static_cast<QWidget *>(ui_->IdentStopBitBtn), static_cast<QWidget *>(ui_->DebugTxPirBtn)})
        w->setEnabled(online);
    if (identTime_)
        identTime_->setEnabled(online);
    if (identTimeCombo_)
        identTimeCombo_->setEnabled(online);
    // The test telegram and the raw states are for developers.
    const bool dbg = IsDbgModeEnabled();
    ui_->DebugTxPirBtn->setVisible(dbg);
    ui_->DebugStateGroup->setVisible(dbg);
    ui_->DebugObjCmdLabel->setVisible(dbg);
    ui_->StateLightDebugLabel->setVisible(dbg);
    // No column can have -1 rows, so the next regulator column drawn sees a changed row count and
    // writes the captions in column 0 again.
    gridRows_ = -1;
    ShowDeviceState();
    UpdateButtons();
}

// Redraws everything from the objects' current states. The drawing_ flag turns away a nested call,
// such as one from a slot of PirStateShown, which would otherwise start a second redraw inside the
// first. Every way out after the flag is set has to clear it, or the page would stop redrawing for
// good.
void TTrVz2StatePage::ShowDeviceState()
{
    if (drawing_)
        return;
    drawing_ = true;
    TZRF8Element *e = m_.Prvek();
    if (!e) {
        drawing_ = false;
        return;
    }
    e->GetFWParams(true);
    // Drops the low four bits of the version: 0x35 gives 3. This is done before the views are
    // called, as they take the model as their input.
    m_.VerzeSlave = e->FW2Ver / 16;
    const int32_t r = m_.ActiveRegliCount();
    ui_->StateRegGroup->setVisible(r > 0);
    // One column for the captions and one for each active regulator, so three regulators need four
    // columns.
    if (ui_->StateRegGrid->columnCount() != r + 1)
        LayoutRegGrid(r + 1);

    // The motion sensor's "no sensor" flag, once it was drawn in this redraw.
    int32_t pirNoSensor = -1;
    // The sensors are recognised by the model's pointers, or by Index 0 and 1 while the model has
    // none. The order of the list matters: a light object met before the motion sensor is drawn
    // with pirNoSensor still -1, meaning not known, while 0 and 1 are the flag's value.
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        if (o == m_.PirObj || (o->Index == 0 && !m_.PirObj)) {
            ShowPir(o->MemState);
            // The flag is the top bit of byte 1. A state too short to hold that byte counts as the
            // flag being clear.
            pirNoSensor = o->MemState.size() > 1 && (o->MemState[1] & 0x80) ? 1 : 0;
        } else if (o == m_.LightObj || (o->Index == 1 && !m_.LightObj)) {
            ShowLight(o->MemState, pirNoSensor);
        }
        if (e->DejTyp(o, true) == LightRegObj::DaliAC) {
            QString text;
            DaliAcStateToStr(o, 95, text);
            ui_->DbgDaliACState->setText(text);
        }
    }
    // Regulator n goes to column n + 1, since column 0 holds the captions. The second limit keeps
    // n inside the model's array.
    for (int32_t n = 0; n < r && n < TTrVz2SetupModel::MaxRegli; ++n)
        DrawRegliStateColumn(n, n + 1);
    FitControlButtons();
    if (TZRF8Object *first = m_.RegliObj[0]) {
        const TBytes &s = first->MemState;
        ui_->DebugObjRegliStateLabel->setText(QStringLiteral("Regli.State[]:\r") +
                                              (s.size() < 10 ? QStringLiteral("?") : TrVz2HexBytes(s)));
    }
    ShowWarningBar();
    drawing_ = false;
}

// Shows the motion sensor's view. When the state is not known, the shapes and their labels keep
// what was drawn last, while the error labels and the LED label are still updated. The signal is
// sent in both cases.
void TTrVz2StatePage::ShowPir(const TBytes &state)
{
    const TTrVz2PirStateView v = TrVz2PirStateView(m_, state);
    if (v.Known) {
        paint(ui_->PIRShape, v.Movement ? QColor(Qt::red) : QColor(Qt::green));
        ui_->PIRStateLabel->setText(L(v.Movement ? "State/PIROn" : "State/PIROff"));
        paint(ui_->LightShape, v.LightHigh ? QColor(Qt::blue) : QColor(Qt::yellow));
        ui_->PirStateOVLabel->setText(L(v.LightHigh ? "State/PIRLightHigh" : "State/PIRLightLow"));
    }
    if (!v.DebugText.isEmpty())
        ui_->DebugObjPirStateLabel->setText(v.DebugText);
    for (size_t i = 0; i < 3; ++i)
        pirErr_[i]->setVisible(v.Err[i]);
    // Entry i of the view stands in grid row i + 1. An entry without a caption is skipped and its
    // row keeps its old content.
    for (size_t i = 0; i < v.Grid.size() && int32_t(i) < v.GridRows; ++i)
        if (!v.Grid[i].CaptionPath.isEmpty()) {
            setCell(ui_->DebugPirStringGrid, int32_t(i + 1), 0, v.Grid[i].CaptionPath);
            setCell(ui_->DebugPirStringGrid, int32_t(i + 1), 1, v.Grid[i].Text);
        }
    // A state shorter than six bytes leaves the timer bar as it was, neither hidden nor moved.
    if (state.size() >= 6) {
        ui_->PIRTimerStateBar->setVisible(v.TimerVisible && m_.Online());
        if (v.TimerVisible) {
            ui_->PIRTimerStateBar->setValue(v.TimerPos);
            ui_->PIRTimerStateBar->setToolTip(v.TimerHint);
        }
    }
    if (pirLed_)
        pirLed_->setVisible(v.LedLabelVisible);
    emit PirStateShown();
}

// Shows the light sensor's view. An unknown state returns before anything is touched, so the last
// reading stays on the page and LightMeasured is not sent for it.
void TTrVz2StatePage::ShowLight(const TBytes &state, int32_t pirNoSensor)
{
    const TTrVz2LightStateView v = TrVz2LightStateView(m_, state, pirNoSensor);
    if (!v.Known)
        return;
    ui_->DebugObjLightStateLabel->setText(v.DebugText);
    ui_->StateLightErrLabel->setVisible(v.ErrVisible);
    for (const auto &[row, cell] : v.Grid)
        DebugLightGridSet(row, cell.CaptionPath, cell.Text);
    switch (v.Colour) {
    case TTrVz2LightColour::Blue:
        textColour(ui_->ActualLightLabel, Qt::blue);
        break;
    case TTrVz2LightColour::Red:
        textColour(ui_->ActualLightLabel, Qt::red);
        break;
    default:
        // Taking over the page's palette undoes the blue or red of an earlier reading.
        ui_->ActualLightLabel->setPalette(palette());
        break;
    }
    ui_->ActualLightLabel->setText(v.LightText);
    ui_->ActualLightBar->setValue(v.BarPos);
    ui_->ActualLightBar->setVisible(v.BarVisible);
    // A request to hide the label is carried out in any case; a request to show it takes effect
    // only when UsesRegli2Config(false) is true. Otherwise the label stays as it was.
    if (m_.UsesRegli2Config(false) || !v.AltSensVisible) {
        ui_->StateLightAltSensLabel->setVisible(v.AltSensVisible);
        ui_->StateLightAltSensLabel->setText(v.AltSensText);
    }
    ui_->StateLightDebugLabel->setText(v.SensorsText);
    if (!m_.DaliSensor) // the DALI light sensor's window has no light balance
        emit LightMeasured(float(v.SensorLight[0]), float(v.SensorLight[1]), float(v.SensorLight[2]), float(v.Light));
}

void TTrVz2StatePage::LayoutRegGrid(int32_t columns)
{
    ui_->StateRegGrid->setColumnCount(columns);
    // The regulators share the width beside the captions (a single one takes half of it); each
    // control button stands under its regulator's column.
    QHeaderView *h = ui_->StateRegGrid->horizontalHeader();
    h->setSectionResizeMode(0, QHeaderView::Fixed);
    // A Stretch section is sized by the header and ignores a set width. The column of a single
    // regulator is therefore Interactive, so that the width set below holds.
    for (int32_t k = 1; k < columns; ++k)
        h->setSectionResizeMode(k, columns == 2 ? QHeaderView::Interactive : QHeaderView::Stretch);
    if (columns == 2) {
        const int32_t client =
            ui_->StateRegGrid->viewport()->width() > 100 ? ui_->StateRegGrid->viewport()->width() : 640;
        // With a width of 640 and captions of 170 this gives (640 - 170 - 2) / 2 - 2 = 232. A
        // viewport of 100 pixels or less is taken as not laid out yet, and 640 is used in its
        // place.
        ui_->StateRegGrid->setColumnWidth(1, (client - ui_->StateRegGrid->columnWidth(0) - 2) / 2 - 2);
    }
    FitControlButtons();
    gridRows_ = -1; // the captions are written again
    UpdateButtons();
}

void TTrVz2StatePage::FitControlButtons()
{
    for (size_t k = 0; k < 4; ++k) {
        const int32_t column = int32_t(k) + 1;
        // The width is the column's less 5, but at least 60: a column of 130 gives 125, one of 50
        // gives 60. A button whose column does not exist counts as having 120, which gives 115.
        const int32_t w = std::max(
            (column < ui_->StateRegGrid->columnCount() ? ui_->StateRegGrid->columnWidth(column) : 120) - 5, 60);
        // At most as wide as its column, and no wider than its text needs at the least: a
        // minimum taken from the column, whose width follows the window's, would keep the
        // window from ever getting narrower and let it creep wider at each redraw.
        const int least = std::min(w, controlGo_[k]->sizeHint().width());
        if (controlGo_[k]->minimumWidth() != least || controlGo_[k]->maximumWidth() != w) {
            controlGo_[k]->setMinimumWidth(least);
            controlGo_[k]->setMaximumWidth(w);
        }
    }
}

// Draws one regulator into its column and tells follow_ which level was shown. As it can also be
// called outside a full redraw, it refreshes the firmware version and adds missing columns itself.
// A number out of range or a regulator without an object draws nothing.
void TTrVz2StatePage::DrawRegliStateColumn(int32_t n, int32_t column)
{
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli || !m_.RegliObj[size_t(n)])
        return;
    if (TZRF8Element *e = m_.Prvek()) {
        e->GetFWParams(true);
        m_.VerzeSlave = e->FW2Ver / 16;
    }
    if (column >= ui_->StateRegGrid->columnCount())
        LayoutRegGrid(column + 1);
    const TTrVz2RegliColumn c = TrVz2RegliColumn(m_, n, column, ui_->StateRegGrid->columnCount(), doc_);
    // Column 0 is shared by all regulators, so its captions are written only when the row count
    // differs from the last one drawn, or when a cell is still missing. LayoutRegGrid and Prepare
    // force this by setting gridRows_ to -1.
    const bool relayout = gridRows_ != c.RowCount;
    if (relayout) {
        ui_->StateRegGrid->setRowCount(c.RowCount);
        gridRows_ = c.RowCount;
    }
    for (size_t r = 0; r < c.Rows.size() && int32_t(r) < c.RowCount; ++r) {
        const TTrVz2StateRow &row = c.Rows[r];
        if (relayout || !ui_->StateRegGrid->item(int(r), 0))
            setCell(ui_->StateRegGrid, int32_t(r), 0, r == 0 ? QStringLiteral(" ") : LngText(doc_, row.CaptionPath));
        setCell(ui_->StateRegGrid, int32_t(r), column, row.Text, row.Mark);
    }
    // Valid has to be tested first, because byte 1 of the state is read here without a size check.
    if (c.Valid)
        follow_.LevelShown(m_.RegliObj[size_t(n)]->Index, m_.RegliObj[size_t(n)]->MemState[1]);
    // Only the first regulator's column feeds the light grid. Row 12 is written only together with
    // row 11, and empty texts leave the rows as they were.
    if (column == 1 && !c.Reg0Out.isEmpty()) {
        DebugLightGridSet(11, c.Reg0OutCaption, c.Reg0Out);
        if (!c.PirToReg0.isEmpty())
            DebugLightGridSet(12, c.PirToReg0Caption, c.PirToReg0);
    }
}

void TTrVz2StatePage::DebugLightGridSet(int32_t row, const QString &name, const QString &value)
{
    // setCell does not check the row itself, and the callers pass on row numbers that come from
    // the views, so a row outside the grid is dropped here.
    if (row < 0 || row >= ui_->DebugLightStringGrid->rowCount())
        return;
    setCell(ui_->DebugLightStringGrid, row, 0, name);
    setCell(ui_->DebugLightStringGrid, row, 1, value);
}

void TTrVz2StatePage::ShowWarningBar()
{
    const TTrVz2Bar bar = TrVz2WarningBar(m_, follow_.OldState());
    const QString path = TrVz2WarningBarPath(bar);
    // Both texts are the program's, not the device's; a command the device refused is told first
    // (the state shown is then the device's, not the command's).
    QStringList lines;
    const QString refused = follow_.RefusedText();
    if (!refused.isEmpty())
        lines << refused;
    if (!path.isEmpty())
        lines << LngText(path);
    ui_->StateBottonWarningLabel->setText(lines.join(QLatin1Char('\n')));
    // A refused command decides the colour whatever the bar says, though the bar's own text still
    // stands below it as the second line.
    if (!refused.isEmpty()) {
        paint(ui_->StateBottonPanel, QColor(255, 120, 120));
        return;
    }
    switch (bar) {
    case TTrVz2Bar::Different:
        paint(ui_->StateBottonPanel, QColor(255, 120, 120));
        break;
    case TTrVz2Bar::Old:
        paint(ui_->StateBottonPanel, QColor(255, 255, 140));
        break;
    default:
        // The fill is switched off as well as the palette restored, so no coloured bar is left
        // once there is nothing to tell.
        ui_->StateBottonPanel->setAutoFillBackground(false);
        ui_->StateBottonPanel->setPalette(palette());
        break;
    }
}

// Sets what can be pressed from follow_, the grid's columns and the model. It has to run after
// each change of one of these; LayoutRegGrid, Sent and the timer tick call it for that reason.
void TTrVz2StatePage::UpdateButtons()
{
    const bool settled = follow_.AllSettled();
    const int32_t columns = ui_->StateRegGrid->columnCount();
    for (size_t k = 0; k < 4; ++k) {
        // Each regulator has two bits, eight places apart: 0x404 (bits 2 and 10) for the first,
        // 0x808 for the second, up to 0x2020 for the fourth. Both have to be set for the button to
        // show, and the regulator's column has to exist.
        const uint16_t bits = uint16_t(0x404u << k);
        controlGo_[k]->setVisible(columns > int32_t(k) + 1 && (m_.StateObjEnabled & bits) == bits);
        controlGo_[k]->setEnabled(settled);
    }
    // isVisibleTo tells whether the button would show along with the page. isVisible would be
    // false while the page itself is hidden, and the label would then be hidden wrongly.
    ui_->ControlLabel->setVisible(controlGo_[0]->isVisibleTo(this));
    ui_->ReadStateButton->setEnabled(settled);
    bool dbgRead = m_.Online();
    if (m_.DaliSensor) {
        // Shown with the window's developer panel.
        const QWidget *panel = window()->findChild<QWidget *>(QStringLiteral("DebugPravyPanel"));
        // Without such a panel in the window the button stays hidden.
        dbgRead = dbgRead && panel && panel->isVisibleTo(window());
    }
    ui_->dbgReadStateBtn->setVisible(dbgRead);
}

// The redraw comes before the online check, so the page is still drawn offline, but reads are
// settled only online. Tick can change what AllSettled returns, hence the buttons are updated
// after it.
void TTrVz2StatePage::StateGrafikaTimerTimer()
{
    ShowDeviceState();
    if (!m_.Online())
        return;
    follow_.Tick();
    // The bar tells at once when the states have just settled.
    ShowWarningBar();
    UpdateButtons();
}

void TTrVz2StatePage::ReadStateButtonClick()
{
    if (follow_.ReadStates())
        UpdateButtons();
}

// Fills the composer's model, runs the composer and sends the bytes it made. The form is reused,
// so object and version are set anew at each click, or the command could be built for the
// regulator chosen before. Any result other than 1 drops the command.
void TTrVz2StatePage::ControlGoButtonClick(int32_t n)
{
    if (!m_.Online() || n < 0 || n >= TTrVz2SetupModel::MaxRegli || !m_.RegliObj[size_t(n)])
        return;
    TTRVZ2CmdForm &form = CmdForm();
    TTrVz2CmdModel &cm = form.Model();
    cm.Kanal = m_.RegliObj[size_t(n)];
    cm.VerzeSlave = m_.VerzeSlave;
    // The DALI light sensor's composer works without the device's feature word.
    if (!m_.DaliSensor)
        cm.DeviceFeatures = m_.DeviceFeatures;
    if (RunComposer(form) != 1)
        return;
    if (follow_.SendRegliCommand(n, cm.CommandBytes()))
        Sent();
}

// Follows each command that went out: shows its text and updates the buttons at once instead of at
// the next tick.
void TTrVz2StatePage::Sent()
{
    ui_->DebugObjCmdLabel->setText(follow_.LastCommandText());
    UpdateButtons();
}
