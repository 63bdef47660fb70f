/*
 * Shows the model's regulator page and returns edits in three ways. Typed texts wait for a pause
 * and are then applied together. Step buttons and the wanted-level sliders change one
 * configuration byte, after any waiting text has been taken. The remaining lists, radio buttons,
 * boxes and output sliders are read as one set by BoxClick. Each way ends in Edited, and the owner
 * reloads the page with Show.
 */
#include "devices/lightreg/ui/TrVzRegliPage.h"

#include "devices/lightreg/ui/TrVzPageHelpers.h"
#include "ui_TrVzRegliPage.h"

#include <QTimer>

#include <algorithm>

using M = TTrVzSetupModel;
using namespace TrVzPage;

TTrVzRegliPage::TTrVzRegliPage(TTrVzSetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVzRegliPage>()), m_(model)
{
    ui_->setupUi(this);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("RegliChangeTimer"));
    timer_->setSingleShot(true);
    timer_->setInterval(M::ChangeTimerMs);
    connect(timer_, &QTimer::timeout, this, &TTrVzRegliPage::ChangeTimerTimer);
    SetTexts();
    Connect();
}

TTrVzRegliPage::~TTrVzRegliPage() = default;

QString TTrVzRegliPage::L(const char *path) const
{
    return LngText(m_.Prvek() ? m_.Prvek()->lngSoubor : nullptr, QLatin1String(path));
}

// Runs once, from the constructor, since the list items are appended. The module version and the
// number of low-leave items are read here as well, so the model must know them before the page is
// created; a later change does not reach these captions.
void TTrVzRegliPage::SetTexts()
{
    ui_->RegliValueGroup->setTitle(L("Regli/Config/WantedLevel"));
    ui_->LightValueEditLabel->setText(L("Regli/Config/Normal"));
    ui_->LightValueLowEditLabel->setText(L("Regli/Config/Low"));
    ui_->LightValueLowOffEditLabel->setText(L("Regli/Config/Off"));
    ui_->OffTimeEditLabel->setText(L("Regli/Config/OffTime"));

    ui_->RegliParamGroup->setTitle(L("Regli/Config/Parametrs"));
    ui_->HysteresisLabel->setText(L("Regli/Config/Hysteresis"));
    ui_->RegliHysterezeCombo->addItems(m_.HysteresisItems());
    ui_->HysteresisUnitLabel->setText(m_.HysteresisUnit());
    ui_->StepPeriodLabel->setText(L("Regli/Config/StepPeriod"));
    ui_->TransmitPeriodLabel->setText(L("Regli/Config/RepeatPeriod"));

    ui_->RegliPONGroup->setTitle(L("Regli/Config/PwrState"));
    const char *ponTexts[] = {"Regli/State/ModeOff", "Regli/State/ModeAuto", "Regli/State/ModeLow",
                              "Regli/State/ModeNormal", "Regli/Config/PwrStateRestore"};
    // The position in this array is the power-on state's number, 0 to 4. Show and BoxClick repeat
    // the same order.
    const std::array<QRadioButton *, 5> pon = {ui_->RegliPON0, ui_->RegliPON1, ui_->RegliPON2, ui_->RegliPON3,
                                               ui_->RegliPON4};
    for (size_t i = 0; i < pon.size(); ++i)
        pon[i]->setText(L(ponTexts[i]));

    ui_->RegliOutputGroup->setTitle(L("Regli/Config/Outputs"));
    ui_->MinLevelLabelLabel->setText(L("Regli/Config/MinLevel"));
    ui_->OffsetLevelLabelLabel->setText(L("Regli/Config/OffsetLevel"));
    ui_->InitLevelEditLabel->setText(L("Control/InitLevel"));

    // From module version 66 the first ramp serves both directions and the second is the manual
    // one.
    ui_->RegDimmSetupGroup->setTitle(L("Regli/Config/DimmSetup"));
    const bool newer = m_.VerzeSlave > 65;
    // Version 65 still shows separate rise and decay captions; version 66 shows both on the first
    // list and "manual" on the second.
    ui_->RiseTimeLabel->setText(newer ? L("Config/Rise") + QStringLiteral("/") + L("Config/Decay") : L("Config/Rise"));
    ui_->DecayTimeLabel->setText(newer ? L("Config/Manual") : L("Config/Decay"));

    ui_->RegAutoSetupGroup->setTitle(L("Regli/Config/AutoSetup"));
    ui_->LowLeaveBox->addItems({L("Regli/Config/AutoFull"), L("Regli/Config/AutoLeave")});
    // The third choice is added last, so the positions of the first two are the same with and
    // without it.
    if (m_.LowLeaveItemCount() > 2)
        ui_->LowLeaveBox->addItem(L("Regli/Config/AutoOff"));
    ui_->HighTimeEditLabel->setText(L("Control/SetHighTime"));
    ui_->LowTimeEditLabel->setText(L("Control/SetLowTime"));
    ui_->LowTimePreloadEditLabel->setText(L("Regli/Config/LowTimePreload"));

    SetTxTexts(ui_->RegLiTxGroup, L("Regli/Config/TxSetup"), QString(),
               {ui_->RegliTxBox, ui_->RegliTxRepeatBox, ui_->RegliTxAckBox}, m_.Prvek());
}

// Wires one edit with its two step buttons. cfgByte names the configuration byte that the buttons
// step, and time picks the time stepping instead of the light one. The edit itself does not use
// cfgByte, as typed texts are applied for the whole page at once.
void TTrVzRegliPage::ConnectEditRow(QLineEdit *edit, QToolButton *down, QToolButton *up, int32_t cfgByte, bool time)
{
    connect(edit, &QLineEdit::textEdited, this, [this] {
        // The flag goes up with the first key, while the text itself is read only after the pause,
        // which starts anew at each key.
        m_.ChangeObjRegLi = true;
        timer_->start();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        // Leaving the edit ends the pause early; when nothing was typed there is nothing to apply.
        if (timer_->isActive())
            ChangeTimerTimer();
    });
    for (const auto &bd : {std::pair{down, -1}, std::pair{up, +1}})
        connect(bd.first, &QToolButton::clicked, this, [this, cfgByte, time, dir = bd.second] {
            // The step starts from the model's value, so waiting text is stored first; otherwise
            // the step would ignore what was just typed.
            if (timer_->isActive())
                ChangeTimerTimer();
            // Byte 5 is tested before time because its row passes false and would otherwise be
            // stepped as a light level. For comparison, the down button of byte 7 calls
            // StepRegliTime(7, -1) and the up button of byte 4 calls StepRegliLight(4, +1).
            if (cfgByte == 5)
                m_.StepInitLevel(dir);
            else if (time)
                m_.StepRegliTime(cfgByte, dir);
            else
                m_.StepRegliLight(cfgByte, dir);
            emit Edited();
        });
}

void TTrVzRegliPage::Connect()
{
    // The wanted levels: configuration bytes 4 (normal), 3 (low) and 6 (switch-off).
    const std::array<std::pair<QSlider *, int32_t>, 3> bars = {
        std::pair{ui_->LightValueBar, 4}, std::pair{ui_->LightValueLowBar, 3}, std::pair{ui_->LightValueLowOffBar, 6}};
    ConnectEditRow(ui_->LightValueEdit, ui_->LightValueEditDown, ui_->LightValueEditUp, 4, false);
    ConnectEditRow(ui_->LightValueLowEdit, ui_->LightValueLowEditDown, ui_->LightValueLowEditUp, 3, false);
    ConnectEditRow(ui_->LightValueLowOffEdit, ui_->LightValueLowOffEditDown, ui_->LightValueLowOffEditUp, 6, false);
    // The capture copies cfgByte under its own name because a structured binding cannot be
    // captured directly before C++20.
    for (const auto &[bar, cfgByte] : bars)
        connect(bar, &QSlider::valueChanged, this, [this, cfgByte = cfgByte](int v) {
            if (loading_)
                return;
            // Taking the typed text emits Edited, and a listener may reload the sliders at that
            // point. The new position is safe in v, so it is still the one stored below.
            if (timer_->isActive())
                ChangeTimerTimer();
            m_.RegliLightTrack(cfgByte, v);
            emit Edited();
        });
    // The bytes given here must agree with the texts Show puts into the same edits: 7 is the
    // switch-off time, 5 the initial level, 10 the normal time, 9 the low time and 11 the preload.
    ConnectEditRow(ui_->OffTimeEdit, ui_->OffTimeEditDown, ui_->OffTimeEditUp, 7, true);
    ConnectEditRow(ui_->InitLevelEdit, ui_->InitLevelEditDown, ui_->InitLevelEditUp, 5, false);
    ConnectEditRow(ui_->HighTimeEdit, ui_->HighTimeEditDown, ui_->HighTimeEditUp, 10, true);
    ConnectEditRow(ui_->LowTimeEdit, ui_->LowTimeEditDown, ui_->LowTimeEditUp, 9, true);
    ConnectEditRow(ui_->LowTimePreloadEdit, ui_->LowTimePreloadEditDown, ui_->LowTimePreloadEditUp, 11, true);

    for (QRadioButton *r : {ui_->RegliPON0, ui_->RegliPON1, ui_->RegliPON2, ui_->RegliPON3, ui_->RegliPON4})
        connect(r, &QRadioButton::clicked, this, [this] { BoxClick(); });
    // valueChanged also fires while the slider is dragged, so each intermediate position is
    // stored. SetSlider blocks the signal when the page is loaded.
    for (QSlider *b : {ui_->MinLevelBar, ui_->OffsetLevelBar})
        connect(b, &QSlider::valueChanged, this, [this] { BoxClick(); });
    for (QCheckBox *b : {ui_->RegliTxBox, ui_->RegliTxRepeatBox, ui_->RegliTxAckBox})
        connect(b, &QCheckBox::clicked, this, [this] { BoxClick(); });
    for (QComboBox *c : {ui_->RegliHysterezeCombo, ui_->RegliStepIntervalCombo, ui_->RegliTransmitPeriodCombo,
                         ui_->RiseTimeCombo, ui_->DecayTimeCombo, ui_->LowLeaveBox})
        connect(c, &QComboBox::activated, this, [this] { BoxClick(); });
}

void TTrVzRegliPage::Show()
{
    ++loading_;
    // One snapshot is taken for the whole load, so the controls show a single state of the model.
    const M::TRegliPage p = m_.RegliPage();
    ShowTx({ui_->RegliTxBox, ui_->RegliTxRepeatBox, ui_->RegliTxAckBox}, p.Tx.Tx, p.Tx.Repeat, p.Tx.Ack, p.Tx.TxEnabled,
           p.Tx.RepeatAckEnabled);
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->TransmitPeriodLabel, ui_->TransmitPeriodUnitLabel,
                                                       ui_->RegliTransmitPeriodCombo})
        w->setVisible(p.PeriodVisible);
    SelectIndex(ui_->RegliHysterezeCombo, p.Hyst);
    SelectIndex(ui_->RegliStepIntervalCombo, p.Step);
    SelectIndex(ui_->RegliTransmitPeriodCombo, p.Period);
    ui_->RegliPONGroup->setEnabled(p.PONEnabled);
    const std::array<QRadioButton *, 5> pon = {ui_->RegliPON0, ui_->RegliPON1, ui_->RegliPON2, ui_->RegliPON3,
                                               ui_->RegliPON4};
    // Radio buttons are exclusive by default, and Qt does not let the checked one be switched off
    // directly. The old button goes off when the matching one is checked.
    for (size_t i = 0; i < pon.size(); ++i)
        SetChecked(pon[i], int(i) == p.PON);
    SetSlider(ui_->MinLevelBar, p.MinLevel);
    ui_->MinLevelLabel->setText(p.MinLevelText);
    SetSlider(ui_->OffsetLevelBar, p.OffsetBar);
    ui_->OffsetLevelLabel->setText(p.OffsetText);
    SelectIndex(ui_->RiseTimeCombo, p.Rise);
    SelectIndex(ui_->DecayTimeCombo, p.Decay);
    SelectIndex(ui_->LowLeaveBox, p.LowLeave);
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->LowTimePreloadEditLabel, ui_->LowTimePreloadEdit,
                                                       ui_->LowTimePreloadEditDown, ui_->LowTimePreloadEditUp})
        w->setEnabled(p.PreloadEnabled);
    // Typed values waiting for the pause stay as typed.
    if (!timer_->isActive()) {
        SetTextKept(ui_->LightValueEdit, p.NormalText);
        SetTextKept(ui_->LightValueLowEdit, p.LowText);
        SetTextKept(ui_->LightValueLowOffEdit, p.OffText);
        SetTextKept(ui_->InitLevelEdit, p.InitLevelText);
        SetTextKept(ui_->OffTimeEdit, p.OffTimeText);
        SetTextKept(ui_->LowTimeEdit, p.LowTimeText);
        SetTextKept(ui_->HighTimeEdit, p.NormalTimeText);
        SetTextKept(ui_->LowTimePreloadEdit, p.PreloadText);
    }
    // Unlike the edits, the sliders follow the model even while typed text is waiting, so for that
    // time the two may differ.
    SetSlider(ui_->LightValueBar, p.Normal);
    SetSlider(ui_->LightValueLowBar, p.Low);
    SetSlider(ui_->LightValueLowOffBar, p.Off);
    // The switch-off level and its time are shown or hidden together.
    ui_->LevelRow2->setVisible(p.OffControlsVisible);
    ui_->OffTimeRow->setVisible(p.OffControlsVisible);
    --loading_;
}

// Collects the eight edits as raw text, whichever of them was changed; reading them is left to the
// model. HighTimeEdit supplies the normal time, just as Show fills it from NormalTimeText.
M::TRegliEdits TTrVzRegliPage::Edits() const
{
    M::TRegliEdits e;
    e.InitLevel = ui_->InitLevelEdit->text();
    e.Normal = ui_->LightValueEdit->text();
    e.Low = ui_->LightValueLowEdit->text();
    e.Off = ui_->LightValueLowOffEdit->text();
    e.Preload = ui_->LowTimePreloadEdit->text();
    e.OffTime = ui_->OffTimeEdit->text();
    e.NormalTime = ui_->HighTimeEdit->text();
    e.LowTime = ui_->LowTimeEdit->text();
    return e;
}

void TTrVzRegliPage::ChangeTimerTimer()
{
    // Edit rows and sliders call this directly while the pause is still running. Without the stop,
    // the timeout would apply the same texts a second time.
    timer_->stop();
    m_.ApplyRegliEdits(Edits());
    emit Edited();
}

void TTrVzRegliPage::BoxClick()
{
    // Checked before anything is read, since during Show some controls hold new values and others
    // old ones.
    if (loading_)
        return;
    // The choice is copied out of the controls before typed text is applied, so that what the user
    // just picked is what gets stored.
    M::TRegliBoxes b;
    // A list without a selection reports -1, which is sent as 0, the first item.
    b.Hyst = std::max(ui_->RegliHysterezeCombo->currentIndex(), 0);
    b.Step = std::max(ui_->RegliStepIntervalCombo->currentIndex(), 0);
    b.Period = std::max(ui_->RegliTransmitPeriodCombo->currentIndex(), 0);
    const std::array<QRadioButton *, 5> pon = {ui_->RegliPON0, ui_->RegliPON1, ui_->RegliPON2, ui_->RegliPON3,
                                               ui_->RegliPON4};
    // If no button is checked, PON keeps the value that TRegliBoxes starts with.
    for (size_t i = 0; i < pon.size(); ++i)
        if (pon[i]->isChecked())
            b.PON = int32_t(i);
    b.MinLevel = ui_->MinLevelBar->value();
    b.OffsetBar = ui_->OffsetLevelBar->value();
    b.Rise = std::max(ui_->RiseTimeCombo->currentIndex(), 0);
    b.Decay = std::max(ui_->DecayTimeCombo->currentIndex(), 0);
    b.LowLeave = ui_->LowLeaveBox->currentIndex();
    b.Tx = ui_->RegliTxBox->isChecked();
    b.Repeat = ui_->RegliTxRepeatBox->isChecked();
    b.Ack = ui_->RegliTxAckBox->isChecked();
    // What was typed is taken first, without mapping the page again over the choice just made.
    if (timer_->isActive()) {
        // ChangeTimerTimer is not used here because it would emit Edited between the two steps.
        // This way the listener hears once, when both the texts and the choice are in the model.
        timer_->stop();
        m_.ApplyRegliEdits(Edits());
    }
    m_.RegliBoxClick(b);
    emit Edited();
}
