#include "devices/lightreg/ui/TrVz2StatePage.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliSearch.h"
#include "devices/lightreg/LightRegElement.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/TrVz2CmdForm.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"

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

namespace {

template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

void paint(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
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
    const bool marked = item->data(Qt::UserRole).toBool();
    if (item->text() == text && marked == mark)
        return;
    item->setText(text);
    item->setData(Qt::UserRole, mark);
    item->setBackground(mark ? QBrush(QColor(255, 200, 200)) : QBrush());
}

QTableWidget *grid(const char *name, int32_t rows, int32_t columns)
{
    auto *g = named(new QTableWidget(rows, columns), name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

TTrVz2StatePage::TTrVz2StatePage(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), m_(model), follow_(model), doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    setObjectName(QStringLiteral("StatePage"));
    RunComposer = [](TTRVZ2CmdForm &form) { return form.ShowModal(); };
    Build();
}

TTrVz2StatePage::~TTrVz2StatePage() = default;

QString TTrVz2StatePage::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

TTRVZ2CmdForm &TTrVz2StatePage::CmdForm()
{
    if (!cmdForm_)
        cmdForm_ = std::make_unique<TTRVZ2CmdForm>(this);
    return *cmdForm_;
}

void TTrVz2StatePage::Build()
{
    const bool dali = m_.DaliSensor;
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    root->addLayout(top);
    // The DALI light sensor's window shows the device's own state in one group beside its pages.
    QBoxLayout *deviceState = top;
    if (dali) {
        deviceStateGroup_ = named(new QGroupBox, "DeviceStateGroup");
        deviceState = new QVBoxLayout(deviceStateGroup_);
        // Close rows: the group stands at the bottom of the panel that sets the window's height.
        deviceState->setSpacing(4);
        top->addWidget(deviceStateGroup_);
        statePirLabel_ = named(new QLabel, "StatePirLabel");
        stateLightLabel_ = named(new QLabel, "StateLightLabel");
        for (QLabel *l : {statePirLabel_, stateLightLabel_}) {
            QFont bold = l->font();
            bold.setBold(true);
            l->setFont(bold);
        }
    }

    pirGroup_ = named(new QGroupBox, "StatePirGroup");
    auto *pg = new QGridLayout(pirGroup_);
    pirShape_ = named(new QFrame, "PIRShape");
    lightShape_ = named(new QFrame, "LightShape");
    for (QFrame *f : {pirShape_, lightShape_}) {
        f->setFixedSize(18, 18);
        f->setFrameShape(QFrame::Box);
    }
    pirState_ = named(new QLabel, "PIRStateLabel");
    pirOV_ = named(new QLabel, "PirStateOVLabel");
    pg->addWidget(pirShape_, 0, 0);
    pg->addWidget(pirState_, 0, 1);
    pg->addWidget(lightShape_, 1, 0);
    pg->addWidget(pirOV_, 1, 1);
    static const char *const errNames[] = {"StatePir0ErrLabel", "StatePir1ErrLabel", "StatePir2ErrLabel"};
    for (size_t i = 0; i < 3; ++i) {
        pirErr_[i] = named(new QLabel, errNames[i]);
        textColour(pirErr_[i], Qt::red);
        pirErr_[i]->hide();
        pg->addWidget(pirErr_[i], int(2 + i), 0, 1, 2);
    }
    pirTimer_ = named(new QProgressBar, "PIRTimerStateBar");
    pirTimer_->setRange(0, 255);
    pirTimer_->setTextVisible(false);
    pirTimer_->setMaximumHeight(12);
    pirTimer_->hide();
    pg->addWidget(pirTimer_, 5, 0, 1, 2);
    if (!dali) { // the DALI light sensor reports no LED test
        pirLed_ = named(new QLabel, "PirDebugLedLabel");
        pirLed_->hide();
        pg->addWidget(pirLed_, 6, 0, 1, 2);
    }
    pg->setRowStretch(7, 1);
    if (dali) {
        pirGroup_->setFlat(true);
        deviceState->addWidget(statePirLabel_);
    }
    deviceState->addWidget(pirGroup_);

    lightGroup_ = named(new QGroupBox, "StateLightGroup");
    auto *lg = new QVBoxLayout(lightGroup_);
    actualLight_ = named(new QLabel(QStringLiteral("? lx")), "ActualLightLabel");
    QFont big = actualLight_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    actualLight_->setFont(big);
    lightBar_ = named(new QProgressBar, "ActualLightBar");
    lightBar_->setRange(0, 248);
    lightBar_->setTextVisible(false);
    lightBar_->setMaximumHeight(12);
    lightErr_ = named(new QLabel, "StateLightErrLabel");
    textColour(lightErr_, Qt::red);
    lightErr_->hide();
    altSens_ = named(new QLabel, "StateLightAltSensLabel");
    altSens_->hide();
    lightDebug_ = named(new QLabel, "StateLightDebugLabel");
    lg->addWidget(actualLight_);
    lg->addWidget(lightBar_);
    lg->addWidget(lightErr_);
    lg->addWidget(altSens_);
    lg->addWidget(lightDebug_);
    lg->addStretch(1);
    if (dali) {
        lightGroup_->setFlat(true);
        deviceState->addWidget(stateLightLabel_);
    }
    deviceState->addWidget(lightGroup_);

    identGroup_ = named(new QGroupBox, "IdentGroup");
    auto *ig = new QGridLayout(identGroup_);
    QWidget *identTime = nullptr;
    if (dali) {
        identTimeCombo_ = named(new QComboBox, "IdentTimeCombo");
        identTimeCombo_->addItems(TrVz2IdentTimeItems());
        identTimeCombo_->setCurrentText(QStringLiteral("10 s"));
        identTime = identTimeCombo_;
    } else {
        identTime_ = named(new QSpinBox, "IdentTimeSpin");
        identTime_->setRange(TTrVz2StateFollow::IdentMinSeconds, TTrVz2StateFollow::IdentMaxSeconds);
        identTime_->setSingleStep(TTrVz2StateFollow::IdentStepSeconds);
        identTime_->setValue(TTrVz2StateFollow::IdentDefaultSeconds);
        identTime_->setSuffix(QStringLiteral(" s"));
        identTime = identTime_;
    }
    identGo_ = named(new QPushButton(QStringLiteral("\u25B6")), "IdentGoBitBtn");
    identStop_ = named(new QPushButton(QStringLiteral("\u25A0")), "IdentStopBitBtn");
    debugTxPir_ = named(new QPushButton(QStringLiteral("PIR_ADC_DBG_TX")), "DebugTxPirBtn");
    ig->addWidget(identTime, 0, 0);
    ig->addWidget(identGo_, 0, 1);
    ig->addWidget(identStop_, 0, 2);
    ig->addWidget(debugTxPir_, 1, 0, 1, 3);
    ig->setRowStretch(2, 1);
    deviceState->addWidget(identGroup_);

    regGroup_ = named(new QGroupBox, "StateRegGroup");
    auto *rg = new QVBoxLayout(regGroup_);
    regGrid_ = grid("StateRegGrid", 12, 2);
    regGrid_->horizontalHeader()->setStretchLastSection(false);
    regGrid_->setColumnWidth(0, 170);
    regGrid_->setMinimumHeight(12 * 20 + 4);
    connect(regGrid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { FitControlButtons(); });
    rg->addWidget(regGrid_);
    auto *buttons = new QHBoxLayout;
    controlLabel_ = named(new QLabel, "ControlLabel");
    controlLabel_->setFixedWidth(170);
    buttons->addWidget(controlLabel_);
    static const char *const goNames[] = {"ControlGoButton", "ControlGo2Button", "ControlGo3Button",
                                          "ControlGo4Button"};
    for (size_t k = 0; k < 4; ++k) {
        controlGo_[k] = named(new QPushButton, goNames[k]);
        controlGo_[k]->hide();
        buttons->addWidget(controlGo_[k]);
        connect(controlGo_[k], &QPushButton::clicked, this, [this, k] { ControlGoButtonClick(int32_t(k)); });
    }
    buttons->addStretch(1);
    rg->addLayout(buttons);
    root->addWidget(regGroup_, 1);

    auto *readRow = new QHBoxLayout;
    readState_ = named(new QPushButton, "ReadStateButton");
    readRow->addWidget(readState_);
    debugCmd_ = named(new QLabel, "DebugObjCmdLabel");
    readRow->addWidget(debugCmd_);
    readRow->addStretch(1);
    root->addLayout(readRow);

    // Developers' view of the raw states.
    debugGroup_ = named(new QGroupBox(QStringLiteral("Debug")), "DebugStateGroup");
    auto *dg = new QGridLayout(debugGroup_);
    // Rows 1-14; the DALI light sensor reports no diagnostic word (rows 11-14).
    debugPirGrid_ = grid("DebugPirStringGrid", dali ? 11 : 15, 2);
    debugLightGrid_ = grid("DebugLightStringGrid", 19, 2);
    for (QTableWidget *g : {debugPirGrid_, debugLightGrid_}) {
        g->setColumnWidth(0, 150);
        g->setMinimumWidth(260);
    }
    debugPirState_ = named(new QLabel, "DebugObjPirStateLabel");
    debugLightState_ = named(new QLabel, "DebugObjLightStateLabel");
    debugRegliState_ = named(new QLabel, "DebugObjRegliStateLabel");
    dbgDaliState_ = named(new QLabel, "DbgDaliACState");
    dbgReadState_ = named(new QPushButton(QStringLiteral("Read")), "dbgReadStateBtn");
    dg->addWidget(debugPirGrid_, 0, 0, 6, 1);
    dg->addWidget(debugLightGrid_, 0, 1, 6, 1);
    dg->addWidget(debugPirState_, 0, 2);
    dg->addWidget(debugLightState_, 1, 2);
    dg->addWidget(debugRegliState_, 2, 2);
    dg->addWidget(dbgDaliState_, 3, 2);
    dg->addWidget(dbgReadState_, 4, 2);
    debugGroup_->hide();
    root->addWidget(debugGroup_);
    // Without regulators (whose group takes the height) the rest stays at the page's top.
    root->addStretch(0);

    bottomPanel_ = named(new QFrame, "StateBottonPanel");
    auto *bl = new QHBoxLayout(bottomPanel_);
    bl->setContentsMargins(6, 2, 6, 2);
    bottomWarning_ = named(new QLabel, "StateBottonWarningLabel");
    bl->addWidget(bottomWarning_, 1);
    root->addWidget(bottomPanel_);

    connect(readState_, &QPushButton::clicked, this, [this] { ReadStateButtonClick(); });
    connect(dbgReadState_, &QPushButton::clicked, this, [this] { ReadStateButtonClick(); });
    connect(identGo_, &QPushButton::clicked, this, [this] {
        if (follow_.Identify(IdentSeconds()))
            Sent();
    });
    connect(identStop_, &QPushButton::clicked, this, [this] {
        if (follow_.Identify(0))
            Sent();
    });
    connect(debugTxPir_, &QPushButton::clicked, this, [this] {
        if (follow_.SendPirTestTelegram())
            Sent();
    });
}

int32_t TTrVz2StatePage::IdentSeconds() const
{
    if (identTimeCombo_)
        return TrVz2IdentTimeSeconds(identTimeCombo_->currentIndex() < 0 ? QString() : identTimeCombo_->currentText());
    return identTime_->value();
}

void TTrVz2StatePage::Prepare()
{
    if (m_.DaliSensor) {
        deviceStateGroup_->setTitle(L("Config/StateControl"));
        statePirLabel_->setText(L("RxPir/Config/PresensSensor"));
        stateLightLabel_->setText(L("Light/Config/Title"));
    } else {
        pirGroup_->setTitle(L("RxPir/Config/PresensSensor"));
        lightGroup_->setTitle(L("Light/State/ActualLevel"));
    }
    pirErr_[0]->setText(L("RxPir/State/Pir0Err"));
    pirErr_[1]->setText(L("RxPir/State/Pir1Err"));
    pirErr_[2]->setText(L("RxPir/State/Pir2Err"));
    if (pirLed_) {
        pirLed_->setText(L("RxPir/State/PirLedTest"));
        pirLed_->setToolTip(L("RxPir/State/PirLedTestHint"));
    }
    lightErr_->setText(L("Light/State/LightErr"));
    regGroup_->setTitle(L("TRVZ/Info/ObjTypeRegli"));
    controlLabel_->setText(L("Base/State/ManualControl"));
    readState_->setText(L("Base/State/ReadBtn"));
    readState_->setToolTip(L("Base/State/ReadBtnHint"));
    identGroup_->setTitle(L("Regli/State/Identification"));
    for (QPushButton *b : controlGo_)
        b->setText(QLatin1Char(' ') + LngText(QStringLiteral("Base/State/ManualControlBtn")));
    const bool online = m_.Online();
    for (QWidget *w : {static_cast<QWidget *>(identGroup_), static_cast<QWidget *>(identGo_),
                       static_cast<QWidget *>(identStop_), static_cast<QWidget *>(debugTxPir_)})
        w->setEnabled(online);
    if (identTime_)
        identTime_->setEnabled(online);
    if (identTimeCombo_)
        identTimeCombo_->setEnabled(online);
    // The test telegram and the raw states are for developers.
    const bool dbg = IsDbgModeEnabled();
    debugTxPir_->setVisible(dbg);
    debugGroup_->setVisible(dbg);
    debugCmd_->setVisible(dbg);
    lightDebug_->setVisible(dbg);
    gridRows_ = -1;
    ShowDeviceState();
    UpdateButtons();
}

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
    m_.VerzeSlave = e->FW2Ver / 16;
    const int32_t r = m_.ActiveRegliCount();
    regGroup_->setVisible(r > 0);
    if (regGrid_->columnCount() != r + 1)
        LayoutRegGrid(r + 1);

    // The motion sensor's "no sensor" flag, once it was drawn in this redraw.
    int32_t pirNoSensor = -1;
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        if (o == m_.PirObj || (o->Index == 0 && !m_.PirObj)) {
            ShowPir(o->MemState);
            pirNoSensor = o->MemState.size() > 1 && (o->MemState[1] & 0x80) ? 1 : 0;
        } else if (o == m_.LightObj || (o->Index == 1 && !m_.LightObj)) {
            ShowLight(o->MemState, pirNoSensor);
        }
        if (e->DejTyp(o, true) == LightRegObj::DaliAC) {
            QString text;
            DaliAcStateToStr(o, 95, text);
            dbgDaliState_->setText(text);
        }
    }
    for (int32_t n = 0; n < r && n < TTrVz2SetupModel::MaxRegli; ++n)
        DrawRegliStateColumn(n, n + 1);
    FitControlButtons();
    if (TZRF8Object *first = m_.RegliObj[0]) {
        const TBytes &s = first->MemState;
        debugRegliState_->setText(QStringLiteral("Regli.State[]:\r") +
                                  (s.size() < 10 ? QStringLiteral("?") : TrVz2HexBytes(s)));
    }
    ShowWarningBar();
    drawing_ = false;
}

void TTrVz2StatePage::ShowPir(const TBytes &state)
{
    const TTrVz2PirStateView v = TrVz2PirStateView(m_, state);
    if (v.Known) {
        paint(pirShape_, v.Movement ? QColor(Qt::red) : QColor(Qt::green));
        pirState_->setText(L(v.Movement ? "State/PIROn" : "State/PIROff"));
        paint(lightShape_, v.LightHigh ? QColor(Qt::blue) : QColor(Qt::yellow));
        pirOV_->setText(L(v.LightHigh ? "State/PIRLightHigh" : "State/PIRLightLow"));
    }
    if (!v.DebugText.isEmpty())
        debugPirState_->setText(v.DebugText);
    for (size_t i = 0; i < 3; ++i)
        pirErr_[i]->setVisible(v.Err[i]);
    for (size_t i = 0; i < v.Grid.size() && int32_t(i) < v.GridRows; ++i)
        if (!v.Grid[i].CaptionPath.isEmpty()) {
            setCell(debugPirGrid_, int32_t(i + 1), 0, v.Grid[i].CaptionPath);
            setCell(debugPirGrid_, int32_t(i + 1), 1, v.Grid[i].Text);
        }
    if (state.size() >= 6) {
        pirTimer_->setVisible(v.TimerVisible && m_.Online());
        if (v.TimerVisible) {
            pirTimer_->setValue(v.TimerPos);
            pirTimer_->setToolTip(v.TimerHint);
        }
    }
    if (pirLed_)
        pirLed_->setVisible(v.LedLabelVisible);
    emit PirStateShown();
}

void TTrVz2StatePage::ShowLight(const TBytes &state, int32_t pirNoSensor)
{
    const TTrVz2LightStateView v = TrVz2LightStateView(m_, state, pirNoSensor);
    if (!v.Known)
        return;
    debugLightState_->setText(v.DebugText);
    lightErr_->setVisible(v.ErrVisible);
    for (const auto &[row, cell] : v.Grid)
        DebugLightGridSet(row, cell.CaptionPath, cell.Text);
    switch (v.Colour) {
    case TTrVz2LightColour::Blue:
        textColour(actualLight_, Qt::blue);
        break;
    case TTrVz2LightColour::Red:
        textColour(actualLight_, Qt::red);
        break;
    default:
        actualLight_->setPalette(palette());
        break;
    }
    actualLight_->setText(v.LightText);
    lightBar_->setValue(v.BarPos);
    lightBar_->setVisible(v.BarVisible);
    if (m_.UsesRegli2Config(false) || !v.AltSensVisible) {
        altSens_->setVisible(v.AltSensVisible);
        altSens_->setText(v.AltSensText);
    }
    lightDebug_->setText(v.SensorsText);
    if (!m_.DaliSensor) // the DALI light sensor's window has no light balance
        emit LightMeasured(float(v.SensorLight[0]), float(v.SensorLight[1]), float(v.SensorLight[2]), float(v.Light));
}

void TTrVz2StatePage::LayoutRegGrid(int32_t columns)
{
    regGrid_->setColumnCount(columns);
    // The regulators share the width beside the captions (a single one takes half of it); each
    // control button stands under its regulator's column.
    QHeaderView *h = regGrid_->horizontalHeader();
    h->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int32_t k = 1; k < columns; ++k)
        h->setSectionResizeMode(k, columns == 2 ? QHeaderView::Interactive : QHeaderView::Stretch);
    if (columns == 2) {
        const int32_t client = regGrid_->viewport()->width() > 100 ? regGrid_->viewport()->width() : 640;
        regGrid_->setColumnWidth(1, (client - regGrid_->columnWidth(0) - 2) / 2 - 2);
    }
    FitControlButtons();
    gridRows_ = -1; // the captions are written again
    UpdateButtons();
}

void TTrVz2StatePage::FitControlButtons()
{
    for (size_t k = 0; k < 4; ++k) {
        const int32_t column = int32_t(k) + 1;
        const int32_t w = std::max((column < regGrid_->columnCount() ? regGrid_->columnWidth(column) : 120) - 5, 60);
        if (controlGo_[k]->width() != w)
            controlGo_[k]->setFixedWidth(w);
    }
}

void TTrVz2StatePage::DrawRegliStateColumn(int32_t n, int32_t column)
{
    if (n < 0 || n >= TTrVz2SetupModel::MaxRegli || !m_.RegliObj[size_t(n)])
        return;
    if (TZRF8Element *e = m_.Prvek()) {
        e->GetFWParams(true);
        m_.VerzeSlave = e->FW2Ver / 16;
    }
    if (column >= regGrid_->columnCount())
        LayoutRegGrid(column + 1);
    const TTrVz2RegliColumn c = TrVz2RegliColumn(m_, n, column, regGrid_->columnCount(), doc_);
    const bool relayout = gridRows_ != c.RowCount;
    if (relayout) {
        regGrid_->setRowCount(c.RowCount);
        gridRows_ = c.RowCount;
    }
    for (size_t r = 0; r < c.Rows.size() && int32_t(r) < c.RowCount; ++r) {
        const TTrVz2StateRow &row = c.Rows[r];
        if (relayout || !regGrid_->item(int(r), 0))
            setCell(regGrid_, int32_t(r), 0, r == 0 ? QStringLiteral(" ") : LngText(doc_, row.CaptionPath));
        setCell(regGrid_, int32_t(r), column, row.Text, row.Mark);
    }
    if (c.Valid)
        follow_.LevelShown(m_.RegliObj[size_t(n)]->Index, m_.RegliObj[size_t(n)]->MemState[1]);
    if (column == 1 && !c.Reg0Out.isEmpty()) {
        DebugLightGridSet(11, c.Reg0OutCaption, c.Reg0Out);
        if (!c.PirToReg0.isEmpty())
            DebugLightGridSet(12, c.PirToReg0Caption, c.PirToReg0);
    }
}

void TTrVz2StatePage::DebugLightGridSet(int32_t row, const QString &name, const QString &value)
{
    if (row < 0 || row >= debugLightGrid_->rowCount())
        return;
    setCell(debugLightGrid_, row, 0, name);
    setCell(debugLightGrid_, row, 1, value);
}

void TTrVz2StatePage::ShowWarningBar()
{
    const TTrVz2Bar bar = TrVz2WarningBar(m_, follow_.OldState());
    const QString path = TrVz2WarningBarPath(bar);
    // Both texts are the program's, not the device's.
    bottomWarning_->setText(path.isEmpty() ? QString() : LngText(path));
    switch (bar) {
    case TTrVz2Bar::Different:
        paint(bottomPanel_, QColor(255, 120, 120));
        break;
    case TTrVz2Bar::Old:
        paint(bottomPanel_, QColor(255, 255, 140));
        break;
    default:
        bottomPanel_->setAutoFillBackground(false);
        bottomPanel_->setPalette(palette());
        break;
    }
}

void TTrVz2StatePage::UpdateButtons()
{
    const bool settled = follow_.AllSettled();
    const int32_t columns = regGrid_->columnCount();
    for (size_t k = 0; k < 4; ++k) {
        const uint16_t bits = uint16_t(0x404u << k);
        controlGo_[k]->setVisible(columns > int32_t(k) + 1 && (m_.StateObjEnabled & bits) == bits);
        controlGo_[k]->setEnabled(settled);
    }
    controlLabel_->setVisible(controlGo_[0]->isVisibleTo(this));
    readState_->setEnabled(settled);
    bool dbgRead = m_.Online();
    if (m_.DaliSensor) {
        // Shown with the window's developer panel.
        const QWidget *panel = window()->findChild<QWidget *>(QStringLiteral("DebugPravyPanel"));
        dbgRead = dbgRead && panel && panel->isVisibleTo(window());
    }
    dbgReadState_->setVisible(dbgRead);
}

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

void TTrVz2StatePage::Sent()
{
    debugCmd_->setText(follow_.LastCommandText());
    UpdateButtons();
}
