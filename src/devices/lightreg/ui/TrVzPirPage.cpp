/*
 * Shows a PIR page state handed in by the owner and takes edits back along two paths. Typed time,
 * light and sensitivity wait for a pause, then go to the model through ApplyTyped. The lists and
 * transmission boxes are not stored here: BoxClicked asks the owner to collect them with Boxes.
 * The trimmer boxes and step buttons change the model directly. Edited follows a change made here,
 * and the owner reloads the page with Show.
 */
#include "devices/lightreg/ui/TrVzPirPage.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/lightreg/ui/TrVzPageHelpers.h"
#include "model/Element.h"
#include "ui_TrVzPirPage.h"

#include <QTimer>

using M = TTrVzSetupModel;
using namespace TrVzPage;

TTrVzPirPage::TTrVzPirPage(TTrVzSetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVzPirPage>()), m_(model)
{
    ui_->setupUi(this);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("PirChangeTimer"));
    // Single shot with a restart at each keystroke: the pause counts from the last key, and one
    // burst of typing is applied once.
    timer_->setSingleShot(true);
    timer_->setInterval(M::ChangeTimerMs);
    connect(timer_, &QTimer::timeout, this, &TTrVzPirPage::ChangeTimerTimer);
    SetTexts();
    Connect();
}

TTrVzPirPage::~TTrVzPirPage() = default;

QString TTrVzPirPage::L(const QString &path) const
{
    // Without an element in the model the lookup runs with a null file instead of reading through
    // a null pointer.
    return LngText(m_.Prvek() ? m_.Prvek()->lngSoubor : nullptr, path);
}

// Runs once, from the constructor. addItems and addItem append to the lists, so a second call
// would double their entries and shift the meaning of the indexes.
void TTrVzPirPage::SetTexts()
{
    auto l = [this](const char *path) { return L(QLatin1String(path)); };
    ui_->PirSetupGroup->setTitle(l("Config/Parameters"));
    ui_->TrimBox->setText(l("RxPir/Config/TrimSetup") + QStringLiteral(" (TIME,LIGHT)"));
    ui_->TimeSetupLabel->setText(l("Config/PIRTimer"));
    ui_->LightSetupLabel->setText(l("Config/PIRLight"));
    ui_->PirTCModeBox->setText(l("RxPir/Config/TrimSetup") + QStringLiteral(" (SENS)"));
    ui_->InsensLabel->setText(l("Config/PIRInsensitivity"));
    ui_->PirModeLabel->setText(l("Config/PIRMode"));
    ui_->PirModeCombo->addItems({l("Config/PIRModeA"), l("Config/PIRModeB")});
    ui_->PirPONBox->setText(l("RxPir/Config/PIRPOn"));
    SetTxTexts(ui_->PirTxGroup, l("Base/Config/TxSetup"), QStringLiteral("Base/"),
               {ui_->PirTxBox, ui_->PirTxRepeatBox, ui_->PirTxACKBox}, m_.Prvek());
    ui_->RegControlGroup->setTitle(l("Config/RegControl"));
    ui_->PirTModeBox->setText(l("Config/PIRTM"));
    ui_->ActOnGroup->setTitle(l("Config/PIROn"));
    ui_->ActOffGroup->setTitle(l("Config/PIROff"));
    // The regulator mode, then the low and normal times; one list of time actions serves both.
    const char *labels[] = {"Control/RegliMode", "Control/SetLowTime", "Control/SetHighTime"};
    // The labels differ for the low and normal time, but the items come from one set of texts, so
    // the prefix array repeats its last entry.
    const char *prefixes[] = {"Control/RegliMode", "Control/SetXXXTime", "Control/SetXXXTime"};
    const int counts[] = {6, 3, 3};
    const std::array<QLabel *, 3> onLabels = {ui_->PIROnLabel, ui_->LowTimeOnLabel, ui_->HighTimeOnLabel};
    const std::array<QLabel *, 3> offLabels = {ui_->PIROffLabel, ui_->LowTimeOffLabel, ui_->HighTimeOffLabel};
    const std::array<QComboBox *, 3> on = {ui_->PIROnCombo, ui_->LowTimeOnCombo, ui_->HighTimeOnCombo};
    const std::array<QComboBox *, 3> off = {ui_->PIROffCombo, ui_->LowTimeOffCombo, ui_->HighTimeOffCombo};
    for (size_t i = 0; i < 3; ++i) {
        onLabels[i]->setText(l(labels[i]));
        offLabels[i]->setText(l(labels[i]));
        // The item's position is its value: k runs from 0 to 5 for the regulator mode
        // ("Control/RegliMode0" to "Control/RegliMode5") and from 0 to 2 for the times. Show and
        // Boxes exchange these positions with the model, so the order must stay.
        for (int k = 0; k < counts[i]; ++k) {
            const QString item = L(QLatin1String(prefixes[i]) + QString::number(k));
            on[i]->addItem(item);
            off[i]->addItem(item);
        }
    }
}

void TTrVzPirPage::Connect()
{
    for (QLineEdit *e : {ui_->TimeEdit, ui_->LightEdit, ui_->SensEdit}) {
        // textEdited comes from the user's typing and not from setText, so loading the page does
        // not start the pause.
        connect(e, &QLineEdit::textEdited, this, [this] {
            // The model's flag is raised at the keystroke itself, before the text has been read or
            // found valid.
            m_.ChangeObjPIR = true;
            timer_->start();
        });
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // Leaving an edit without having typed finds the timer stopped and stores nothing.
            if (timer_->isActive())
                ChangeTimerTimer();
        });
    }
    for (QCheckBox *b : {ui_->TrimBox, ui_->PirTCModeBox, ui_->PirPONBox})
        connect(b, &QCheckBox::clicked, this, [this] {
            if (loading_)
                return;
            m_.SetTrimBoxes(ui_->TrimBox->isChecked(), ui_->PirTCModeBox->isChecked(), ui_->PirPONBox->isChecked());
            emit Edited();
        });
    auto click = [this] {
        if (!loading_)
            emit BoxClicked();
    };
    // activated reports a choice by the user, also when the same item is picked again; an index
    // set by Show does not raise it.
    for (QComboBox *c : {ui_->PirModeCombo, ui_->PIROnCombo, ui_->LowTimeOnCombo, ui_->HighTimeOnCombo,
                         ui_->PIROffCombo, ui_->LowTimeOffCombo, ui_->HighTimeOffCombo})
        connect(c, &QComboBox::activated, this, click);
    for (QCheckBox *b : {ui_->PirTxBox, ui_->PirTxRepeatBox, ui_->PirTxACKBox, ui_->PirTModeBox})
        connect(b, &QCheckBox::clicked, this, click);
    auto step = [this](QToolButton *b, void (M::*fn)(int32_t), int32_t dir) {
        connect(b, &QToolButton::clicked, this, [this, fn, dir] {
            // Text still waiting is taken first, because the step works on the model's value and
            // not on the edit's text. With 50 stored and 80 typed, stepping at once would start
            // from 50.
            if (timer_->isActive())
                ChangeTimerTimer();
            (m_.*fn)(dir);
            emit Edited();
        });
    };
    step(ui_->TimeSpinDown, &M::StepPirTime, -1);
    step(ui_->TimeSpinUp, &M::StepPirTime, +1);
    step(ui_->LightSpinDown, &M::StepPirLight, -1);
    step(ui_->LightSpinUp, &M::StepPirLight, +1);
}

void TTrVzPirPage::Show(const M::TPirPage &p)
{
    // A counter rather than a flag, so that a nested load would not end the outer one early.
    ++loading_;
    SetChecked(ui_->TrimBox, p.Trim);
    // One running pause protects the three edits together, even those without the focus, since
    // ApplyTyped will read them all.
    if (!timer_->isActive()) {
        SetTextKept(ui_->TimeEdit, p.TimeText);
        SetTextKept(ui_->LightEdit, p.LightText);
        SetTextKept(ui_->SensEdit, QString::number(p.Sens));
    }
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->TimeEdit, ui_->LightEdit, ui_->TimeSpinDown,
                                                       ui_->TimeSpinUp, ui_->LightSpinDown, ui_->LightSpinUp})
        w->setEnabled(p.TimeLightEnabled);
    SetChecked(ui_->PirTCModeBox, p.TCMode);
    ui_->PirTCModeBox->setVisible(p.TCModeVisible);
    ui_->SensEdit->setEnabled(p.SensEnabled);
    ui_->InsensLabel->setEnabled(p.SensEnabled);
    SelectIndex(ui_->PirModeCombo, p.ModeItem);
    // The model supplies a text path here, not a finished caption, so the label can change with
    // the state shown.
    ui_->TimeSetupLabel->setText(L(p.TimeSetupLabel));
    SetChecked(ui_->PirPONBox, p.PON);
    ui_->PirPONBox->setVisible(p.PONVisible);
    ShowTx({ui_->PirTxBox, ui_->PirTxRepeatBox, ui_->PirTxACKBox}, p.Tx, p.Repeat, p.Ack, p.TxEnabled,
           p.RepeatAckEnabled);
    SetChecked(ui_->PirTModeBox, p.TMode);
    ui_->PirTModeBox->setVisible(p.TModeVisible);
    ui_->PirTModeBox->setToolTip(p.TModeHint);
    const std::array<QComboBox *, 3> on = {ui_->PIROnCombo, ui_->LowTimeOnCombo, ui_->HighTimeOnCombo};
    const std::array<QComboBox *, 3> off = {ui_->PIROffCombo, ui_->LowTimeOffCombo, ui_->HighTimeOffCombo};
    for (size_t i = 0; i < 3; ++i) {
        SelectIndex(on[i], p.On[i]);
        SelectIndex(off[i], p.Off[i]);
    }
    ui_->ActOnGroup->setEnabled(p.ActOnEnabled);
    ui_->ActOffGroup->setVisible(p.ActOffVisible);
    ui_->ActOffGroup->setEnabled(p.ActOffEnabled);
    --loading_;
}

// A snapshot of the controls that changes nothing. A list without a selection yields -1, which is
// passed on as it is.
M::TPirBoxes TTrVzPirPage::Boxes() const
{
    M::TPirBoxes b;
    b.ModeItem = ui_->PirModeCombo->currentIndex();
    const std::array<QComboBox *, 3> on = {ui_->PIROnCombo, ui_->LowTimeOnCombo, ui_->HighTimeOnCombo};
    const std::array<QComboBox *, 3> off = {ui_->PIROffCombo, ui_->LowTimeOffCombo, ui_->HighTimeOffCombo};
    for (size_t i = 0; i < 3; ++i) {
        b.On[i] = on[i]->currentIndex();
        b.Off[i] = off[i]->currentIndex();
    }
    b.TMode = ui_->PirTModeBox->isChecked();
    b.Tx = ui_->PirTxBox->isChecked();
    b.Repeat = ui_->PirTxRepeatBox->isChecked();
    b.Ack = ui_->PirTxACKBox->isChecked();
    return b;
}

bool TTrVzPirPage::ApplyTyped()
{
    // Stopped before the texts are read, so the same typing is not applied again by a later
    // timeout.
    timer_->stop();
    // The light text comes first in this call, before time and sensitivity. All three are plain
    // strings, so the compiler would not notice a swap.
    return m_.ApplyPirEdits(ui_->LightEdit->text(), ui_->TimeEdit->text(), ui_->SensEdit->text());
}

void TTrVzPirPage::FocusInvalid()
{
    ui_->LightEdit->setFocus();
    ui_->LightEdit->selectAll();
}

// Reached from the timeout, from leaving an edit and from a step button. The timer is already
// stopped when the warning opens, so an edit that loses the focus to it does not start a second
// round.
void TTrVzPirPage::ChangeTimerTimer()
{
    if (!ApplyTyped()) {
        Prompt().Ask(TPromptKind::Warning, window()->windowTitle(),
                     LngText(QStringLiteral("RxPir/Config/InvalidValue")), TPromptAnswer::Ok);
        FocusInvalid();
        // Edited is not sent for refused text, so the owner is not told of a change and the text
        // stays for correction.
        return;
    }
    emit Edited();
}
