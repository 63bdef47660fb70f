/*
 * Shows a dimmer's setup in a dialog that keeps almost nothing itself: handlers pass what the user
 * does to TDimmSetup2Model or its Control and Dali parts, and updateWidgets puts the model's
 * values back into the controls. The page number steers the drawing: zero and above is a channel,
 * the negative DimmTab values are the page of all states and the DALI controller page. A typed
 * level is the exception to direct editing: it waits in its edit until a pause timer, Enter, loss
 * of focus or a button takes it over. One timer and one channel number serve the level edits of
 * all channels, so a pending text has to be taken or dropped before another one starts. A separate
 * poll timer ticks the model while the window is open.
 */
#include "devices/dimmers/ui/DimmSetup2Form.h"

#include "devconfig/DeviceWindows.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ValueFormat.h"
#include "base/ui/ControlHelpers.h"
#include "base/ui/WidgetFunctions.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/dali/DaliAC.h"
#include "devices/dimmers/DimmCoding.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/ui/DimmChannelPage.h"
#include "devices/dimmers/ui/DimmPageHelpers.h"
#include "devices/dali/ui/DaliACWidgets.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_DimmSetup2Form.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QTableWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

using namespace DimmPage;

namespace {

// WindowText gives an empty sheet, so the label falls back to its ordinary text colour; a value
// without a case of its own gets the link colour.
QString ColourSheet(TDimmStatusColour c)
{
    switch (c) {
    case TDimmStatusColour::Error:
        return QStringLiteral("color: #C00000;");
    case TDimmStatusColour::WindowText:
        return QString();
    default:
        return QStringLiteral("color: palette(link);");
    }
}

// The period comes from the model, so that its Tick, called from PollStates, runs at the rate the
// model itself names.
constexpr int32_t kTimerMs = TDimmSetup2Model::TimerMs;

} // namespace

// setupUi comes first because the later steps reach into ui_. Texts and list items are filled in
// before the signals are connected. Without an element doc_ stays null, and the texts are then
// looked up with a null document.
TDimmSetup2Form::TDimmSetup2Form(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, bool DefV3, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TDimmSetup2Form>()),
      model_(std::make_unique<TDimmSetup2Model>(Prvek, Online, StartObjIndex, DefV3)),
      doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // Each keystroke starts this timer again, so it fires 1500 ms after the last key and not after
    // the first.
    editNewLevelTimer_ = new QTimer(this);
    editNewLevelTimer_->setObjectName(QStringLiteral("EditNewLevelTimer"));
    editNewLevelTimer_->setSingleShot(true);
    editNewLevelTimer_->setInterval(1500);
    connect(editNewLevelTimer_, &QTimer::timeout, this, [this] { TakeTypedLevel(); });
    BuildStateGroups();
    SetTexts();
    ConnectControls();
    InitDialog();
    // The state timer runs from the start: it redraws the states and, online, follows them.
    StartStatePoll(kTimerMs);
}

// Defined here, where ui_DimmSetup2Form.h is included: the header only declares the Ui class, and
// unique_ptr needs the full type to delete it.
TDimmSetup2Form::~TDimmSetup2Form() = default;

QString TDimmSetup2Form::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// The groups start in the vertical layout of StatesHost, which matches statesInGrid_ being false
// at first. PlaceLevelStateGroups relies on that flag when it moves them between the two layouts.
void TDimmSetup2Form::BuildStateGroups()
{
    auto *host = new QVBoxLayout(ui_->StatesHost);
    host->setContentsMargins(0, 0, 0, 0);
    host->setSpacing(2);
    statesLayout_ = host;
    allStatesLayout_ = new QGridLayout(ui_->AllStatesHost);
    allStatesLayout_->setContentsMargins(0, 0, 0, 0);
    allStatesLayout_->setSpacing(2);
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c) {
        TStateGroup &g = st_[size_t(c)];
        // The first channel's controls carry no number.
        g.Build(ui_->StatesHost, c,
                {c == 0 ? QString() : QString::number(c + 1), QStringLiteral("ActLevelLabelLabel"),
                 QStringLiteral("PosLabel"), QStringLiteral("StatusTitleLabel"), QStringLiteral("StatusLabel"),
                 QStringLiteral("GoLevelButton"), 160, 0});
        // A QLabel has no double click signal, so eventFilter watches these four labels and turns
        // a double click on one into a level command.
        for (QLabel *l : {g.LevelCaption, g.ZeroLabel, g.ActLevelLabel, g.FullLabel})
            l->installEventFilter(this);
        g.Group->installEventFilter(this);
        // The bar and the edit are watched for Enter, which eventFilter must catch before the
        // dialog treats it as its default button.
        g.ActLevelBar->installEventFilter(this);
        g.NewLevelEdit->installEventFilter(this);
        host->addWidget(g.Group);
    }
}

// Runs once from the constructor. Whatever can change later, such as visibility, the selected
// items and the channel captions, is set again by ShowWidgets and the methods it calls.
void TDimmSetup2Form::SetTexts()
{
    TZRF8Element *e = model_->Prvek();
    if (e)
        setWindowTitle(SetupWindowTitle(*e));
    ui_->AdvanceBitBtn->setText(L("Buttons/Advance"));
    ui_->DALICfgBtn->setText(L("Dimm/Config/D2SearchBtn"));
    ui_->DALICfgBtn->setToolTip(L("Dimm/Config/D2SearchBtnHint"));
    ui_->DALICfgOldBtn->setText(L("Dimm/Config/D2SearchOldBtn"));
    ui_->ElementBox->setTitle(L("Config/Element"));
    ui_->ElementLabel->setText(L("Config/Label"));
    ui_->DeviceMapCombo->setToolTip(L("Dimm/Config/OutputCountHint"));
    // A channel map the list does not name (the controller's count of active DALI channels or its
    // map index agrees with no item) is shown as unknown until the installer picks one.
    ui_->DeviceMapCombo->setPlaceholderText(QStringLiteral("?"));
    ui_->DaliAcStateGroup->setTitle(L("Dimm/Config/LampErrGroup"));
    ui_->DaliAcStateLabel->setText(QStringLiteral("*) ") + L("Dimm/Config/LampErrText"));
    ui_->DaliAcStateLabel->setWordWrap(true);
    ui_->DimmGroupBox->setTitle(L("Dimm/Config/DiagTitle"));
    ui_->DimmReloadButton->setText(L("Buttons/Read"));
    ui_->ReadAllStateButton->setText(L("Buttons/Read"));
    ui_->ReadAllStateButton->setToolTip(L("Buttons/Read"));
    // A device without the power-on test leaves the label and list empty here, and ShowWidgets
    // keeps both hidden.
    if (model_->POnTestAvailable()) {
        ui_->POnTestLabel->setText(LngText(doc_, model_->POnTestLabel()));
        for (const auto &[path, value] : model_->POnTestItems())
            ui_->POnTestCombo->addItem(LngText(doc_, path), value);
    }
    for (TStateGroup &g : st_)
        g.SetTexts(doc_);
    // The gear panel's cells are copies of its first cell (gear A0): a frame holding a button.
    auto *cellTemplate = new QFrame(ui_->CGErrPanel);
    cellTemplate->resize(50, 22);
    // ShowDaliPage hands the same number 100 to GrDaliAcStateUpdate together with this panel, so
    // the two must be changed together.
    SetControlTag(cellTemplate, 100);
    auto *cellButton = new QToolButton(cellTemplate);
    cellButton->resize(50, 22);
    cellButton->setAutoRaise(true);
    SetControlTag(cellButton, 101);
    // The five columns are the address, raw value, name, value and description that ShowDiag
    // fills. It adds rows when it has more than these 17.
    ui_->DimmStringGrid->setRowCount(17);
    ui_->DimmStringGrid->setColumnCount(5);
    ui_->BaseGroups->Bind(&model_->Base, doc_, false);
    ui_->DebugLabel->setVisible(false);
    ui_->DALICfgOldBtn->setVisible(false);
    // The button row is watched for the double click that switches the debug display.
    ui_->BtnsPanel->installEventFilter(this);
}

// Where Qt offers them, the signals textEdited, activated and clicked are used, because setting a
// text, an index or a tick in code does not send them. The bars' valueChanged has no such
// counterpart, and its handler tests StateInit itself.
void TDimmSetup2Form::ConnectControls()
{
    // The page gets StateInit as a callback, so that it can tell the window's own filling from an
    // edit by the user.
    ui_->ChannelGroup->Bind(*model_, doc_, [this] { return StateInit(); });
    connect(ui_->ChannelGroup, &TDimmChannelPage::edited, this, [this] { Changed(); });
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            Edited([this](const QString &s) { model_->SetDeviceName(s); }));
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, Edited([this] { model_->BaseChanged(); }));
    // The page is read from the tab's data and not from its position, because the list of tabs
    // depends on the model. A level still being typed is dropped here, not taken over: once the
    // timer is stopped the text no longer counts as pending.
    connect(ui_->KanalTabControl, &QTabBar::currentChanged, this, Edited([this](int i) {
                editNewLevelTimer_->stop();
                model_->SelectTab(ui_->KanalTabControl->tabData(i).toInt());
            }));
    connect(ui_->POnTestCombo, &QComboBox::activated, this,
            Edited([this](int i) { model_->SetPOnTest(ui_->POnTestCombo->itemData(i).toInt()); }));
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, Edited([this](bool) {
                Unfold();
                model_->Advance();
            }));
    // ShowWidgets stores the map value as int32_t in the item; toUInt turns it back into the
    // unsigned value the model takes.
    connect(ui_->DeviceMapCombo, &QComboBox::activated, this,
            Edited([this](int i) { model_->Dali().ChooseDeviceMap(ui_->DeviceMapCombo->itemData(i).toUInt()); }));
    connect(ui_->DALICfgBtn, &QPushButton::clicked, this, [this] { DALICfgBtnClick(false); });
    connect(ui_->DALICfgOldBtn, &QPushButton::clicked, this, [this] { DALICfgBtnClick(true); });
    // Holding Ctrl during the click passes true to Rescan.
    connect(ui_->DaliAcStateRescanBtn, &QPushButton::clicked, this,
            Acted([this] { model_->Dali().Rescan(QApplication::keyboardModifiers() & Qt::ControlModifier); }));
    connect(ui_->ReadAllStateButton, &QPushButton::clicked, this, Acted([this] { model_->Control().ReadAllStates(); }));
    // A chosen row's description is the grid's hint.
    connect(ui_->DimmStringGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Column 4 holds the description. With no current row, or a cell not yet filled, item
        // returns null and the old hint is cleared.
        const QTableWidgetItem *desc = ui_->DimmStringGrid->item(row, 4);
        ui_->DimmStringGrid->setToolTip(desc ? desc->text() : QString());
    });
    connect(ui_->DimmReloadButton, &QPushButton::clicked, this, Acted([this] { model_->Control().DimmReload(); }));
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c)
        ConnectStateGroup(c);
    // Stopping the timer keeps a late timeout from working on a window that has already finished.
    connect(this, &QDialog::finished, this, [this] { editNewLevelTimer_->stop(); });
}

// The level edits and buttons of channel c's state group.
void TDimmSetup2Form::ConnectStateGroup(int32_t c)
{
    TStateGroup &g = st_[size_t(c)];
    // Drawing a state also moves the bar, so StateInit keeps the window's own changes out of the
    // model. A move by the user overrides a text still pending in the edit: the timer is stopped
    // and the edit follows the bar.
    connect(g.ActLevelBar, &QSlider::valueChanged, this, [this, c](int v) {
        if (StateInit())
            return;
        editNewLevelTimer_->stop();
        model_->Control().SetNewLevel(c, v);
        SetTextKept(st_[size_t(c)].NewLevelEdit, TDimmSetup2Control::LevelEditText(v));
    });
    connect(g.NewLevelEdit, &QLineEdit::textEdited, this, [this, c] {
        // There is one timer and one editChannel_ for all channels. If channel 0 has a text
        // pending when typing starts in channel 1, channel 0's level is taken first, or its text
        // would be read as belonging to channel 1.
        if (editNewLevelTimer_->isActive() && editChannel_ != c)
            EditNewLevelTimerTimer();
        editChannel_ = c;
        editNewLevelTimer_->start();
    });
    // editingFinished also comes when the focus leaves an edit in which nothing was typed; the
    // idle timer shows that there is nothing to take.
    connect(g.NewLevelEdit, &QLineEdit::editingFinished, this, [this] {
        if (editNewLevelTimer_->isActive())
            EditNewLevelTimerTimer();
    });
    // The typed text is taken first, so the step starts from the level the user sees. At 0 the
    // step gives max(-1, 0) = 0, so the level stays in range.
    connect(g.SpinDown, &QToolButton::clicked, this, [this, c] {
        EditNewLevelTimerTimer();
        model_->Control().SetNewLevel(c, std::max(model_->Control().State(c).NewLevel - 1, 0));
        Changed();
    });
    // The upper end is 200: from 200 the step gives min(201, 200) = 200.
    connect(g.SpinUp, &QToolButton::clicked, this, [this, c] {
        EditNewLevelTimerTimer();
        model_->Control().SetNewLevel(c, std::min(model_->Control().State(c).NewLevel + 1, 200));
        Changed();
    });
    // Go can be clicked inside the typing pause. Without taking the text first, the level from
    // before the typing would be sent.
    connect(g.GoButton, &QToolButton::clicked, this, [this, c] {
        EditNewLevelTimerTimer();
        SendLevel(c, model_->Control().State(c).NewLevel);
    });
    connect(g.ReadStateButton, &QToolButton::clicked, this, Acted([this, c] { model_->Control().ReadState(c); }));
}

// With no text pending this does nothing, so callers use it without asking first. The timer must
// be stopped before the text is taken, because the redraw that follows keeps a typed text for as
// long as the timer is active.
void TDimmSetup2Form::EditNewLevelTimerTimer()
{
    if (!editNewLevelTimer_->isActive())
        return;
    editNewLevelTimer_->stop();
    TakeTypedLevel();
}

// The pause's end lands here directly: a single-shot timer is no longer active when it fires.
void TDimmSetup2Form::TakeTypedLevel()
{
    // editChannel_ is -1 until the first key is typed in a level edit.
    const int32_t c = editChannel_;
    if (c < 0 || c >= TDimmSetup2Model::Channels)
        return;
    QString note;
    // When TypedLevel accepts the text, the level is read back from State and goes through
    // SetNewLevel, the same way as a level set with the bar.
    if (model_->Control().TypedLevel(c, st_[size_t(c)].NewLevelEdit->text(), &note))
        model_->Control().SetNewLevel(c, model_->Control().State(c).NewLevel);
    // A percentage beyond 0-100 is told on the hint line, until the next typed level.
    SetNote(note);
    // Either way the edit shows the level the track bar now holds.
    st_[size_t(c)].NewLevelEdit->setText(TDimmSetup2Control::LevelEditText(model_->Control().State(c).NewLevel));
    Changed();
}

// The level is a parameter of its own because a double click on a label sends that label's level
// and not the one set on the bar. The window is redrawn only when the model reports true.
void TDimmSetup2Form::SendLevel(int32_t c, int32_t level)
{
    if (model_->Control().SendLevel(c, level))
        Changed();
}

// Returning true ends the event here; whatever is not matched goes on to the base dialog.
bool TDimmSetup2Form::eventFilter(QObject *watched, QEvent *event)
{
    // In debug mode a double click on the button row shows the raw bytes.
    if (watched == ui_->BtnsPanel && event->type() == QEvent::MouseButtonDblClick && IsDbgModeEnabled()) {
        // With the flag set, ShowWidgets shows DebugLabel, filling it on channel pages, and
        // ShowStates puts the raw state into the group captions.
        debugVisible_ = !debugVisible_;
        Changed();
        return true;
    }
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c) {
        const TStateGroup &g = st_[size_t(c)];
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (watched == g.Group) {
                // A double click on a state group reads every state.
                if (model_->Online())
                    ui_->ReadAllStateButton->click();
                // Offline the double click is consumed as well, just without a read.
                return true;
            }
            for (QLabel *l : {g.LevelCaption, g.ZeroLabel, g.ActLevelLabel, g.FullLabel})
                if (watched == l) {
                    // The label's tag property tells LabelLevel which of the four was hit, and the
                    // model turns that into the level to send.
                    SendLevel(c, model_->Control().LabelLevel(c, l->property("tag").toInt()));
                    return true;
                }
        }
        if (event->type() == QEvent::KeyPress && (watched == g.ActLevelBar || watched == g.NewLevelEdit)) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EditNewLevelTimerTimer();
                // click() does nothing on a disabled button but would still work on a hidden one,
                // so visibility has to be tested here.
                if (g.GoButton->isVisible() && g.GoButton->isEnabled())
                    g.GoButton->click();
                return true; // Enter here never presses OK
            }
        }
    }
    return TDeviceDialog::eventFilter(watched, event);
}

// The main button passes false and follows DaliCfgOpensNewer: if that is true, old becomes false
// and the newer window opens, otherwise the older one. Nothing happens when the chosen window has
// no registered opener or there is no element. The steps after the opener count on it returning
// once that window is closed.
void TDimmSetup2Form::DALICfgBtnClick(bool older)
{
    const bool old = older || !model_->Dali().DaliCfgOpensNewer();
    if (!(old ? HasDaliCfgOldOpener() : HasDaliCfgOpener()) || !model_->Prvek())
        return;
    if (old)
        OpenDaliCfgOld(model_->Prvek(), model_->Online(), this);
    else
        OpenDaliCfg(model_->Prvek(), model_->Online(), this);
    // What that window did is its own: Cancel here no longer undoes it.
    model_->Dali().KeepDaliChanges();
    // The controller's memory is analysed again before Changed redraws the gear panel from this
    // object.
    if (TDALIAC *ac = model_->Dali().DaliAC(); ac && model_->Dali().HasDaliACObj())
        ac->AnalyseMem6();
    model_->Control().ReadAllStates();
    Changed();
}

// Tab values from 0 are channels and are shown counted from 1, so 0 reads as channel 1. Of the
// negative values AllStates has its own text, and what remains is the DALI controller page.
void TDimmSetup2Form::ShowTabs()
{
    ui_->KanalTabControl->setUsesScrollButtons(false);
    ShowChannelTabs(ui_->KanalTabControl, model_->Tabs(), shownTabs_, model_->SelectedTab(), [this](int32_t v) {
        if (v >= 0)
            return L("Config/Channel") + QLatin1Char(' ') + QString::number(v + 1);
        return v == DimmTab::AllStates ? L("Dimm/Config/AllState") : L("Dimm/Config/DaliACState");
    });
}

// On the page of all states the model decides which groups appear. Elsewhere a group shows only
// when the page equals its channel, so the negative DALI controller page shows none.
void TDimmSetup2Form::ShowStates(int32_t page)
{
    const TDimmSetup2Model &m = *model_;
    const bool grid = page == DimmTab::AllStates;
    // Each group is shown or hidden before it moves, so that no layout measures all four at once.
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c)
        st_[size_t(c)].Group->setVisible(grid ? m.Control().View(c).GroupVisible : page == c);
    PlaceLevelStateGroups(st_, grid, statesInGrid_, allStatesLayout_, statesLayout_);
    ui_->AllStatesHost->setVisible(grid);
    ui_->StatesHost->setVisible(!grid);
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c) {
        TStateGroup &g = st_[size_t(c)];
        const TDimmSetup2Control::TStateView &v = m.Control().View(c);
        // isHidden tells only whether the group itself was hidden. isVisible would also be false
        // while the window is not on screen yet, and the groups would then miss their first
        // filling.
        if (g.Group->isHidden())
            continue;
        TLevelStateGroup::TShown shown;
        shown.Caption =
            grid ? ChannelStateCaption(L("Config/Channel"), c + 1, m.JmenoKanalu[size_t(c)], L("Config/StateControl"))
                 : L("Config/StateControl");
        // The debug caption replaces the normal one and counts from 0, so the first channel reads
        // "0 DBG-STATE: ".
        if (debugVisible_)
            shown.Caption = QString::number(c) + QStringLiteral(" DBG-STATE: ") + v.DebugState;
        shown.Level = v.Level;
        shown.StatusVisible = v.StatusVisible;
        shown.StatusCaptionVisible = v.StatusVisible && v.StatusTitle;
        shown.Status = v.Status;
        shown.StatusSheet = ColourSheet(v.Colour);
        shown.NewLevel = m.Control().State(c).NewLevel;
        shown.NewLevelText = TDimmSetup2Control::LevelEditText(shown.NewLevel);
        // The device's level as a mark on the bar's hint.
        shown.LevelHint = LevelToStr(v.SelEnd);
        // A redraw during the typing pause must not overwrite a half-typed level. The other
        // channels' edits are still refreshed.
        shown.KeepTyped = editNewLevelTimer_->isActive() && editChannel_ == c;
        shown.ControlsEnabled = v.ControlsEnabled;
        g.Show(shown);
    }
}

// Takes the words from the element's configuration memory on each redraw, while the grid's layout
// and the list of bits are set up only the first time.
void TDimmSetup2Form::ShowDiag()
{
    const TDimmSetup2Model &m = *model_;
    TZRF8Element *e = m.Prvek();
    if (!e)
        return;
    // The PWM dimmers of family 0x2D report four big-endian words, the power stages sixteen.
    const bool four = m.Family() == 0x2D;
    QTableWidget *grid = ui_->DimmStringGrid;
    // The tag 100 marks the grid as set up. The widths wait for the first drawing because the
    // value column depends on the family: 200 for four words, otherwise 120.
    if (ControlTag(grid) != 100) {
        const int widths[5] = {50, 50, 120, four ? 200 : 120, 300};
        for (int col = 0; col < 5; ++col)
            grid->setColumnWidth(col, widths[col]);
        grid->verticalHeader()->setDefaultSectionSize(20);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->hide();
        SetControlTag(grid, 100);
    }
    ui_->DimmCheckListBox->setVisible(!four);
    const TZRF8Mem &cm = e->MemConfig;
    // QByteArray takes a negative length to mean a zero-terminated string and would search for its
    // end, so a negative Usable is raised to 0.
    const QByteArray mem(reinterpret_cast<const char *>(cm.Mem.data()), qsizetype(std::max(cm.Usable(), 0)));
    const TDiagGridData d =
        four ? DimmDiagRows4(mem, cm.State == MemState::Read) : DimmDiagRows16(mem, cm.State == MemState::Read);
    // The grid only grows; it is never cut back to a shorter list.
    if (grid->rowCount() < int(d.rows.size()))
        grid->setRowCount(int(d.rows.size()));
    auto cell = [grid](int row, int col, const QString &text) {
        QTableWidgetItem *item = grid->item(row, col);
        if (!item) {
            grid->setItem(row, col, new QTableWidgetItem(text));
        } else if (item->text() != text) {
            // Existing items are kept and written only when their text differs, so a redraw leaves
            // an unchanged grid alone.
            item->setText(text);
        }
    };
    for (size_t r = 0; r < d.rows.size(); ++r) {
        const TDiagGridRow &row = d.rows[r];
        const QString texts[5] = {row.addr, row.raw, row.name, row.value, row.desc};
        for (int col = 0; col < 5; ++col)
            cell(int(r), col, texts[col]);
    }
    QListWidget *bits = ui_->DimmCheckListBox;
    if (bits->count() == 0)
        for (int b = 0; b < 16; ++b) {
            auto *item = new QListWidgetItem(LngText(doc_, QStringLiteral("Dimm/Diag/Bit%1").arg(b)), bits);
            // Enabled without the user-checkable flag: the ticks show the device's bits and cannot
            // be clicked.
            item->setFlags(Qt::ItemIsEnabled);
        }
    // Bit b of the status word ticks row b: 0x0005 ticks rows 0 and 2. Without status bits all
    // sixteen are cleared.
    for (int b = 0; b < 16; ++b)
        bits->item(b)->setCheckState(d.hasStatusBits && (d.statusBits >> b & 1) ? Qt::Checked : Qt::Unchecked);
}

// The gear panel is refreshed only when there is a controller object to read from. While RescanTag
// is above zero the start hint is taken off the button.
void TDimmSetup2Form::ShowDaliPage()
{
    const TDimmSetup2Dali &m = model_->Dali();
    if (TDALIAC *ac = m.DaliAC(); ac && m.HasDaliACObj())
        GrDaliAcStateUpdate(*ac, ui_->CGErrPanel, 100, m.RescanTag > 0);
    ui_->DaliAcStateRescanBtn->setVisible(m.RescanVisible());
    ui_->DaliAcStateRescanBtn->setText(m.RescanText());
    ui_->DaliAcStateRescanBtn->setToolTip(m.RescanTag > 0 ? QString() : L("Dimm/Config/LampErrStartHint"));
}

void TDimmSetup2Form::updateWidgets()
{
    // A page change shows the new page's parts before it hides the old one's: the window's layout
    // is measured once, for the page shown, and not for both pages at once (which grew the window
    // by the height of the page left).
    layout()->setEnabled(false);
    ShowWidgets();
    layout()->setEnabled(true);
    // Enabling the layout again does not measure anything; activate does it at once instead of
    // waiting for a later event.
    layout()->activate();
}

// Draws the window from the model. The page comes from the model and not from the tab bar, and it
// decides which of the parts below are visible.
void TDimmSetup2Form::ShowWidgets()
{
    TDimmSetup2Model &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    ui_->POnTestLabel->setVisible(m.POnTestAvailable());
    ui_->POnTestCombo->setVisible(m.POnTestAvailable());
    if (m.POnTestAvailable())
        SelectData(ui_->POnTestCombo, m.POnTest());
    ui_->BaseGroups->Show();
    ui_->AdvanceBitBtn->setVisible(m.AdvanceVisible());
    ShowTabs();

    const TDimmSetup2Dali &dali = m.Dali();
    const bool mapVisible = dali.DeviceMapVisible();
    ui_->DeviceMapCombo->setVisible(mapVisible);
    // An open list is not refilled, or the items would change under the user's pointer. An index
    // of -1 selects nothing and leaves the placeholder showing.
    if (mapVisible && !ui_->DeviceMapCombo->view()->isVisible()) {
        std::vector<std::pair<QString, int32_t>> items;
        for (const TDimmSetup2Dali::TMapItem &i : dali.DeviceMapItems())
            items.push_back({i.Text, int32_t(i.Value)});
        SetItems(ui_->DeviceMapCombo, items);
        if (ui_->DeviceMapCombo->currentIndex() != dali.DeviceMapIndex())
            ui_->DeviceMapCombo->setCurrentIndex(dali.DeviceMapIndex());
    }

    const int32_t page = m.Page();
    const bool channelPage = page >= 0;
    ui_->ChannelGroup->setVisible(channelPage);
    if (channelPage) {
        ui_->ChannelGroup->Show(page);
        if (debugVisible_)
            SetLabelKept(ui_->DebugLabel, m.DebugText(page, m.Control().Ticks()));
    }
    ui_->DaliAcStateGroup->setVisible(page == DimmTab::DaliController);
    if (page == DimmTab::DaliController)
        ShowDaliPage();
    // The diagnostics: over the channel page after Advance, under the states on the all-states page.
    const bool diag = m.DiagAvailable() && ((channelPage && m.DiagOpen()) || page == DimmTab::AllStates);
    ui_->DimmGroupBox->setVisible(diag);
    if (diag)
        ShowDiag();
    // The diagnostics take the place of the channel page. The page has already been filled above,
    // so it is up to date when the diagnostics close.
    if (channelPage && diag)
        ui_->ChannelGroup->setVisible(false);
    ShowStates(page);
    ui_->ReadAllStateButton->setVisible(m.Online() && (page == DimmTab::AllStates || page == DimmTab::DaliController));
    // The opener test repeats the choice made in DALICfgBtnClick, so the button appears only when
    // a click has a window to open. If one changes, the other must follow.
    const bool daliBtn = dali.DaliCfgBtnVisible() &&
                         (dali.DaliCfgOpensNewer() ? HasDaliCfgOpener() : HasDaliCfgOldOpener()) && !channelPage;
    ui_->DALICfgBtn->setVisible(daliBtn);
    ui_->DALICfgBtn->setEnabled(dali.DaliCfgBtnEnabled());
    ui_->DALICfgOldBtn->setVisible(dali.DaliCfgOldBtnVisible() && HasDaliCfgOldOpener() && !channelPage);
    ui_->DebugLabel->setVisible(debugVisible_);
}

// Takes over a level whose typing pause has not run out, so that the model does not lag behind the
// edit.
QString TDimmSetup2Form::CheckInput()
{
    EditNewLevelTimerTimer();
    return QString();
}

// The text returned by Apply is passed on as it is; the progress callback is not used.
QString TDimmSetup2Form::WriteSettings(const TWriteProgress &) { return model_->Apply(); }

bool TDimmSetup2Form::PollStates()
{
    model_->Tick();
    return false; // followed for as long as the window shows
}

// Accept, reject and closing the window all end in done, so this one place covers each way out.
// The model is told to cancel before the base class ends the dialog, for any result other than
// Accepted.
void TDimmSetup2Form::done(int r)
{
    if (r != QDialog::Accepted)
        model_->Cancel();
    TDeviceDialog::done(r);
}

// The V3 flag is true only for an element that is a TZRF8ElementDimm1 and says so itself; for
// another type the cast gives null and the flag is false. The result is 1 for OK and 2 for any
// other end.
int32_t TDimmSetup2Form::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    auto *dimm = dynamic_cast<TZRF8ElementDimm1 *>(&Prvek);
    TDimmSetup2Form form(&Prvek, Online, StartObjIndex, dimm && dimm->isDimmDefineV3(), parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
