/*
 * Carries values both ways between the state model and the page's widgets. ShowStates and
 * ControlGroupUpdate write the model's values into the widgets; clicks, steps and typed texts go
 * back through the handlers set up in Connect, which change the model and then emit Edited so that
 * the owner can show the result. Two members tie the directions together: loading_ mutes
 * ControlBoxClick while widgets are filled, and a running timer_ means that typed text is still
 * waiting to be taken.
 */
#include "devices/lightreg/ui/TrVzStatePage.h"

#include "base/Services.h"
#include "devices/lightreg/TrVzSetupModel.h"
#include "devices/lightreg/ui/TrVzPageHelpers.h"
#include "ui_TrVzStatePage.h"

#include <QTimer>

#include <algorithm>

using S = TTrVzStateModel;
using namespace TrVzPage;

namespace {
// The text stays on the label until the next call, and ShowStates relies on that: an empty motion
// label tells it that nothing has been shown yet.
void Led(QLabel *l, const QString &text, const char *colour)
{
    l->setText(text);
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; padding: 1px 6px; border-radius: 3px; }")
                         .arg(QLatin1String(colour)));
}
} // namespace

// Both models are kept as references, so they must outlive the page. The lists are filled before
// the handlers are connected.
TTrVzStatePage::TTrVzStatePage(TTrVzSetupModel &model, TTrVzStateModel &state, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVzStatePage>()), m_(model), state_(state)
{
    ui_->setupUi(this);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("ControlChangeTimer"));
    timer_->setSingleShot(true);
    timer_->setInterval(S::ControlTimerMs);
    connect(timer_, &QTimer::timeout, this, &TTrVzStatePage::ChangeTimerTimer);
    // Indicators: they show a state and take no clicks.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui_->StateLevel0Radio, ui_->StateLevel1Radio, ui_->StateLevel2Radio, ui_->StateMode0Radio,
             ui_->StateMode1Radio, ui_->StateMode2Radio, ui_->PirRegDisabledBox})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetTexts();
    Connect();
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TTrVzStatePage::~TTrVzStatePage() = default;

// Looks the path up in the language document of the model's element; without an element LngText
// gets a null document.
QString TTrVzStatePage::L(const char *path) const
{
    return LngText(m_.Prvek() ? m_.Prvek()->lngSoubor : nullptr, QLatin1String(path));
}

// Meant to run once, from the constructor: the lists are appended to, so a second call would
// double their entries.
void TTrVzStatePage::SetTexts()
{
    ui_->StatePirGroup->setTitle(L("RxPir/Config/PresensSensor"));
    ui_->StatePir0ErrLabel->setText(L("RxPir/State/Pir0Err"));
    ui_->StatePir1ErrLabel->setText(L("RxPir/State/Pir1Err"));
    ui_->StatePir2ErrLabel->setText(L("RxPir/State/Pir2Err"));
    ui_->StateLightGroup->setTitle(L("Light/State/ActualLevel"));
    ui_->StateLightErrLabel->setText(L("Light/State/LightErr"));
    ui_->StateWantedGroup->setTitle(L("Regli/Config/WantedLevel"));
    ui_->StateLevel0Radio->setText(L("Regli/State/ModeOff"));
    ui_->StateLevel1Radio->setText(L("Regli/State/ModeLow"));
    ui_->StateLevel2Radio->setText(L("Regli/State/ModeNormal"));
    ui_->StateModeGroup->setTitle(L("Regli/State/ActualMode"));
    ui_->StateMode0Radio->setText(L("Regli/State/ModeAuto"));
    ui_->StateMode1Radio->setText(L("Regli/State/ModeManual"));
    ui_->StateMode2Radio->setText(L("Regli/State/ModeDimm"));
    ui_->HighTimeLeftCaption->setText(L("Regli/State/HighTime"));
    ui_->LowTimeLeftCaption->setText(L("Regli/State/LowTime"));
    ui_->DimmLevelCaption->setText(L("Regli/State/ModeDimm"));
    ui_->PirRegDisabledLabel->setText(L("Regli/State/PirRegDisabled"));
    ui_->PirRegDisabledOnButton->setToolTip(L("Regli/State/PirRegDisabledYes"));
    ui_->PirRegDisabledOffButton->setToolTip(L("Regli/State/PirRegDisabledNo"));

    ui_->StateRegliOutGroup->setTitle(L("Regli/State/ActualOut"));
    ui_->OutLevel1Caption->setText(L("Regli/State/Out1"));
    ui_->OutLevel2Caption->setText(L("Regli/State/Out2"));
    ui_->StateOutOffsetDisabledImage->setToolTip(L("Regli/State/OffsetDisabled"));
    ui_->StateOutOffsetDisabledON->setToolTip(L("Regli/State/OffsetDisabledNo"));
    ui_->StateOutOffsetDisabledOff->setToolTip(L("Regli/State/OffsetDisabledYes"));

    ui_->ControlGroup->setTitle(L("Regli/State/Control"));
    ui_->ControlRegModeLabel->setText(L("Regli/Control/RegliMode"));
    const TZRF8Element *e = m_.Prvek();
    const pugi::xml_document *doc = e ? e->lngSoubor : nullptr;
    // The position in the list is the mode number: ControlBoxClick hands the current index to the
    // model and ControlGroupUpdate selects by c.Mode. RegliMode3 must therefore stay at index 3.
    for (int k = 0; k < 6; ++k)
        ui_->ControlRegModeCombo->addItem(LngText(doc, QStringLiteral("Regli/Control/RegliMode%1").arg(k)));
    ui_->ControlLowTimeLabel->setText(L("Regli/Control/SetLowTime"));
    ui_->ControlHighTimeLabel->setText(L("Regli/Control/SetHighTime"));
    // Both time lists get the same four texts, and here too the index 0 to 3 is the value
    // exchanged with the model.
    for (int k = 0; k < 4; ++k) {
        const QString item = LngText(doc, QStringLiteral("Control/SetXXXTime") + QString::number(k));
        ui_->ControlLowTimeCombo->addItem(item);
        ui_->ControlHighTimeCombo->addItem(item);
    }
    ui_->ControlUserValBox->setText(L("Regli/State/UseNewLevel"));
    ui_->ReadStateButton->setText(L("Buttons/Read"));
    ui_->ReadStateButton->setToolTip(L("Base/State/ReadBtnHint"));
    ui_->IdentGroup->setTitle(L("Regli/State/Identification"));
}

void TTrVzStatePage::Connect()
{
    // The order matters: each Down button stands at an even place and its Up button right after
    // it, because the loop takes the direction from the index. Entry 2 steps HighTime by -1, entry
    // 3 steps it by +1.
    const std::pair<QToolButton *, S::TControlValue> steps[] = {
        {ui_->ControlLowTimeEditDown, S::TControlValue::LowTime},
        {ui_->ControlLowTimeEditUp, S::TControlValue::LowTime},
        {ui_->ControlHighTimeEditDown, S::TControlValue::HighTime},
        {ui_->ControlHighTimeEditUp, S::TControlValue::HighTime},
        {ui_->ControlRegOutEditDown, S::TControlValue::Out},
        {ui_->ControlRegOutEditUp, S::TControlValue::Out},
        {ui_->ControlRegLightEditDown, S::TControlValue::Light},
        {ui_->ControlRegLightEditUp, S::TControlValue::Light}};
    for (size_t i = 0; i < std::size(steps); ++i)
        connect(steps[i].first, &QToolButton::clicked, this,
                [this, which = steps[i].second, dir = i % 2 == 0 ? -1 : +1] {
                    // Typed text is taken first so that the step starts from it. Left waiting, the
                    // old text would be applied when the timer ends and would undo the step.
                    if (timer_->isActive())
                        ChangeTimerTimer();
                    state_.StepControl(which, dir);
                    emit Edited();
                });
    // The activated signal comes only from a user's choice, so selecting an item from code does
    // not come back here.
    connect(ui_->ControlRegModeCombo, &QComboBox::activated, this, [this] { ControlBoxClick(); });
    for (QComboBox *c : {ui_->ControlLowTimeCombo, ui_->ControlHighTimeCombo})
        connect(c, &QComboBox::activated, this, [this] { ControlBoxClick(); });
    connect(ui_->ControlUserValBox, &QCheckBox::clicked, this, [this] { ControlBoxClick(); });
    // Unlike activated, valueChanged also fires when code moves the slider, as ControlGroupUpdate
    // does; the loading_ check in ControlBoxClick drops those calls.
    connect(ui_->ControlRegLightBar, &QSlider::valueChanged, this, [this] { ControlBoxClick(); });
    for (QLineEdit *e :
         {ui_->ControlRegOutEdit, ui_->ControlRegLightEdit, ui_->ControlLowTimeEdit, ui_->ControlHighTimeEdit}) {
        // Starting a running timer restarts it, so the pause counts from the last keystroke.
        connect(e, &QLineEdit::textEdited, this, [this] { timer_->start(); });
        // Enter or leaving the edit ends the wait early. The check keeps a text that was already
        // taken, or never edited, from being applied again.
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (timer_->isActive())
                ChangeTimerTimer();
        });
    }
    const std::pair<QPushButton *, S::TButton> commands[] = {
        {ui_->ControlGoButton, S::TButton::Go},
        {ui_->IdentGoBitBtn, S::TButton::IdentGo},
        {ui_->IdentStopBitBtn, S::TButton::IdentStop},
        {ui_->PirRegDisabledOnButton, S::TButton::PirRegDisabledOn},
        {ui_->PirRegDisabledOffButton, S::TButton::PirRegDisabledOff},
        {ui_->StateOutOffsetDisabledON, S::TButton::OffsetAllowed},
        {ui_->StateOutOffsetDisabledOff, S::TButton::OffsetForbidden}};
    // The button is copied into the capture under its own name, as C++17 does not let a lambda
    // capture a structured binding directly.
    for (const auto &[b, button] : commands)
        connect(b, &QPushButton::clicked, this, [this, button = button] { Send(button); });
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, [this] {
        state_.ReadStates(int64_t(Clock().msec()));
        emit Edited();
    });
}

// There are three cases: a valid regulator state fills everything, an invalid one before anything
// was shown puts placeholders, and a later invalid one leaves the last regulator values standing.
// The sensor errors and the time left come from ps and are updated in each case.
void TTrVzStatePage::ShowStates(const S::TPirState &ps, const S::TRegliState &rs, bool buttons)
{
    // A counter rather than a flag, so that nested loads stay muted until the outermost one ends.
    // A return before the matching decrement would leave ControlBoxClick muted for good.
    ++loading_;
    const std::array<QLabel *, 3> pirErr = {ui_->StatePir0ErrLabel, ui_->StatePir1ErrLabel, ui_->StatePir2ErrLabel};
    for (size_t i = 0; i < 3; ++i)
        pirErr[i]->setVisible(ps.SensorFailed[i]);
    ui_->StateLightErrLabel->setVisible(ps.LightSensorFailed);
    ui_->PirTimeLeftBar->setVisible(ps.TimeLeftVisible);
    // Codes above 65 are shown as 65, so 80 gives the same bar as 65.
    ui_->PirTimeLeftBar->setValue(std::min(ps.TimeLeftCode, 65));
    ui_->PirTimeLeftBar->setToolTip(ps.TimeLeftHint);

    const std::array<QRadioButton *, 3> levels = {ui_->StateLevel0Radio, ui_->StateLevel1Radio, ui_->StateLevel2Radio};
    const std::array<QProgressBar *, 2> outBars = {ui_->OutLevel1Bar, ui_->OutLevel2Bar};
    const std::array<QLabel *, 2> outLabels = {ui_->OutLevel1Label, ui_->OutLevel2Label};
    // The commands towards the regulator: shown as the device's version and state allow.
    const std::initializer_list<QWidget *> commands = {ui_->PirRegDisabledBox,        ui_->PirRegDisabledLabel,
                                                       ui_->PirRegDisabledOnButton,   ui_->PirRegDisabledOffButton,
                                                       ui_->StateOutOffsetDisabledON, ui_->StateOutOffsetDisabledOff};
    if (rs.Valid) {
        Led(ui_->PirStateLed, L(rs.Motion ? "State/PIROn" : "State/PIROff"), rs.Motion ? "red" : "lime");
        Led(ui_->LightStateLed, L(rs.LightHigh ? "State/PIRLightHigh" : "State/PIRLightLow"),
            rs.LightHigh ? "deepskyblue" : "yellow");
        // Level 0, 1 or 2 marks the radio of that index; while dimming, none of the three is
        // marked.
        for (size_t i = 0; i < 3; ++i)
            SetChecked(levels[i], !rs.Dimm && rs.Level == int32_t(i));
        // Dimming wins over Auto, so exactly one of the three modes is marked whatever Auto says.
        SetChecked(ui_->StateMode0Radio, !rs.Dimm && rs.Auto);
        SetChecked(ui_->StateMode1Radio, !rs.Dimm && !rs.Auto);
        SetChecked(ui_->StateMode2Radio, rs.Dimm);
        // The dimming level and the timers take turns: one group is hidden whenever the other is
        // shown.
        ui_->StateDimmGroup->setVisible(rs.Dimm);
        ui_->StateTimerGroup->setVisible(!rs.Dimm);
        ui_->DimmLevelLabel->setText(rs.DimmText);
        const QString range = L("Regli/Config/MinLevel") + QStringLiteral(": ") +
                              TrVzSetup::HalfPercentText(rs.MinLevel) + QStringLiteral(" - 100 %");
        for (size_t i = 0; i < 2; ++i) {
            // QProgressBar ignores a value outside its range and would keep the old one, so the
            // output is capped: 230 becomes 200.
            outBars[i]->setValue(std::min(rs.Out[i], 200));
            outBars[i]->setToolTip(range);
            outLabels[i]->setText(rs.OutText[i]);
        }
        SetChecked(ui_->PirRegDisabledBox, rs.PirControlForbidden);
        ui_->StateOutOffsetDisabledImage->setVisible(rs.OffsetForbidden);
        ui_->HighTimeLeftLabel->setText(rs.NormalTimeText);
        ui_->LowTimeLeftLabel->setText(rs.LowTimeText);
        ui_->WantedLevelLabel->setVisible(rs.WantedVisible);
        ui_->WantedLevelBar->setVisible(rs.WantedVisible);
        ui_->WantedLevelLabel->setText(rs.WantedText);
        // Capped in the same way, here at 248: a wanted value of 255 shows as 248.
        ui_->WantedLevelBar->setValue(std::min(rs.Wanted, 248));
        ui_->ActualLightLabel->setText(rs.ActualText);
        ui_->ActualLightBar->setValue(rs.ActualCode);
        ui_->PirRegDisabledBox->setVisible(rs.PirControlBoxVisible);
        ui_->PirRegDisabledLabel->setVisible(rs.PirControlBoxVisible);
        ui_->PirRegDisabledOnButton->setVisible(rs.PirRegDisabledOnVisible);
        ui_->PirRegDisabledOffButton->setVisible(rs.PirRegDisabledOffVisible);
        ui_->StateOutOffsetDisabledON->setVisible(rs.OffsetButtonsVisible);
        ui_->StateOutOffsetDisabledOff->setVisible(rs.OffsetButtonsVisible);
    } else if (ui_->PirStateLed->text().isEmpty()) {
        // The question mark also ends this case: the label is no longer empty, so the next invalid
        // state changes nothing here.
        Led(ui_->PirStateLed, QStringLiteral("?"), "lightgray");
        Led(ui_->LightStateLed, QStringLiteral("?"), "lightgray");
        ui_->WantedLevelLabel->hide();
        ui_->WantedLevelBar->hide();
        ui_->StateDimmGroup->hide();
        ui_->StateOutOffsetDisabledImage->hide();
        // Until a valid state decides for each widget, the version alone does: 67 shows all six,
        // 66 hides them.
        for (QWidget *w : commands)
            w->setVisible(m_.VerzeSlave > 66);
    }
    // The identification buttons are not in this list; they follow c.Enabled through their group
    // in ControlGroupUpdate.
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->ReadStateButton, ui_->ControlGoButton,
                                                       ui_->PirRegDisabledOnButton, ui_->PirRegDisabledOffButton,
                                                       ui_->StateOutOffsetDisabledON, ui_->StateOutOffsetDisabledOff})
        w->setEnabled(buttons);
    // The read button also tries again after a read was given up.
    if (m_.Online() && !buttons)
        for (int32_t i = 0; i < S::Objects; ++i)
            if (state_.ReadGivenUp(i))
                ui_->ReadStateButton->setEnabled(true);
    --loading_;
}

// Loads the control command from the model into its widgets, to be called after anything that may
// have changed it.
void TTrVzStatePage::ControlGroupUpdate()
{
    ++loading_;
    const S::TControl c = state_.Control();
    ui_->ControlGroup->setEnabled(c.Enabled);
    ui_->IdentGroup->setEnabled(c.Enabled);
    // Go needs both methods: it is visible only with c.Enabled here and clickable only with
    // buttons in ShowStates.
    ui_->ControlGoButton->setVisible(c.Enabled);
    SelectIndex(ui_->ControlRegModeCombo, c.Mode);
    SetChecked(ui_->ControlUserValBox, c.UserVal);
    ui_->ControlOwnRow->setVisible(c.UserVal);
    SetSlider(ui_->ControlRegLightBar, c.Light);
    const std::array<QLineEdit *, 2> timeEdits = {ui_->ControlLowTimeEdit, ui_->ControlHighTimeEdit};
    // While typed text waits, the edits are left alone, or a refresh would overwrite a half-typed
    // number. The lists, the box and the slider are still updated.
    if (!timer_->isActive()) {
        SetTextKept(ui_->ControlRegLightEdit, c.LightText);
        SetTextKept(ui_->ControlRegOutEdit, c.OutText);
        for (size_t i = 0; i < 2; ++i)
            SetTextKept(timeEdits[i], c.TimeText[i]);
    }
    const std::array<QComboBox *, 2> timeCombos = {ui_->ControlLowTimeCombo, ui_->ControlHighTimeCombo};
    const std::array<QWidget *, 2> timeRows = {ui_->ControlLowTimeEditRow, ui_->ControlHighTimeEditRow};
    for (size_t i = 0; i < 2; ++i) {
        SelectIndex(timeCombos[i], c.TimeItem[i]);
        // The edit row of a time appears only for the list choices for which the model asks for a
        // typed value.
        timeRows[i]->setVisible(c.TimeEditVisible[i]);
    }
    --loading_;
}

// Runs on the timeout and is also called directly by the steps, the edits and Send when text is
// waiting.
void TTrVzStatePage::ChangeTimerTimer()
{
    // Stopped first, so that a direct call is not followed by a second one at the timeout, and so
    // that the refresh after Edited may write the edits again.
    timer_->stop();
    // All four texts go together, including those the user did not touch.
    state_.ApplyControlEdits(ui_->ControlRegOutEdit->text(), ui_->ControlRegLightEdit->text(),
                             ui_->ControlLowTimeEdit->text(), ui_->ControlHighTimeEdit->text());
    emit Edited();
}

// The one handler for the lists, the own-value box and the slider: it passes all their values at
// once, whichever of them changed.
void TTrVzStatePage::ControlBoxClick()
{
    if (loading_)
        return;
    state_.ControlBoxClick(ui_->ControlRegModeCombo->currentIndex(), ui_->ControlLowTimeCombo->currentIndex(),
                           ui_->ControlHighTimeCombo->currentIndex(), ui_->ControlUserValBox->isChecked(),
                           ui_->ControlRegLightBar->value());
    emit Edited();
}

void TTrVzStatePage::Send(S::TButton button)
{
    // The command must carry what was just typed, even if the pause has not ended.
    if (timer_->isActive())
        ChangeTimerTimer();
    // The identification time goes along with each command, not only with the identification ones.
    state_.Send(button, ui_->IdentTimeSpin->value(), int64_t(Clock().msec()));
    emit Edited();
}
