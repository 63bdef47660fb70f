/*
 * Runs the setup dialog of a dimmer over TDimmSetupModel: handlers write the user's input into the
 * model, and updateWidgets draws the window from it again. Two inputs are typed and taken late, a
 * channel's level and its low-level time, each with a single-shot timer of its own. Whoever
 * changes the page, steps a value or ends the dialog has to settle these pending texts first,
 * since the low-level time goes to whichever channel is shown at that moment. The window is sized
 * once for its largest page by drawing each tab in turn, and again when Advance adds to the tabs.
 * A state poll ticks the model while the dialog is open.
 */
#include "devices/dimmers/ui/DimmSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/dimmers/ui/DimmDiagWidgets.h"
#include "devices/dimmers/ui/DimmSetup2Form.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_DimmSetupForm.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

// setText moves the cursor to the end even when the text is the same, so an edit the user is
// working in must not be written without need.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// Redraws come often; an unchanged label is left alone so that it does not ask for a new layout or
// paint.
void SetLabelKept(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Selects the item of a value (none when no item has it), unless the list is open.
void SelectData(QComboBox *combo, int32_t value)
{
    if (combo->view()->isVisible())
        return;
    // findData returns -1 for an unknown value, and setCurrentIndex(-1) then leaves the box with
    // no item selected.
    const int i = combo->findData(value);
    if (combo->currentIndex() != i)
        combo->setCurrentIndex(i);
}

} // namespace

// The order matters: the lists need their items before the first drawing can select one, and
// SizeForLargestPage draws each page, so it needs the finished controls. The poll starts last.
TDimmSetupForm::TDimmSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TDimmSetupForm>()),
      model_(std::make_unique<TDimmSetupModel>(Prvek, Online, StartObjIndex)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // Typing starts the timer again at each key, so a level is taken 1500 ms after the last one.
    editNewLevelTimer_ = new QTimer(this);
    editNewLevelTimer_->setObjectName(QStringLiteral("EditNewLevelTimer"));
    editNewLevelTimer_->setSingleShot(true);
    editNewLevelTimer_->setInterval(1500);
    connect(editNewLevelTimer_, &QTimer::timeout, this, [this] { TakeTypedLevel(); });
    // The low-level time has its own, longer pause of 2000 ms, independent of the level's timer. A
    // redraw follows only if a channel page was there to take the text.
    processTimer_ = new QTimer(this);
    processTimer_->setObjectName(QStringLiteral("ProcessTimer"));
    processTimer_->setSingleShot(true);
    processTimer_->setInterval(2000);
    connect(processTimer_, &QTimer::timeout, this, [this] {
        if (TakeDelay2())
            Changed();
    });
    BuildStateGroups();
    SetTexts();
    ConnectControls();
    InitDialog();
    SizeForLargestPage();
    // The state timer runs from the start: it redraws the states and, online, follows them.
    StartStatePoll(TDimmSetupModel::TimerMs);
}

// The page of all states lays the channels' state groups side by side and is wider than a
// channel's page: the window takes the size of its largest page when it opens (and when More
// adds tabs), so that it keeps one size while the installer goes through the tabs.
void TDimmSetupForm::SizeForLargestPage()
{
    // A low-level time still being typed belongs to the page shown: the other pages are drawn.
    CommitDelay2();
    // The minimum size of a page is known only after it has been drawn, so each tab is really
    // selected in the model and drawn before measuring.
    TDimmSetupModel &m = *model_;
    // The tab selected now is remembered, because the loop leaves the model on the last one.
    const int32_t shown = m.SelectedTab();
    QSize largest = minimumSizeHint();
    // A copy of the list, so that selecting tabs in the loop cannot disturb the iteration.
    const std::vector<int32_t> tabs = m.Tabs();
    for (int32_t tab : tabs) {
        m.SelectTab(tab);
        updateWidgets();
        largest = largest.expandedTo(minimumSizeHint());
    }
    m.SelectTab(shown);
    updateWidgets();
    // expandedTo takes the larger width and the larger height separately, so the window never
    // shrinks: 600 x 500 with a largest page of 800 x 450 becomes 800 x 500.
    resize(size().expandedTo(largest));
}

// The Ui class is complete only in this file, so the unique_ptr that owns it must be destroyed
// from here.
TDimmSetupForm::~TDimmSetupForm() = default;

// Looks a text up by its path in the language document of the element, which is null when there is
// no element.
QString TDimmSetupForm::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// The result is negative on the page of all states, so callers test it before using it as a
// channel index.
int32_t TDimmSetupForm::ShownChannel() const { return model_->Page(); }

// Builds one group per channel and puts them one below another first; PlaceLevelStateGroups later
// moves them into the grid and back, with statesInGrid_ as its record of where they are.
void TDimmSetupForm::BuildStateGroups()
{
    statesLayout_ = new QVBoxLayout(ui_->StatesHost);
    statesLayout_->setContentsMargins(0, 0, 0, 0);
    statesLayout_->setSpacing(2);
    allStatesLayout_ = new QGridLayout(ui_->AllStatesHost);
    allStatesLayout_->setContentsMargins(0, 0, 0, 0);
    allStatesLayout_->setSpacing(2);
    for (int32_t c = 0; c < TDimmSetupModel::Channels; ++c) {
        TStateGroup &g = st_[size_t(c)];
        // The number in the control names counts from 1, so channel 0 gets "1".
        g.Build(ui_->StatesHost, c,
                {QString::number(c + 1), QStringLiteral("ActLevelCaption"), QStringLiteral("NewLevelCaption"),
                 QStringLiteral("StatusCaption"), QStringLiteral("StatusText"), QStringLiteral("GoUpButton"), 140, 10});
        // The group is watched for a double click, the bar and the edit for Enter; eventFilter
        // handles both.
        g.Group->installEventFilter(this);
        g.ActLevelBar->installEventFilter(this);
        g.NewLevelEdit->installEventFilter(this);
        statesLayout_->addWidget(g.Group);
    }
}

// Sets what stays the same for the life of the window. Captions that depend on the channel, such
// as those of the mode groups, are set in ShowChannelPage.
void TDimmSetupForm::SetTexts()
{
    if (TZRF8Element *e = model_->Prvek())
        setWindowTitle(SetupWindowTitle(*e));
    ui_->AdvanceBitBtn->setText(L("Buttons/Advance"));
    ui_->DaliAdresaButton->setText(L("Dimm/Config/D2DaliWriteAddr"));
    ui_->DaliAdresaButton->setToolTip(L("Dimm/Config/D2DaliWriteAddrHint"));
    ui_->DALICfgBtn->setText(L("Dimm/Config/D2SearchBtn"));
    ui_->DALICfgBtn->setToolTip(L("Dimm/Config/D2SearchBtnHint"));
    ui_->ElementBox->setTitle(L("Config/Element"));
    ui_->ElementLabel->setText(L("Config/Label"));
    ui_->DaliAdresaGroup->setTitle(L("Dimm/Config/D2DaliAddr"));
    ui_->ChannelGroup->setTitle(L("Config/Setting"));
    ui_->ChannelLabel->setText(L("Config/Label"));
    ui_->MinLevelGroupBox->setTitle(L("Dimm/Config/MinLevel"));
    ui_->TimeGroup->setTitle(L("Dimm/Config/SlewRate"));
    ui_->ManualTimeLabel->setText(L("Dimm/Config/Manual"));
    ui_->RiseTimeLabel->setText(L("Dimm/Config/Rise"));
    ui_->DecayTimeLabel->setText(L("Dimm/Config/Decay"));
    ui_->Delay2GroupBox->setTitle(L("Dimm/Config/LowLevelTime"));
    ui_->PwrOnBox->setText(L("Dimm/Config/PwrOnBox"));
    ui_->ChannelDisabledBox->setText(L("Dimm/Config/Disabled"));
    ui_->DimmGroupBox->setTitle(L("Dimm/Config/DiagTitle"));
    ui_->DimmReloadButton->setText(L("Buttons/Read"));
    ui_->ReadAllStateButton->setText(L("Buttons/Read"));
    ui_->ReadAllStateButton->setToolTip(L("Buttons/Read"));
    // The three lists get the same 16 entries, each with its position as its value.
    // RateOrModeChange depends on this when it passes currentIndex as the time, while SelectData
    // looks for the value.
    for (QComboBox *list : {ui_->ManualTimeCombo, ui_->RiseTimeCombo, ui_->DecayTimeCombo})
        for (int32_t i = 0; i < 16; ++i)
            list->addItem(TDimmSetupModel::TimeText(i), i);
    for (const auto &[text, value] : model_->DaliGroupItems())
        ui_->DaliAdresaCombo->addItem(text, value);
    if (model_->POnTestAvailable()) {
        ui_->POnTestLabel->setText(L("Dimm/Config/DALI2NPON"));
        for (const auto &[path, value] : TDimmSetupModel::POnTestItems())
            ui_->POnTestCombo->addItem(LngText(doc_, path), value);
    }
    // Entry 0 is the resting entry of this list: choosing it sets no code, and the list returns to
    // it after each choice.
    for (const auto &[text, value] : model_->Mode25ComboItems())
        ui_->Mode25Combo->addItem(text, value);
    for (TStateGroup &g : st_)
        g.SetTexts(doc_);
    // The grid's size comes from TDimmDiagGrid, which belongs to the code that fills it through
    // ShowDimmDiagGrid.
    ui_->DimmStringGrid->setRowCount(TDimmDiagGrid::Rows);
    ui_->DimmStringGrid->setColumnCount(TDimmDiagGrid::Columns);
    ui_->BaseGroups->Bind(&model_->Base, doc_, false);
}

// Handlers passed to connect without a wrapper do their own checks and their own redraw where they
// need one.
void TDimmSetupForm::ConnectControls()
{
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            Edited([this](const QString &s) { model_->SetDeviceName(s); }));
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, Edited([this] { model_->BaseChanged(); }));
    connect(ui_->KanalTabControl, &QTabBar::currentChanged, this, Edited([this](int i) {
                // A low-level time still being typed belongs to the page being left.
                CommitDelay2();
                // Unlike the low-level time, a level still being typed is dropped on a page
                // change.
                editNewLevelTimer_->stop();
                // This has to come after CommitDelay2: the time is stored for the page the model
                // has selected, so switching first would give it to the new channel.
                model_->SelectTab(ui_->KanalTabControl->tabData(i).toInt());
            }));
    connect(ui_->POnTestCombo, &QComboBox::activated, this,
            Edited([this](int i) { model_->SetPOnTest(ui_->POnTestCombo->itemData(i).toInt()); }));
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, Edited([this](bool) {
                Unfold();
                model_->Advance();
                // Must follow Advance, because the tabs to measure are the ones the model lists
                // afterwards.
                SizeForLargestPage();
            }));
    ConnectChannelPage();
    connect(ui_->DALICfgBtn, &QPushButton::clicked, this, [this] { DALICfgBtnClick(); });
    connect(ui_->ReadAllStateButton, &QPushButton::clicked, this, Acted([this] { model_->ReadAllStates(); }));
    connect(ui_->DimmReloadButton, &QPushButton::clicked, this, Acted([this] { model_->DimmReload(); }));
    // A chosen row's description is the grid's hint.
    connect(ui_->DimmStringGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // item returns null when there is no current row or the cell is empty, and the hint is
        // then cleared.
        const QTableWidgetItem *desc = ui_->DimmStringGrid->item(row, 4);
        ui_->DimmStringGrid->setToolTip(desc ? desc->text() : QString());
    });
    for (int32_t c = 0; c < TDimmSetupModel::Channels; ++c)
        ConnectStateGroup(c);
    // Neither pending text may be taken over once the dialog has finished.
    connect(this, &QDialog::finished, this, [this] {
        editNewLevelTimer_->stop();
        processTimer_->stop();
    });
}

// ChannelEdited gives its handler the channel as the first argument, so the same controls serve
// whichever channel's page is shown.
void TDimmSetupForm::ConnectChannelPage()
{
    connect(ui_->ChannelLabelEdit, &QLineEdit::textEdited, this,
            ChannelEdited([this](int32_t c, const QString &s) { model_->SetChannelName(c, s); }));
    // The list works like a menu: a choice above 0 sets the code, then the list goes back to entry
    // 0. The focus moves on to the radio group whose mode the code belongs to.
    connect(ui_->Mode25Combo, &QComboBox::activated, this, Edited([this](int i) {
                if (i > 0)
                    model_->SetMode25Code(ui_->Mode25Combo->itemData(i).toInt());
                ui_->Mode25Combo->setCurrentIndex(0);
                ui_->Mode25RadioGroup->setFocus();
            }));
    // The mode buttons, the power-on box and the three time lists share one handler, because the
    // model takes these settings together in a single call.
    for (QRadioButton *r : {ui_->Mode27RadioGroup0, ui_->Mode27RadioGroup1, ui_->Mode26RadioGroup0,
                            ui_->Mode26RadioGroup1, ui_->Mode25RadioGroup0, ui_->Mode25RadioGroup1})
        connect(r, &QRadioButton::clicked, this, [this] { RateOrModeChange(); });
    connect(ui_->PwrOnBox, &QCheckBox::clicked, this, [this] { RateOrModeChange(); });
    for (QComboBox *list : {ui_->ManualTimeCombo, ui_->RiseTimeCombo, ui_->DecayTimeCombo})
        connect(list, &QComboBox::activated, this, [this] { RateOrModeChange(); });
    connect(ui_->MinLevelBar, &QSlider::valueChanged, this,
            ChannelEdited([this](int32_t c, int v) { model_->SetMinLevel(c, v); }));
    connect(ui_->ChannelDisabledBox, &QCheckBox::clicked, this,
            ChannelEdited([this](int32_t c, bool ticked) { model_->SetDisabled(c, ticked); }));
    connect(ui_->DaliAdresaCombo, &QComboBox::activated, this, ChannelEdited([this](int32_t c, int i) {
                model_->SetDaliGroup(c, ui_->DaliAdresaCombo->itemData(i).toInt());
            }));
    // Typing only starts the pause; the text is read when it ends. On a page without a channel
    // there is nothing to store the time for.
    connect(ui_->Delay2Edit, &QLineEdit::textEdited, this, [this] {
        if (ShownChannel() >= 0)
            processTimer_->start();
    });
    // Leaving the edit or pressing Enter there takes the time at once. With no text pending,
    // ProcessTimerTimer does nothing.
    connect(ui_->Delay2Edit, &QLineEdit::editingFinished, this, [this] { ProcessTimerTimer(); });
    // One handler serves both buttons, with up telling the direction.
    for (const bool up : {false, true})
        connect(up ? ui_->Delay2SpinButtonUp : ui_->Delay2SpinButtonDown, &QToolButton::clicked, this,
                ChannelEdited([this, up](int32_t c, bool) {
                    // A time still being typed is stored first, so that the step counts from it
                    // and not from the value before.
                    ProcessTimerTimer();
                    model_->StepDelay2(c, up);
                }));
    connect(ui_->DaliAdresaButton, &QPushButton::clicked, this, [this] { DaliAdresaButtonClick(); });
}

// The level edits and buttons of channel c's state group.
void TDimmSetupForm::ConnectStateGroup(int32_t c)
{
    TStateGroup &g = st_[size_t(c)];
    // Show also moves the bar, and StateInit keeps that from being taken for a user's choice. When
    // the user moves it, a pending typed level is given up and the edit shows the bar's level.
    connect(g.ActLevelBar, &QSlider::valueChanged, this, [this, c](int v) {
        if (StateInit())
            return;
        editNewLevelTimer_->stop();
        model_->SetNewLevel(c, v);
        SetTextKept(st_[size_t(c)].NewLevelEdit, TDimmSetupModel::LevelEditText(v));
    });
    // The edits of all channels share editChannel_ and the timer. A text waiting in another
    // channel's edit must be taken before editChannel_ changes, since TakeTypedLevel reads the
    // edit of that channel.
    connect(g.NewLevelEdit, &QLineEdit::textEdited, this, [this, c] {
        if (editNewLevelTimer_->isActive() && editChannel_ != c)
            EditNewLevelTimerTimer();
        editChannel_ = c;
        editNewLevelTimer_->start();
    });
    connect(g.NewLevelEdit, &QLineEdit::editingFinished, this, [this] { EditNewLevelTimerTimer(); });
    // Taking the typed text first makes the step count from it: with 50 stored and a typed text
    // that gives 80, the result is 79 and not 49. The lower end is 0.
    connect(g.SpinDown, &QToolButton::clicked, this, [this, c] {
        EditNewLevelTimerTimer();
        model_->SetNewLevel(c, std::max(model_->NewLevel(c) - 1, 0));
        Changed();
    });
    // The step stops at 200, the upper end of the level range.
    connect(g.SpinUp, &QToolButton::clicked, this, [this, c] {
        EditNewLevelTimerTimer();
        model_->SetNewLevel(c, std::min(model_->NewLevel(c) + 1, 200));
        Changed();
    });
    // The level is read from the model after the pending text was taken, so what is sent agrees
    // with the edit.
    connect(g.GoButton, &QToolButton::clicked, this, [this, c] {
        EditNewLevelTimerTimer();
        if (model_->SendLevel(c, model_->NewLevel(c)))
            Changed();
    });
    connect(g.ReadStateButton, &QToolButton::clicked, this, Acted([this, c] { model_->ReadState(c); }));
}

// Reads all seven settings from the controls, whichever one was clicked. This depends on
// ShowChannelPage having set even the hidden radio groups, or a click would overwrite their bits
// with stale ones. Nothing is taken during the window's own filling or without a channel page.
void TDimmSetupForm::RateOrModeChange()
{
    const int32_t c = ShownChannel();
    if (StateInit() || c < 0)
        return;
    model_->SetRateOrMode(c, ui_->Mode27RadioGroup1->isChecked(), ui_->Mode26RadioGroup1->isChecked(),
                          ui_->Mode25RadioGroup1->isChecked(), ui_->ManualTimeCombo->currentIndex(),
                          ui_->RiseTimeCombo->currentIndex(), ui_->DecayTimeCombo->currentIndex(),
                          ui_->PwrOnBox->isChecked());
    Changed();
}

// Takes a pending level at once and does nothing when there is none. The timer is stopped first,
// or the redraw would still count the edit as being typed in and keep the raw text.
void TDimmSetupForm::EditNewLevelTimerTimer()
{
    if (!editNewLevelTimer_->isActive())
        return;
    editNewLevelTimer_->stop();
    TakeTypedLevel();
}

// The pause's end lands here directly: a single-shot timer is no longer active when it fires.
void TDimmSetupForm::TakeTypedLevel()
{
    // Before the first key in a level edit this is -1, and no edit is read.
    const int32_t c = editChannel_;
    if (c < 0 || c >= TDimmSetupModel::Channels)
        return;
    QString note;
    // The outcome shows in the note and in NewLevel, which is read back below, so the return value
    // is not needed here.
    model_->TypedLevel(c, st_[size_t(c)].NewLevelEdit->text(), &note);
    // A percentage beyond 0-100 is told on the hint line, until the next typed value.
    SetNote(note);
    // Either way the edit shows the level the slider now holds.
    st_[size_t(c)].NewLevelEdit->setText(TDimmSetupModel::LevelEditText(model_->NewLevel(c)));
    Changed();
}

// Returns whether a time was taken and leaves the redraw to the caller. The tab handler and
// SizeForLargestPage use it directly because they draw the window afterwards anyway.
bool TDimmSetupForm::CommitDelay2()
{
    if (!processTimer_->isActive())
        return false;
    processTimer_->stop();
    return TakeDelay2();
}

// The pause's end lands here directly: a single-shot timer is no longer active when it fires.
bool TDimmSetupForm::TakeDelay2()
{
    // The time belongs to the channel shown at this moment, so callers that change the page must
    // come here first. Without a channel the result is false and nothing is stored.
    const int32_t c = ShownChannel();
    if (c < 0)
        return false;
    // A text that is no time changes nothing; the edit shows the stored time again. A time beyond
    // what the field holds is told on the hint line, until the next typed value.
    QString note;
    model_->SetDelay2Text(c, ui_->Delay2Edit->text(), &note);
    SetNote(note);
    // The text is written here directly, because ShowChannelPage leaves this edit alone while it
    // has the focus.
    ui_->Delay2Edit->setText(TDimmSetupModel::Delay2Text(model_->Delay2Index(c)));
    return true;
}

// The form for callers that are not about to redraw: the spin buttons, the end of editing and
// CheckInput.
void TDimmSetupForm::ProcessTimerTimer()
{
    if (CommitDelay2())
        Changed();
}

// Handles a double click on a state group and Enter in its bar or edit; the rest goes to the base
// class.
bool TDimmSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    for (int32_t c = 0; c < TDimmSetupModel::Channels; ++c) {
        const TStateGroup &g = st_[size_t(c)];
        if (event->type() == QEvent::MouseButtonDblClick && watched == g.Group) {
            // A double click on a state group reads every state.
            if (model_->Online())
                ui_->ReadAllStateButton->click();
            // The double click ends here offline too, where no read is started.
            return true;
        }
        if (event->type() == QEvent::KeyPress && (watched == g.ActLevelBar || watched == g.NewLevelEdit)) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Takes the typed level before Go is clicked. Go's own handler then finds the
                // timer idle and does not take the text twice.
                EditNewLevelTimerTimer();
                if (g.GoButton->isVisible() && g.GoButton->isEnabled())
                    g.GoButton->click();
                return true; // Enter here never presses OK
            }
        }
    }
    return TDeviceDialog::eventFilter(watched, event);
}

// The model's condition is checked again at the click, then the user is asked. Cancel is the
// preset answer, and anything but Yes leaves the address as it was.
void TDimmSetupForm::DaliAdresaButtonClick()
{
    const int32_t c = ShownChannel();
    if (c < 0 || !model_->DaliAddrButtonEnabled(c))
        return;
    TZRF8Element *e = model_->Prvek();
    QString ask = L("Dimm/Config/D2DaliAsk");
    // The question holds the placeholder %model, filled with the element's caption, or with
    // nothing when there is no element.
    ask.replace(QStringLiteral("%model"),
                e ? e->GetFormCaption(doc_, QString(), true, false, false, QStringLiteral(" - ")) : QString());
    if (Prompt().Ask(TPromptKind::QuestionCancel, windowTitle(), ask, TPromptAnswer::Cancel) != TPromptAnswer::Yes)
        return;
    model_->AssignDaliAddress(c);
    Changed();
}

// Whether an opener exists is not tested here, because ShowWidgets shows the button only when
// there is one. The states are read again after the window returns.
void TDimmSetupForm::DALICfgBtnClick()
{
    if (!model_->DaliCfgBtnEnabled())
        return;
    OpenDaliCfgOld(model_->Prvek(), model_->Online(), this);
    model_->ReadAllStates();
    Changed();
}

// Values from 0 are channels, shown counted from 1, so value 2 reads as channel 3. A negative
// value is the page of all states.
void TDimmSetupForm::ShowTabs()
{
    ShowChannelTabs(ui_->KanalTabControl, model_->Tabs(), shownTabs_, model_->SelectedTab(), [this](int32_t v) {
        return v >= 0 ? L("Config/Channel") + QLatin1Char(' ') + QString::number(v + 1) : L("Dimm/Config/AllState");
    });
}

// Fills the shared page with the values of channel c. Ticks and list entries set here do not send
// clicked or activated, so they do not come back through RateOrModeChange.
void TDimmSetupForm::ShowChannelPage(int32_t c)
{
    const TDimmSetupModel &m = *model_;
    const bool on = m.ChannelOn(c);
    SetTextKept(ui_->ChannelLabelEdit, m.JmenoKanalu[size_t(c)]);
    if (ui_->MinLevelBar->value() != m.MinLevel(c))
        ui_->MinLevelBar->setValue(m.MinLevel(c));
    SetLabelKept(ui_->MinLevelLabel, LevelToStr(m.MinLevel(c)));
    const struct {
        QComboBox *list;
        int32_t index;
    } times[] = {{ui_->ManualTimeCombo, m.ManualTime(c)},
                 {ui_->RiseTimeCombo, m.RiseTime(c)},
                 {ui_->DecayTimeCombo, m.DecayTime(c)}};
    for (const auto &t : times)
        SelectData(t.list, t.index);
    // The time is left alone both during the typing pause and while the edit has the focus, since
    // a redraw in either case would replace what the user is writing.
    if (!processTimer_->isActive() && !ui_->Delay2Edit->hasFocus())
        SetTextKept(ui_->Delay2Edit, TDimmSetupModel::Delay2Text(m.Delay2Index(c)));
    ui_->PwrOnBox->setChecked(m.PwrOn(c));
    // The box is ticked for a channel that is off, the reverse of ChannelOn.
    ui_->ChannelDisabledBox->setChecked(!on);
    ui_->ChannelDisabledBox->setVisible(m.DisabledVisible(c));
    // The box for a disabled channel is not in this list: it has to stay usable, or a channel that
    // was switched off could not be switched on again.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui_->ChannelLabelEdit, ui_->MinLevelGroupBox, ui_->TimeGroup, ui_->Delay2GroupBox, ui_->PwrOnBox,
             ui_->Mode27RadioGroup, ui_->Mode26RadioGroup, ui_->Mode25RadioGroup, ui_->DaliAdresaGroup})
        w->setEnabled(on);

    // Pairs each mode group of the model with its box and its two buttons, so that one loop treats
    // all three alike.
    const struct {
        TDimmSetupModel::TModeGroup g;
        QGroupBox *box;
        QRadioButton *r0, *r1;
    } groups[] = {{m.Mode27(c), ui_->Mode27RadioGroup, ui_->Mode27RadioGroup0, ui_->Mode27RadioGroup1},
                  {m.Mode26(c), ui_->Mode26RadioGroup, ui_->Mode26RadioGroup0, ui_->Mode26RadioGroup1},
                  {m.Mode25(c), ui_->Mode25RadioGroup, ui_->Mode25RadioGroup0, ui_->Mode25RadioGroup1}};
    for (const auto &g : groups) {
        // A hidden group still holds its bit, so that the rebuilt byte keeps it.
        (g.g.Item > 0 ? g.r1 : g.r0)->setChecked(true);
        // A hidden group is skipped from here on, so its captions may be unset in the model.
        g.box->setVisible(g.g.Visible);
        if (!g.g.Visible)
            continue;
        g.box->setTitle(LngText(doc_, g.g.Caption));
        g.r0->setText(LngText(doc_, g.g.Items[0]));
        QString t1 = LngText(doc_, g.g.Items[1]);
        // Only the second choice of this one group gets the suffix, and only for family 0x2D.
        if (g.box == ui_->Mode25RadioGroup && m.Family() == 0x2D)
            t1 += m.Mode25ItemSuffix();
        g.r1->setText(t1);
    }
    ui_->Mode25Combo->setVisible(m.Mode25ComboVisible(c));
    // The list is put back to its resting entry, except while it is open.
    if (!ui_->Mode25Combo->view()->isVisible() && ui_->Mode25Combo->currentIndex() != 0)
        ui_->Mode25Combo->setCurrentIndex(0);

    // The DALI controls are filled only for a channel of kind 4; for other kinds the group is
    // hidden and its contents stay as they were.
    const bool dali = m.Kind(c) == 4;
    ui_->DaliAdresaGroup->setVisible(dali);
    if (dali) {
        SelectData(ui_->DaliAdresaCombo, m.DaliGroup(c));
        ui_->DaliAdresaCombo->setEnabled(m.DaliGroupEnabled(c));
        ui_->DaliAdresaButton->setVisible(m.DaliAddrButtonVisible(c));
        ui_->DaliAdresaButton->setEnabled(m.DaliAddrButtonEnabled(c));
        // The model's own hint is used while DaliAdresace equals this channel; otherwise the
        // button shows its standing hint.
        ui_->DaliAdresaButton->setToolTip(m.DaliAdresace == c ? m.DaliAddrHint()
                                                              : L("Dimm/Config/D2DaliWriteAddrHint"));
    }
}

// The page of all states shows the groups the model marks as visible, in a grid and with the
// channel in the caption. A channel page shows its own group, whose caption needs no channel.
void TDimmSetupForm::ShowStates(int32_t page)
{
    const TDimmSetupModel &m = *model_;
    const bool grid = page == TDimmSetupModel::AllStates;
    // Each group is shown or hidden before it moves, so that no layout measures all four at once.
    for (int32_t c = 0; c < TDimmSetupModel::Channels; ++c)
        st_[size_t(c)].Group->setVisible(grid ? m.View(c).GroupVisible : page == c);
    PlaceLevelStateGroups(st_, grid, statesInGrid_, allStatesLayout_, statesLayout_);
    ui_->AllStatesHost->setVisible(grid);
    ui_->StatesHost->setVisible(!grid);
    for (int32_t c = 0; c < TDimmSetupModel::Channels; ++c) {
        TStateGroup &g = st_[size_t(c)];
        const TDimmSetupModel::TStateView &v = m.View(c);
        // Tests the group's own hidden flag, which is already right before the window is on
        // screen; isVisible would skip every group then.
        if (g.Group->isHidden())
            continue;
        TLevelStateGroup::TShown shown;
        shown.Caption =
            grid ? ChannelStateCaption(L("Config/Channel"), c + 1, m.JmenoKanalu[size_t(c)], L("Config/StateControl"))
                 : L("Config/StateControl");
        shown.Level = v.Level;
        // The status text and its caption appear together here.
        shown.StatusVisible = shown.StatusCaptionVisible = v.StatusVisible;
        shown.Status = v.Status;
        shown.StatusSheet = v.StatusError ? QStringLiteral("color: #C00000;") : QStringLiteral("color: palette(link);");
        shown.NewLevel = m.NewLevel(c);
        shown.NewLevelText = TDimmSetupModel::LevelEditText(shown.NewLevel);
        // The device's level as the slider's hint.
        shown.LevelHint = LevelToStr(v.SelEnd);
        // Protects the one edit being typed in; the poll may bring a redraw in the middle of a
        // number.
        shown.KeepTyped = editNewLevelTimer_->isActive() && editChannel_ == c;
        shown.ControlsEnabled = v.ControlsEnabled;
        g.Show(shown);
    }
}

void TDimmSetupForm::updateWidgets()
{
    // A page change shows the new page's parts before it hides the old one's: the window's layout
    // is measured once, for the page shown, and not for both pages at once (which grew the window).
    layout()->setEnabled(false);
    ShowWidgets();
    layout()->setEnabled(true);
    // Measures the layout now. SizeForLargestPage asks for the minimum size right after this call
    // and would otherwise get the size of the page before.
    layout()->activate();
}

// Draws the parts common to the device first, then those that depend on the page. A negative page
// skips ShowChannelPage, which uses its argument as an array index.
void TDimmSetupForm::ShowWidgets()
{
    TDimmSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    ui_->POnTestLabel->setVisible(m.POnTestAvailable());
    ui_->POnTestCombo->setVisible(m.POnTestAvailable());
    if (m.POnTestAvailable())
        SelectData(ui_->POnTestCombo, m.POnTest());
    ui_->BaseGroups->Show();
    ui_->AdvanceBitBtn->setVisible(m.AdvanceVisible());
    ShowTabs();
    const int32_t page = m.Page();
    ui_->ChannelGroup->setVisible(page >= 0);
    if (page >= 0)
        ShowChannelPage(page);
    // Whether the diagnostics show is decided in the model alone; the grid and the list of bits
    // are filled only when they are visible.
    ui_->DimmGroupBox->setVisible(m.DiagVisible());
    if (m.DiagVisible())
        ShowDimmDiagGrid(m.Diag(), ui_->DimmStringGrid, ui_->DimmCheckListBox);
    ShowStates(page);
    ui_->ReadAllStateButton->setVisible(m.Online() && page == TDimmSetupModel::AllStates);
    // Without a registered opener the button stays hidden, which DALICfgBtnClick relies on.
    ui_->DALICfgBtn->setVisible(m.DaliCfgBtnVisible() && HasDaliCfgOldOpener());
    ui_->DALICfgBtn->setEnabled(m.DaliCfgBtnEnabled());
}

// Takes both kinds of pending text, so that an OK pressed inside a typing pause does not lose the
// last input.
QString TDimmSetupForm::CheckInput()
{
    EditNewLevelTimerTimer();
    ProcessTimerTimer();
    return QString();
}

// Apply's result is not used here, and neither is the progress callback.
QString TDimmSetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

// Each poll is one Tick of the model, which is where the following of the states takes place.
bool TDimmSetupForm::PollStates()
{
    model_->Tick();
    return false; // followed for as long as the window shows
}

// The dialog lives on the stack and exec returns when it ends: 1 for OK, 2 for any other end.
int32_t TDimmSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TDimmSetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
