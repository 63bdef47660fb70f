/*
 * Edits a valve drive's settings by channel page and lets the user read and command its level
 * while the window is open. The model holds the values, the current page and the level to send;
 * updateWidgets shows the page, and the handlers call the model's setters. Two timers work beside
 * this: a single-shot one delays a typed level until the typing pauses, and a repeating one ticks
 * the model and refreshes the state. Whatever depends on the level to send first takes over a
 * level still being typed, through EditNewLevelTimerTimer. Settings are applied by WriteSettings,
 * whereas a level is sent from its own button.
 */
#include "devices/heating/ui/ValveSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devconfig/ui/LevelStateGroup.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/dimmers/ui/DimmDiagWidgets.h"
#include "model/Element.h"
#include "ui_ValveSetupForm.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// Rewriting equal text would throw the cursor to the end while the user is typing, since
// updateWidgets also writes to the edit being typed in.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// The state refresh runs several times a second, so unchanged text is left alone.
void SetLabelKept(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// A limit slider's allowed range (Qt's sliders draw no selection): beside it and as its hint.
void ShowRange(QSlider *bar, QLabel *label, std::pair<int32_t, int32_t> range)
{
    // The label shows the range in brackets, the hint shows it without them.
    const QString text = LevelToStr(range.first) + QStringLiteral(" \u2013 ") + LevelToStr(range.second);
    SetLabelKept(label, QLatin1Char('(') + text + QLatin1Char(')'));
    if (bar->toolTip() != text)
        bar->setToolTip(text);
}

} // namespace

// The typing timer has to exist before ConnectControls, whose handlers start, stop and query it.
// The state timer is created and started last, so its first tick finds a window that is already
// filled.
TValveSetupForm::TValveSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TValveSetupForm>()),
      model_(std::make_unique<TValveSetupModel>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    editNewLevelTimer_ = new QTimer(this);
    editNewLevelTimer_->setObjectName(QStringLiteral("EditNewLevelTimer"));
    editNewLevelTimer_->setSingleShot(true);
    // The wait is 1.5 seconds and starts again at every key, so it is measured from the last one.
    editNewLevelTimer_->setInterval(1500);
    connect(editNewLevelTimer_, &QTimer::timeout, this, [this] { TakeTypedLevel(); });
    SetTexts();
    ConnectControls();
    // These three are watched for the double click that reads the state and for Enter in the level
    // controls; see eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(ui_->StateGroup), static_cast<QWidget *>(ui_->NewLevelBar),
                       static_cast<QWidget *>(ui_->NewLevelEdit)})
        w->installEventFilter(this);
    InitDialog();
    stateTimer_ = new QTimer(this);
    stateTimer_->setObjectName(QStringLiteral("StateGrafikaTimer"));
    // Five refreshes a second, each of which also calls the model's Tick().
    stateTimer_->setInterval(200);
    connect(stateTimer_, &QTimer::timeout, this, &TValveSetupForm::StateGrafikaTimerTimer);
    stateTimer_->start();
}

TValveSetupForm::~TValveSetupForm() = default;

// The page number doubles as the channel number. A negative page names no single channel, so
// callers test for it before using the result as one.
int32_t TValveSetupForm::Channel() const { return model_->Page(); }

void TValveSetupForm::SetTexts()
{
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    const TValveSetupModel &m = *model_;
    if (TZRF8Element *e = m.Prvek())
        setWindowTitle(SetupWindowTitle(*e));
    ui_->ElementLabel->setText(l("Config/Element"));
    ui_->ChannelNameLabel->setText(l("Valve/Config/ChannelName"));
    ui_->AdvanceBitBtn->setText(l("Buttons/Advance"));
    ui_->ReadAllStateButton->setText(l("Buttons/Read"));
    ui_->ReadAllStateButton->setToolTip(l("Buttons/Read"));
    ui_->DimmGroupBox->setTitle(l("Dimm/Config/DiagTitle"));
    ui_->DimmReloadButton->setText(l("Buttons/Read"));
    ui_->DimmStringGrid->setRowCount(TDimmDiagGrid::Rows);
    ui_->DimmStringGrid->setColumnCount(TDimmDiagGrid::Columns);
    ui_->MinLevelLabel->setText(l("Valve/Config/MinLevel"));
    ui_->MinLevelUsedZeroCheckBox->setText(l("Valve/Config/MinLevelUsedZero"));
    ui_->MinLevelUsedZeroCheckBox->setToolTip(l("Valve/Config/MinLevelUsedZeroHint"));
    ui_->MinLevelZeroENCheckBox->setText(l("Valve/Config/MinLevelZeroEnabled"));
    ui_->MinLevelZeroENCheckBox->setToolTip(l("Valve/Config/MinLevelZeroEnabledHint"));
    ui_->MaxLevelLabel->setText(l("Valve/Config/MaxLevel"));
    ui_->MaxLevelUsedFullCheckBox->setText(l("Valve/Config/MaxLevelUsedFull"));
    ui_->MaxLevelUsedFullCheckBox->setToolTip(l("Valve/Config/MaxLevelUsedFullHint"));
    ui_->MaxLevel100ENCheckBox->setText(l("Valve/Config/MaxLevel100Enabled"));
    ui_->MaxLevel100ENCheckBox->setToolTip(l("Valve/Config/MaxLevel100EnabledHint"));
    ui_->PwrOnBox->setText(l("Valve/Config/PwrOnBox"));
    ui_->Mode26RadioGroup->setTitle(l("Valve/Config/OutputMode"));
    ui_->Mode26FullRadio->setText(l("Valve/Config/OutputModeFull"));
    ui_->Mode26LowRadio->setText(l("Valve/Config/OutputModeLow"));
    ui_->PWMPeriodGroupBox->setTitle(l("Valve/Config/PWMPer"));
    ui_->OWDTCheckBox->setText(l("Valve/Config/OWDT"));
    ui_->OWDTCheckBox->setToolTip(l("Valve/Config/OWDTHint"));
    ui_->OWDTUserRadio->setText(l("Valve/Config/OWDTUser"));
    ui_->OWDTOffRadio->setText(l("Valve/Config/OWDTOff"));
    ui_->OWDTOnRadio->setText(l("Valve/Config/OWDTOn"));
    ui_->ActLevelCaption->setText(l("Valve/State/ActualLevel"));
    ui_->NewLevelCaption->setText(l("Valve/State/NewLevel"));
    ui_->StatusCaption->setText(l("Valve/State/Status"));
    ui_->PwmLed->setToolTip(l("Valve/State/PWMLed"));
    ui_->GoUpButton->setText(l("Buttons/Apply"));
    ui_->ReadStateButton->setText(l("Buttons/Read"));
    // The groups get a pointer to the model's own Base and work on it directly, which is why their
    // edited signal is later connected to an empty handler.
    ui_->BaseGroups->Bind(&model_->Base, doc_, true);
    // The slider is set while nothing is connected yet, so its valueChanged is not taken for a
    // level chosen by the user.
    ui_->NewLevelBar->setValue(m.NewLevel());
    ui_->NewLevelEdit->setText(TDimmSetupModel::LevelEditText(m.NewLevel()));
}

void TValveSetupForm::ConnectControls()
{
    connect(ui_->KanalTabControl, &QTabBar::currentChanged, this, Edited([this](int i) {
                // A level still being typed belongs to channel 0, whichever page comes next.
                EditNewLevelTimerTimer();
                // The page comes from the tab's data, not its position, because the page of all
                // channels has a negative number and no tab index could express it.
                model_->SelectTab(ui_->KanalTabControl->tabData(i).toInt());
            }));
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, Acted([this] {
                Unfold();
                model_->Advance();
            }));
    connect(ui_->ReadAllStateButton, &QPushButton::clicked, this, Acted([this] { model_->ReadAll(); }));
    connect(ui_->DimmReloadButton, &QPushButton::clicked, this, Acted([this] { model_->DimmReload(); }));
    // A chosen row's description is the grid's hint.
    connect(ui_->DimmStringGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // With no current row, or with the grid not yet filled, there is no item and the hint is
        // cleared.
        const QTableWidgetItem *desc = ui_->DimmStringGrid->item(row, 4);
        ui_->DimmStringGrid->setToolTip(desc ? desc->text() : QString());
    });
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this](const QString &s) {
        model_->SetDeviceName(s);
        Changed();
    });
    ConnectChannelPage();
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, Edited([] {}));
    ConnectLevelControls();
    // finished is emitted for OK and Cancel alike. Stopping both timers keeps a late tick from
    // working on a closed window, and a typed level still waiting is dropped. The state timer does
    // not exist yet at this point; the lambda reads the member when it runs.
    connect(this, &QDialog::finished, this, [this] {
        editNewLevelTimer_->stop();
        stateTimer_->stop();
    });
}

// The setters for a channel take its number first, and the ChannelEdited wrapper supplies it, so
// one set of controls serves whichever channel's page is shown.
void TValveSetupForm::ConnectChannelPage()
{
    connect(ui_->ChannelNameEdit, &QLineEdit::textEdited, this,
            ChannelEdited([this](int32_t c, const QString &s) { model_->SetChannelName(c, s); }));
    // The three sliders differ only in the setter they call, so a table of member pointers stands
    // in for three equal handlers.
    const struct {
        QSlider *bar;
        void (TValveSetupModel::*set)(int32_t, int32_t);
    } bars[] = {{ui_->MinLevelBar, &TValveSetupModel::SetMinLevel},
                {ui_->MaxLevelBar, &TValveSetupModel::SetMaxLevel},
                {ui_->ActiveLevelBar, &TValveSetupModel::SetActiveLevel}};
    // The setter is copied into the lambda, because the table is local and is gone by the time a
    // slider moves.
    for (const auto &b : bars)
        connect(b.bar, &QSlider::valueChanged, this,
                ChannelEdited([this, set = b.set](int32_t c, int v) { (*model_.*set)(c, v); }));
    // The two boxes form one setting: a click on either passes the state of both, and the clicked
    // box's own flag is ignored.
    auto minBoxes = ChannelEdited([this](int32_t c, bool) {
        model_->SetMinBoxes(c, ui_->MinLevelUsedZeroCheckBox->isChecked(), ui_->MinLevelZeroENCheckBox->isChecked());
    });
    connect(ui_->MinLevelUsedZeroCheckBox, &QCheckBox::clicked, this, minBoxes);
    connect(ui_->MinLevelZeroENCheckBox, &QCheckBox::clicked, this, minBoxes);
    // The upper limit's boxes work the same way, as a pair.
    auto maxBoxes = ChannelEdited([this](int32_t c, bool) {
        model_->SetMaxBoxes(c, ui_->MaxLevelUsedFullCheckBox->isChecked(), ui_->MaxLevel100ENCheckBox->isChecked());
    });
    connect(ui_->MaxLevelUsedFullCheckBox, &QCheckBox::clicked, this, maxBoxes);
    connect(ui_->MaxLevel100ENCheckBox, &QCheckBox::clicked, this, maxBoxes);
    connect(ui_->PWMPeriodCombo, &QComboBox::activated, this, ChannelEdited([this](int32_t c, int i) {
                // The item's data is the period code. A row number would not do, as the list is
                // built from the codes the model gives for the channel.
                model_->SetPeriodCode(c, ui_->PWMPeriodCombo->itemData(i).toInt());
            }));
    // clicked comes only from the radio the user pressed, so each one passes its own fixed value
    // and no second call follows from the one switched off.
    for (const bool low : {true, false})
        connect(low ? ui_->Mode26LowRadio : ui_->Mode26FullRadio, &QRadioButton::clicked, this,
                ChannelEdited([this, low](int32_t c, bool) { model_->SetOutputModeLow(c, low); }));
    connect(ui_->PwrOnBox, &QCheckBox::clicked, this,
            ChannelEdited([this](int32_t c, bool on) { model_->SetPwrOn(c, on); }));
    auto watchdog = ChannelEdited([this](int32_t c, bool) {
        // The modes match those ShowChannelPage reads: 1 for the user's level, 2 for off, 3 for
        // on. With no radio checked the result is 2. The mode is passed even when the box is
        // unticked, and the first argument after the channel tells the model about the box.
        const int32_t mode = ui_->OWDTUserRadio->isChecked() ? 1 : ui_->OWDTOnRadio->isChecked() ? 3 : 2;
        model_->SetWatchdog(c, ui_->OWDTCheckBox->isChecked(), mode);
    });
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(ui_->OWDTCheckBox), static_cast<QAbstractButton *>(ui_->OWDTUserRadio),
          static_cast<QAbstractButton *>(ui_->OWDTOffRadio), static_cast<QAbstractButton *>(ui_->OWDTOnRadio)})
        connect(b, &QAbstractButton::clicked, this, watchdog);
}

// The level to send: the slider at once; a typed percentage once the typing pauses (or on
// Enter, the spin buttons, Apply or OK), so that the slider does not jump at every key.
void TValveSetupForm::ConnectLevelControls()
{
    connect(ui_->NewLevelBar, &QSlider::valueChanged, this, [this](int v) {
        if (StateInit())
            return;
        // Moving the slider overrides a level still being typed. Were the timer left running, it
        // would later read the edit a second time.
        editNewLevelTimer_->stop();
        model_->SetNewLevel(v);
        SetTextKept(ui_->NewLevelEdit, TDimmSetupModel::LevelEditText(v));
    });
    // start() on a running timer begins the wait anew. textEdited is not emitted by setText, so
    // writing the level into the edit from code starts nothing.
    connect(ui_->NewLevelEdit, &QLineEdit::textEdited, this, [this] { editNewLevelTimer_->start(); });
    // Leaving the edit ends the typing too, so the level is taken then without waiting for the
    // timer.
    connect(ui_->NewLevelEdit, &QLineEdit::editingFinished, this, [this] { EditNewLevelTimerTimer(); });
    for (QToolButton *spin : {ui_->NewLevelSpinButtonDown, ui_->NewLevelSpinButtonUp})
        connect(spin, &QToolButton::clicked, this, [this, spin] {
            // The typed number is taken first so that the step counts from it: with a new number
            // typed and Up pressed at once, the step is added to that number and not to the level
            // before it.
            EditNewLevelTimerTimer();
            const int32_t step = spin == ui_->NewLevelSpinButtonUp ? 1 : -1;
            model_->SetNewLevel(model_->NewLevel() + step);
            ShowNewLevel();
        });
    connect(ui_->GoUpButton, &QPushButton::clicked, this, [this] {
        // Without this a press during the pause would send the level from before the typing.
        EditNewLevelTimerTimer();
        model_->SendLevel();
        ShowChannelState();
    });
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, Acted([this] { model_->ReadState(); }));
}

// Shows the model's level in both controls, except that an edit with typing in progress keeps its
// text.
void TValveSetupForm::ShowNewLevel()
{
    const int32_t v = model_->NewLevel();
    {
        // The slider's own handler would stop the typing timer and overwrite the edit, losing what
        // the user has typed so far.
        const QSignalBlocker block(ui_->NewLevelBar);
        ui_->NewLevelBar->setValue(v);
    }
    if (!editNewLevelTimer_->isActive())
        SetTextKept(ui_->NewLevelEdit, TDimmSetupModel::LevelEditText(v));
}

// A running timer means that typed text is waiting. Otherwise this does nothing, so any handler
// may call it first, and two calls in a row take the text only once.
void TValveSetupForm::EditNewLevelTimerTimer()
{
    if (!editNewLevelTimer_->isActive())
        return;
    editNewLevelTimer_->stop();
    TakeTypedLevel();
}

// The pause's end lands here directly: a single-shot timer is no longer active when it fires.
void TValveSetupForm::TakeTypedLevel()
{
    // Text that is no number leaves the level as it was; either way the edit shows the level.
    QString note;
    model_->TypedLevel(ui_->NewLevelEdit->text(), &note);
    // A percentage beyond 0-100 is told on the hint line, until the next typed level.
    SetNote(note);
    // The timer is idle on both ways here, stopped by the caller or just expired, so ShowNewLevel
    // also rewrites the edit with the level as the model holds it.
    ShowNewLevel();
}

// Returning true consumes the event; whatever is not handled here goes on to the base dialog.
bool TValveSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == ui_->StateGroup) {
        // A double click on the state group reads the state.
        model_->ReadAll();
        Changed();
        return true;
    }
    if (event->type() == QEvent::KeyPress && (watched == ui_->NewLevelBar || watched == ui_->NewLevelEdit)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The filter sees the key before the edit does, and the key is then consumed, so
            // editingFinished does not come from it. The typed level has to be taken here.
            EditNewLevelTimerTimer();
            // With the button hidden or disabled nothing is sent, but the typed level has been
            // taken and the key is still consumed.
            if (ui_->GoUpButton->isVisible() && ui_->GoUpButton->isEnabled())
                ui_->GoUpButton->click();
            return true; // Enter here sends the level, never OK
        }
    }
    return TDeviceDialog::eventFilter(watched, event);
}

// Rebuilds the list for the channel, since the codes on offer may differ between channels.
// Clearing and selecting from code do not emit activated, so the model gets no edit from it. A
// stored code missing from the list gives row -1, shown as an empty combo.
void TValveSetupForm::FillPeriodCombo(int32_t c)
{
    QComboBox *combo = ui_->PWMPeriodCombo;
    combo->clear();
    for (int32_t code : model_->PeriodCodes(c))
        combo->addItem(TValveSetupModel::PeriodText(code), code);
    combo->setCurrentIndex(combo->findData(model_->PeriodCode(c)));
}

// Copies the whole model into the window, with the current page deciding which groups appear.
void TValveSetupForm::updateWidgets()
{
    const TValveSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    ShowTabs();
    const int32_t c = Channel();
    // On the page of all channels the number is negative, and ShowChannelPage must not run,
    // because it passes the number on to the model as a channel.
    ui_->ChannelGroup->setVisible(c >= 0);
    if (c >= 0)
        ShowChannelPage(c);
    // The diagnostics take the channel settings' place on the page of all channels.
    ui_->DimmGroupBox->setVisible(m.DiagVisible());
    if (m.DiagVisible())
        ShowDimmDiagGrid(m.Diag(), ui_->DimmStringGrid, ui_->DimmCheckListBox);
    ui_->AdvanceBitBtn->setVisible(m.AdvanceVisible());
    ui_->ReadAllStateButton->setVisible(m.ReadAllVisible());
    ui_->BaseGroups->Show();
    ShowChannelState();
}

void TValveSetupForm::ShowTabs()
{
    const std::vector<int32_t> &tabs = model_->Tabs();
    ShowChannelTabs(ui_->KanalTabControl, tabs, shownTabs_, model_->Page(), [this](int32_t v) {
        // Pages count from 0 and captions from 1, so page 0 is shown with the number 1; a negative
        // page gets the text for all states.
        return v >= 0 ? LngText(doc_, QStringLiteral("Config/Channel")) + QLatin1Char(' ') + QString::number(v + 1)
                      : LngText(doc_, QStringLiteral("Dimm/Config/AllState"));
    });
    ui_->KanalTabControl->setVisible(!tabs.empty());
}

// Expects a real channel number. It fills even the controls it hides, so a group that becomes
// visible later already holds the channel's values.
void TValveSetupForm::ShowChannelPage(int32_t c)
{
    const TValveSetupModel &m = *model_;
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    // The title tells whether this channel has changes, so it has to be set again after every
    // edit.
    ui_->ChannelGroup->setTitle(m.ChannelChanged(c) ? l("Config/SettingChange") : l("Config/Setting"));
    SetTextKept(ui_->ChannelNameEdit, m.ChannelName(c));
    ui_->MinLevelBar->setValue(m.MinLevel(c));
    ui_->MinLevelValue->setText(LevelToStr(m.MinLevel(c)));
    ui_->MaxLevelBar->setValue(m.MaxLevel(c));
    ui_->MaxLevelValue->setText(LevelToStr(m.MaxLevel(c)));
    ShowRange(ui_->MinLevelBar, ui_->MinLevelRange, m.MinLevelRange(c));
    ShowRange(ui_->MaxLevelBar, ui_->MaxLevelRange, m.MaxLevelRange(c));
    ui_->MinLevelUsedZeroCheckBox->setChecked(m.MinUsedZero(c));
    ui_->MinLevelZeroENCheckBox->setChecked(m.MinZeroEnabled(c));
    ui_->MinLevelZeroENCheckBox->setEnabled(m.MinZeroBoxEnabled(c));
    ui_->MinLevelUsedZeroCheckBox->setVisible(m.MinBoxesVisible(c));
    ui_->MinLevelZeroENCheckBox->setVisible(m.MinBoxesVisible(c));
    ui_->MaxLevelUsedFullCheckBox->setChecked(m.MaxUsedFull(c));
    ui_->MaxLevel100ENCheckBox->setChecked(m.Max100Enabled(c));
    ui_->MaxLevel100ENCheckBox->setEnabled(m.Max100BoxEnabled(c));
    ui_->MaxLevelUsedFullCheckBox->setVisible(m.MaxBoxesVisible(c));
    ui_->MaxLevel100ENCheckBox->setVisible(m.MaxBoxesVisible(c));
    ui_->PwrOnBox->setChecked(m.PwrOn(c));
    // The period, output mode, watchdog and active level groups are shown for valve channels only;
    // the name, limits and power-on box above do not depend on this.
    const bool valve = m.IsValve(c);
    ui_->PWMPeriodGroupBox->setVisible(valve);
    ui_->Mode26RadioGroup->setVisible(valve && m.OutputModeVisible(c));
    ui_->Mode26LowRadio->setChecked(m.OutputModeLow(c));
    ui_->Mode26FullRadio->setChecked(!m.OutputModeLow(c));
    FillPeriodCombo(c);
    // Mode 0 means no watchdog: the box is unticked and the radios are hidden. Mode 3, for
    // example, ticks the box, shows the radios and selects the last of them.
    const int32_t wd = m.WatchdogMode(c);
    ui_->OWDTCheckBox->setVisible(valve && m.WatchdogBoxVisible(c));
    ui_->OWDTCheckBox->setChecked(wd != 0);
    ui_->OWDTRadios->setVisible(valve && wd != 0);
    // Qt ignores unchecking the checked button of an auto-exclusive set, so the call with true
    // does the switching. In mode 0 the earlier choice therefore stays checked, and ticking the
    // box again passes it to the model.
    ui_->OWDTUserRadio->setChecked(wd == 1);
    ui_->OWDTOffRadio->setChecked(wd == 2);
    ui_->OWDTOnRadio->setChecked(wd == 3);
    // One slider serves two purposes, the level for the watchdog or the active level, and only the
    // title shows which one is being set.
    ui_->ActiveLevelGroupBox->setTitle(m.ActiveLevelIsWatchdog(c) ? l("Valve/Config/OWDTLevel")
                                                                  : l("Valve/Config/ActiveLevel"));
    ui_->ActiveLevelGroupBox->setVisible(valve && m.ActiveLevelVisible(c));
    ui_->ActiveLevelBar->setValue(m.ActiveLevel(c));
    ui_->ActiveLevelValue->setText(LevelToStr(m.ActiveLevel(c)));
}

// Runs on every tick of the state timer as well as after edits, so it reads only the model's
// current state and leaves the settings and the level to send untouched.
void TValveSetupForm::ShowChannelState()
{
    const TValveSetupModel &m = *model_;
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    // Only channel 0 has a state group; the page of all channels names the channel in it.
    ui_->StateGroup->setVisible(m.StateGroupVisible());
    const QString title = m.Page() == TValveSetupModel::AllStates
                              ? ChannelStateCaption(l("Config/Channel"), 1, m.ChannelName(0), l("Config/StateControl"))
                              : l("Config/StateControl");
    if (ui_->StateGroup->title() != title)
        ui_->StateGroup->setTitle(title);
    const TValveSetupModel::TStateView s = m.State();
    // The device's level as the command slider's hint.
    const QString selEnd = LevelToStr(s.Known ? s.Level : 0);
    if (ui_->NewLevelBar->toolTip() != selEnd)
        ui_->NewLevelBar->setToolTip(selEnd);
    ui_->ActLevelLabel->setText(s.LevelText);
    ui_->ActLevelLabel->setToolTip(s.LevelHint);
    // A negative status means there is none to show, and its caption, text and lamp disappear
    // together.
    const bool status = s.Status >= 0;
    ui_->StatusCaption->setVisible(status);
    ui_->StatusText->setVisible(status);
    ui_->PwmLed->setVisible(status);
    if (status) {
        static const char *const texts[] = {"Valve/State/StatusOK", "Valve/State/StatusDetect",
                                            "Valve/State/StatusOverHeat", "Valve/State/StatusErr"};
        // The mask keeps the index within the four texts: status 6 gives 6 & 3 = 2, the
        // overheating text.
        ui_->StatusText->setText(l(texts[s.Status & 3]));
        ui_->StatusText->setStyleSheet(s.StatusError ? QStringLiteral("color: red;")
                                                     : QStringLiteral("color: palette(highlight);"));
        ui_->PwmLed->setStyleSheet(QStringLiteral("border-radius: 7px; background: %1;")
                                       .arg(s.PwmOn ? QStringLiteral("red") : QStringLiteral("green")));
    }
    // All level controls follow one flag, so the level cannot be changed in the window while
    // sending and reading are disabled.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui_->GoUpButton, ui_->ReadStateButton, ui_->NewLevelBar, ui_->NewLevelEdit,
                                          ui_->NewLevelSpinButtonDown, ui_->NewLevelSpinButtonUp})
        w->setEnabled(s.ControlsEnabled);
}

// Ticks the model before anything is drawn, so the state shown afterwards is the one the tick left
// behind. The diagnostics grid is redrawn only while its page shows it.
void TValveSetupForm::StateGrafikaTimerTimer()
{
    // Settled: the slider moves to the device's level (a level still being typed stays).
    if (model_->Tick())
        ShowNewLevel();
    ShowChannelState();
    if (model_->DiagVisible())
        ShowDimmDiagGrid(model_->Diag(), ui_->DimmStringGrid, ui_->DimmCheckListBox);
}

// Takes over a level still being typed, so that it is not lost if the dialog is confirmed during
// the pause. The level is only stored in the model here, not sent, and the empty string is
// returned even for text that is no number.
QString TValveSetupForm::CheckInput()
{
    EditNewLevelTimerTimer();
    return QString();
}

// Applies the model in one call without reporting progress; the result is an empty string in every
// case.
QString TValveSetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

// Blocks until the dialog closes, then gives 1 for an accepted dialog and 2 otherwise. The form is
// local, so its timers and model end with this call.
int32_t TValveSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    TValveSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
