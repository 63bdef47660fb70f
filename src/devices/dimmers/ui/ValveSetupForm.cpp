/*
 * Puts a TValveSetupModel on screen for one element, one channel tab at a time. User edits go
 * through the handlers of ConnectControls into the model and then to Changed, while updateWidgets
 * copies the model back into the controls for the channel whose tab is selected. Handlers of
 * signals that also fire on programmatic changes check StateInit, so filling the page does not
 * count as editing. A 200 ms timer polls the model for the live state beside this, and
 * WriteSettings hands the edited settings over through the model's Apply.
 */
#include "devices/dimmers/ui/ValveSetupForm.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "model/Element.h"
#include "ui_ValveSetupForm.h"

#include <QTimer>

namespace {

// Formats the value's unsigned bit pattern in upper case, padded with zeros to at least the given
// width: 0x1A2B with 6 digits gives "001A2B". A longer value is not cut, so the caller masks it
// first.
QString Hex(int32_t v, int digits)
{
    return QStringLiteral("%1").arg(uint32_t(v), digits, 16, QLatin1Char('0')).toUpper();
}

// QLineEdit::setText moves the cursor to the end and drops the undo history even for an equal
// text. The page is mapped again after a keystroke, so without the comparison the cursor would
// jump while the user types in the middle of a name.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// SetTexts runs before ConnectControls because adding the first tab and setting the level slider
// emit signals that would otherwise reach the handlers. The timer comes last, when the controls
// its tick touches are filled. Prvek may be null here: doc_ is then null and the window title is
// left alone.
TValveSetupForm::TValveSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TValveSetupForm>()),
      model_(std::make_unique<TValveSetupModel>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    SetTexts();
    ConnectControls();
    InitDialog();
    stateTimer_ = new QTimer(this);
    stateTimer_->setObjectName(QStringLiteral("StateGrafikaTimer"));
    stateTimer_->setInterval(200);
    connect(stateTimer_, &QTimer::timeout, this, &TValveSetupForm::StateGrafikaTimerTimer);
    stateTimer_->start();
}

TValveSetupForm::~TValveSetupForm() = default;

// Tab position and channel number can differ: if the model lists channels 0 and 2, the second tab
// has index 1 but carries 2. Without a current tab the result is -1, which callers must check
// before they ask the model about a channel.
int32_t TValveSetupForm::Channel() const
{
    const int i = ui_->KanalTabControl->currentIndex();
    return i < 0 ? -1 : ui_->KanalTabControl->tabData(i).toInt();
}

void TValveSetupForm::SetTexts()
{
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    const TValveSetupModel &m = *model_;
    // The mask keeps the low 24 bits of the ID, which fit exactly in the six hex digits shown.
    if (TZRF8Element *e = m.Prvek())
        setWindowTitle(e->Nazev(63, false) + QStringLiteral(" - ") + e->Nazev(255, false) + QStringLiteral(" (ID:") +
                       Hex(e->ID & 0xFFFFFF, 6) + QLatin1Char(')'));
    ui_->ElementLabel->setText(l("Config/Element"));
    ui_->ChannelNameLabel->setText(l("Valve/Config/ChannelName"));
    // The channel is the tab's data, never read back from its caption.
    for (int32_t c : m.Channels()) {
        // Captions count from one while the model counts from zero, so channel 0 is shown as 1.
        const int i = ui_->KanalTabControl->addTab(l("Config/Channel") + QLatin1Char(' ') + QString::number(c + 1));
        ui_->KanalTabControl->setTabData(i, c);
    }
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
    ui_->BaseGroups->Bind(&model_->Base, doc_, true);
    ui_->NewLevelBar->setValue(m.NewLevel());
    // The slider counts half percents. An odd value needs one decimal and an even one none: 155 is
    // shown as 77.5 and 154 as 77. The slider handler and the timer tick use the same format.
    ui_->NewLevelEdit->setText(QString::number(m.NewLevel() / 2.0, 'f', m.NewLevel() % 2 ? 1 : 0));
}

void TValveSetupForm::ConnectControls()
{
    // A change the user made to the shown channel; the page then maps it again.
    auto edited = [this](auto apply) {
        // Wraps a model setter into a slot: it drops the signal while the page is being filled or
        // when no channel is shown, and otherwise puts the current channel before the signal's own
        // arguments. Qt passes all the arguments of a signal to such a generic lambda, so setters
        // for clicked must accept a bool even when they ignore it.
        return [this, apply](auto... v) {
            if (StateInit() || Channel() < 0)
                return;
            apply(Channel(), v...);
            Changed();
        };
    };
    // Switching tabs changes nothing in the model; the page is mapped again so that the same
    // controls show the other channel.
    connect(ui_->KanalTabControl, &QTabBar::currentChanged, this, [this](int) {
        if (!StateInit())
            Changed();
    });
    // The name belongs to the device, so it needs no channel. It needs no StateInit check either,
    // since textEdited is not emitted by setText.
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this](const QString &s) {
        model_->SetDeviceName(s);
        Changed();
    });
    connect(ui_->ChannelNameEdit, &QLineEdit::textEdited, this,
            edited([this](int32_t c, const QString &s) { model_->SetChannelName(c, s); }));
    // valueChanged also fires when updateWidgets moves a slider, so the StateInit check in edited
    // is what keeps this and the next two sliders from writing back during a refresh.
    connect(ui_->MinLevelBar, &QSlider::valueChanged, this,
            edited([this](int32_t c, int v) { model_->SetMinLevel(c, v); }));
    connect(ui_->MaxLevelBar, &QSlider::valueChanged, this,
            edited([this](int32_t c, int v) { model_->SetMaxLevel(c, v); }));
    connect(ui_->ActiveLevelBar, &QSlider::valueChanged, this,
            edited([this](int32_t c, int v) { model_->SetActiveLevel(c, v); }));
    // The model takes both boxes as a pair, so a click on either one reads the two current states.
    // The upper limit's boxes work the same way.
    auto minBoxes = edited([this](int32_t c, bool) {
        model_->SetMinBoxes(c, ui_->MinLevelUsedZeroCheckBox->isChecked(), ui_->MinLevelZeroENCheckBox->isChecked());
    });
    connect(ui_->MinLevelUsedZeroCheckBox, &QCheckBox::clicked, this, minBoxes);
    connect(ui_->MinLevelZeroENCheckBox, &QCheckBox::clicked, this, minBoxes);
    auto maxBoxes = edited([this](int32_t c, bool) {
        model_->SetMaxBoxes(c, ui_->MaxLevelUsedFullCheckBox->isChecked(), ui_->MaxLevel100ENCheckBox->isChecked());
    });
    connect(ui_->MaxLevelUsedFullCheckBox, &QCheckBox::clicked, this, maxBoxes);
    connect(ui_->MaxLevel100ENCheckBox, &QCheckBox::clicked, this, maxBoxes);
    // The period code is read from the item's data because the list is built per channel, and the
    // same position can stand for a different code. activated reports user choices, not the refill
    // in FillPeriodCombo.
    connect(ui_->PWMPeriodCombo, &QComboBox::activated, this,
            edited([this](int32_t c, int i) { model_->SetPeriodCode(c, ui_->PWMPeriodCombo->itemData(i).toInt()); }));
    connect(ui_->Mode26LowRadio, &QRadioButton::clicked, this,
            edited([this](int32_t c, bool) { model_->SetOutputModeLow(c, true); }));
    connect(ui_->Mode26FullRadio, &QRadioButton::clicked, this,
            edited([this](int32_t c, bool) { model_->SetOutputModeLow(c, false); }));
    connect(ui_->PwrOnBox, &QCheckBox::clicked, this, edited([this](int32_t c, bool on) { model_->SetPwrOn(c, on); }));
    auto watchdog = edited([this](int32_t c, bool) {
        // The radios become the mode numbers that updateWidgets maps back: 1 for user, 3 for on, 2
        // for off, and 2 as well if none is ticked. The mode is passed along even when the main
        // box is clear.
        const int32_t mode = ui_->OWDTUserRadio->isChecked() ? 1 : ui_->OWDTOnRadio->isChecked() ? 3 : 2;
        model_->SetWatchdog(c, ui_->OWDTCheckBox->isChecked(), mode);
    });
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(ui_->OWDTCheckBox), static_cast<QAbstractButton *>(ui_->OWDTUserRadio),
          static_cast<QAbstractButton *>(ui_->OWDTOffRadio), static_cast<QAbstractButton *>(ui_->OWDTOnRadio)})
        connect(b, &QAbstractButton::clicked, this, watchdog);
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, [this] {
        if (!StateInit())
            Changed();
    });
    // The level to send: the slider and the typed percentage follow each other.
    connect(ui_->NewLevelBar, &QSlider::valueChanged, this, [this](int v) {
        // The level to send is not a channel setting, so this handler updates the model and the
        // edit but does not call Changed.
        if (StateInit())
            return;
        model_->SetNewLevel(v);
        ui_->NewLevelEdit->setText(QString::number(v / 2.0, 'f', v % 2 ? 1 : 0));
    });
    connect(ui_->NewLevelEdit, &QLineEdit::textEdited, this, [this](const QString &s) {
        // The slider follows only when the model accepts the typed text. Its signals are blocked,
        // or its handler would reformat the edit under the user's cursor, for instance turning an
        // accepted "50.0" into "50".
        if (model_->TypedLevel(s)) {
            const QSignalBlocker block(ui_->NewLevelBar);
            ui_->NewLevelBar->setValue(model_->NewLevel());
        }
    });
    // click does nothing on a disabled button, so Enter obeys the same ControlsEnabled state as
    // the mouse.
    connect(ui_->NewLevelEdit, &QLineEdit::returnPressed, ui_->GoUpButton, &QPushButton::click);
    // Refreshing at once shows the effect of the command without waiting up to 200 ms for the next
    // tick. Reading the state does the same.
    connect(ui_->GoUpButton, &QPushButton::clicked, this, [this] {
        model_->SendLevel();
        ShowChannelState();
    });
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, [this] {
        model_->ReadState();
        ShowChannelState();
    });
}

// Rebuilds the list on each refresh because the codes on offer depend on the channel. If the
// channel's code is not among them, findData returns -1 and the combo shows no selection.
void TValveSetupForm::FillPeriodCombo(int32_t c)
{
    QComboBox *combo = ui_->PWMPeriodCombo;
    combo->clear();
    for (int32_t code : model_->PeriodCodes(c))
        combo->addItem(TValveSetupModel::PeriodText(code), code);
    combo->setCurrentIndex(combo->findData(model_->PeriodCode(c)));
}

// Maps the model to the page and must stay free of edits of its own. Visibility and enabling are
// worked out again on each pass because one setting can change which others apply. With no channel
// the group is hidden and its controls are skipped, as the model's getters need a valid channel
// number.
void TValveSetupForm::updateWidgets()
{
    const TValveSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    const int32_t c = Channel();
    ui_->ChannelGroup->setVisible(c >= 0);
    if (c >= 0) {
        auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
        ui_->ChannelGroup->setTitle(m.ChannelChanged(c) ? l("Config/SettingChange") : l("Config/Setting"));
        SetTextKept(ui_->ChannelNameEdit, m.ChannelName(c));
        ui_->MinLevelBar->setValue(m.MinLevel(c));
        ui_->MinLevelValue->setText(LevelToStr(m.MinLevel(c)));
        ui_->MaxLevelBar->setValue(m.MaxLevel(c));
        ui_->MaxLevelValue->setText(LevelToStr(m.MaxLevel(c)));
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
        // The period, output mode, watchdog and active level controls need a valve channel; the
        // conditions below add their own rules to that.
        const bool valve = m.IsValve(c);
        ui_->PWMPeriodGroupBox->setVisible(valve);
        ui_->Mode26RadioGroup->setVisible(valve && m.OutputModeVisible(c));
        // Both radios are set because an exclusive radio cannot be unticked directly: unticking
        // the checked one has no effect until the other is ticked.
        ui_->Mode26LowRadio->setChecked(m.OutputModeLow(c));
        ui_->Mode26FullRadio->setChecked(!m.OutputModeLow(c));
        FillPeriodCombo(c);
        // Mode 0 clears the box and hides the radios; 1 to 3 tick the matching radio. At 0 the
        // exclusive group may keep its last ticked radio while hidden, and that choice is what the
        // watchdog handler reads when the box is ticked again.
        const int32_t wd = m.WatchdogMode(c);
        ui_->OWDTCheckBox->setVisible(valve && m.WatchdogBoxVisible(c));
        ui_->OWDTCheckBox->setChecked(wd != 0);
        ui_->OWDTRadios->setVisible(valve && wd != 0);
        ui_->OWDTUserRadio->setChecked(wd == 1);
        ui_->OWDTOffRadio->setChecked(wd == 2);
        ui_->OWDTOnRadio->setChecked(wd == 3);
        // One slider serves two meanings; the model decides whether its level is the watchdog
        // level or the ordinary active level, and the title follows.
        ui_->ActiveLevelGroupBox->setTitle(m.ActiveLevelIsWatchdog(c) ? l("Valve/Config/OWDTLevel")
                                                                      : l("Valve/Config/ActiveLevel"));
        ui_->ActiveLevelGroupBox->setVisible(valve && m.ActiveLevelVisible(c));
        ui_->ActiveLevelBar->setValue(m.ActiveLevel(c));
        ui_->ActiveLevelValue->setText(LevelToStr(m.ActiveLevel(c)));
    }
    ui_->BaseGroups->Show();
    ShowChannelState();
}

// Refreshes the live part of the page alone, so the timer can call it five times a second without
// disturbing the setting controls or their focus.
void TValveSetupForm::ShowChannelState()
{
    const TValveSetupModel &m = *model_;
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    // Only channel 0 has a state group.
    ui_->StateGroup->setVisible(m.HasChannel(0) && Channel() == 0);
    ui_->StateGroup->setTitle(l("Config/StateControl"));
    const TValveSetupModel::TStateView s = m.State();
    ui_->ActLevelLabel->setText(s.LevelText);
    ui_->ActLevelLabel->setToolTip(s.LevelHint);
    // A negative status means there is none to show, so the caption, text and lamp disappear
    // together.
    const bool status = s.Status >= 0;
    ui_->StatusCaption->setVisible(status);
    ui_->StatusText->setVisible(status);
    ui_->PwmLed->setVisible(status);
    if (status) {
        static const char *const texts[] = {"Valve/State/StatusOK", "Valve/State/StatusDetect",
                                            "Valve/State/StatusOverHeat", "Valve/State/StatusErr"};
        // The mask keeps the index inside the four-entry table whatever higher bits are set: 5 & 3
        // gives 1.
        ui_->StatusText->setText(l(texts[s.Status & 3]));
        ui_->StatusText->setStyleSheet(s.StatusError ? QStringLiteral("color: red;")
                                                     : QStringLiteral("color: palette(highlight);"));
        ui_->PwmLed->setStyleSheet(QStringLiteral("border-radius: 7px; background: %1;")
                                       .arg(s.PwmOn ? QStringLiteral("red") : QStringLiteral("green")));
    }
    for (QWidget *w : {static_cast<QWidget *>(ui_->GoUpButton), static_cast<QWidget *>(ui_->ReadStateButton),
                       static_cast<QWidget *>(ui_->NewLevelBar), static_cast<QWidget *>(ui_->NewLevelEdit)})
        w->setEnabled(s.ControlsEnabled);
}

// When Tick reports true, the new level is taken from the model. The slider's signals are blocked
// so that the value is not written back as a user's change, which is why the edit has to be filled
// here too. The state display is refreshed on every tick, whatever Tick returns.
void TValveSetupForm::StateGrafikaTimerTimer()
{
    if (model_->Tick()) {
        const QSignalBlocker block(ui_->NewLevelBar);
        ui_->NewLevelBar->setValue(model_->NewLevel());
        const int v = model_->NewLevel();
        ui_->NewLevelEdit->setText(QString::number(v / 2.0, 'f', v % 2 ? 1 : 0));
    }
    ShowChannelState();
}

// The progress callback is unused, since the whole write is the single Apply call.
QString TValveSetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

// Runs the dialog on the stack and blocks until it closes. The result is 1 when it was accepted
// and 2 for any other way of closing.
int32_t TValveSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    TValveSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
