/*
 * Runs the setup of a roller drive: its configuration values, direct movement commands and the
 * records of its local buttons, all held by a TRollDesignSetupModel. Typed text waits in one
 * pending edit until TakePending hands it to the model, on a timer, on leaving the field, or
 * before an action that depends on it. A refused text stays marked as bad and holds back tab
 * changes, steps and OK. Commands and reads start a state poll, and a one-second timer repeats the
 * read for as long as the model asks. updateWidgets copies the model back without touching text
 * still being typed.
 */
#include "devices/actuators/ui/RollDesignSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devices/actuators/RollCoding.h"
#include "devices/actuators/ui/RelayDesignSetupForm.h"
#include "model/Element.h"
#include "ui_RollDesignSetupForm.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QTabBar>
#include <QTimer>

namespace {
using M = TRollDesignSetupModel;
constexpr int kPollMs = 100;

void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

// The order matters: SetTexts adds the tabs before ConnectControls listens to them, and
// ConnectEdits fills the roles that updateWidgets walks through before InitDialog is called. The
// first state read comes last, and only online.
TRollDesignSetupForm::TRollDesignSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TRollDesignSetupForm>()),
      model_(std::make_unique<M>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // A typed value is taken over 2 s after the last key, or when its edit is left.
    processTimer_ = new QTimer(this);
    processTimer_->setObjectName(QStringLiteral("ProcessTimer"));
    processTimer_->setSingleShot(true);
    processTimer_->setInterval(2000);
    // Changed follows whether or not the text was accepted: the other fields are refreshed either
    // way, and a refused field keeps its text.
    connect(processTimer_, &QTimer::timeout, this, [this] {
        TakePending();
        Changed();
    });
    // While the drive moves, or until a go-to has settled, the state is read again a second later.
    stateReadTimer_ = new QTimer(this);
    stateReadTimer_->setObjectName(QStringLiteral("ObjStateReadTimer"));
    stateReadTimer_->setSingleShot(true);
    stateReadTimer_->setInterval(1000);
    // One link of a chain: the read starts a poll, and PollStates starts this timer again while
    // the model still wants a later read. The chain ends when the model no longer asks for one.
    connect(stateReadTimer_, &QTimer::timeout, this, [this] {
        model_->LaterRead();
        StartStatePoll(kPollMs);
        Changed();
    });
    SetTexts();
    BuildChoices();
    ConnectControls();
    ConnectEdits();
    // The times and the places take turns in one place, which keeps the room of the larger:
    // the window keeps its size whichever tab or button function is chosen.
    for (QWidget *w : {static_cast<QWidget *>(ui_->TimeGroup), static_cast<QWidget *>(ui_->PosPanel),
                       static_cast<QWidget *>(ui_->OpenGroup), static_cast<QWidget *>(ui_->CloseGroup)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    InitDialog();
    if (model_->Online()) {
        model_->ReadState();
        StartStatePoll(kPollMs);
    }
}

TRollDesignSetupForm::~TRollDesignSetupForm() = default;

// To be called once and before ConnectControls. A second call would add the tabs again, and
// QTabBar makes the first added tab current and reports it, which at this point reaches no
// handler.
void TRollDesignSetupForm::SetTexts()
{
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    ui_->ElementBox->setTitle(l("Config/Element"));
    ui_->ElementLabel->setText(l("Config/Label"));
    ui_->ChannelGroup->setTitle(l("Config/Channel1"));
    ui_->Label1->setText(l("Config/Label"));
    ui_->PosScaleLabel->setText(l("Roll/Config/PosScale"));
    ui_->InclScaleLabel->setText(l("Roll/Config/InclScale"));
    ui_->InclHystLabel->setText(l("Roll/Config/InclHyst"));
    ui_->StepOnTimeLabel->setText(l("Roll/Config/StepOnTime"));
    ui_->StepOffTimeLabel->setText(l("Roll/Config/StepOffTime"));
    ui_->StepMaxLabel->setText(l("Roll/Config/StepMax"));
    // The relay setup window passes here whether its family has manual control; this window passes
    // false.
    ui_->BaseGroups->Bind(&model_->Base, doc_, false);
    ui_->StateControlGroup->setTitle(l("Config/StateControl"));
    ui_->PosLabel->setText(l("Roll/Config/Position"));
    ui_->Pos2Label->setText(l("Roll/Config/Pos"));
    ui_->InclLabel->setText(l("Roll/Config/Inclination"));
    ui_->Incl2Label->setText(l("Roll/Config/Incl"));
    ui_->GoTimeLabel->setText(l("Roll/Config/GoTime"));
    ui_->GoUpButton->setText(l("Roll/Config/GoUp"));
    ui_->GoDownButton->setText(l("Roll/Config/GoDown"));
    ui_->GoStopButton->setText(l("Roll/Config/GoStop"));
    ui_->StepUpButton->setText(l("Roll/Config/StepUp"));
    ui_->StepDownButton->setText(l("Roll/Config/StepDown"));
    ui_->GoPosButton->setText(l("Roll/Config/GoPos"));
    ui_->ReadStateButton->setText(l("Base/State/ReadBtn"));
    ui_->TxButtonGroup->setTitle(l("Config/DCTitle"));
    // The order of the tabs is their meaning: a tab's index is the record number given to
    // ShowRecord. In the control tabs below, index 0 is control by time and index 1 by position.
    ui_->TxButtonTabControl->addTab(l("Config/DCFnc1"));
    ui_->TxButtonTabControl->addTab(l("Config/DCFnc2"));
    ui_->TxButtonInputGroup->setTitle(l("Config/DCInput"));
    ui_->TxButtonEnableBox->setText(l("Config/DCActive"));
    ui_->BSOn1Box->setText(l("Config/DCOnBtn"));
    ui_->BSOff1Box->setText(l("Config/DCOffBtn"));
    // The conversion of the inputs is the device's; the window shows it nowhere.
    ui_->BSConvertLabel->hide();
    ui_->BSConvertCombo->hide();
    ui_->ActionGroup->setTitle(l("Roll/Control/Action/Title"));
    ui_->ControlGroup->setTitle(l("Roll/Control/ControlTitle"));
    ui_->ControlTab->addTab(l("Roll/Control/ByTime"));
    ui_->ControlTab->addTab(l("Roll/Control/ByPosition"));
    ui_->TimeGroup->setTitle(l("Roll/Control/TimeSettings/Title"));
    ui_->RunTimeLabel->setText(l("Roll/Control/TimeSettings/Time"));
    ui_->ReversTimeLabel->setText(l("Roll/Control/TimeSettings/ReversTime"));
    ui_->OpenGroup->setTitle(l("Roll/Control/Open"));
    ui_->CloseGroup->setTitle(l("Roll/Control/Close"));
    for (QLabel *p : {ui_->OpenPosLabel, ui_->ClosePosLabel})
        p->setText(l("Roll/Config/Position") + QLatin1Char(' ') + l("Roll/Config/Pos"));
    for (QLabel *p : {ui_->OpenInclLabel, ui_->CloseInclLabel})
        p->setText(l("Roll/Config/Inclination") + QLatin1Char(' ') + l("Roll/Config/Incl"));
    ui_->StartStepBox->setText(l("Roll/Control/InitialSteps"));
    if (TZRF8Element *e = model_->Prvek())
        setWindowTitle(SetupWindowTitle(*e));
    // updateWidgets does not touch this group's own enabled state, so offline the commands stay
    // disabled for as long as the window is open.
    if (!model_->Online())
        ui_->StateControlGroup->setEnabled(false);
}

void TRollDesignSetupForm::BuildChoices()
{
    auto *group = new QButtonGroup(this);
    // Neither the group nor the buttons may enforce a single choice themselves. Qt refuses to
    // clear the checked button of an exclusive set, so updateWidgets could not show a record whose
    // item matches none of the buttons. The model keeps the choice single instead.
    group->setExclusive(false);
    for (int32_t i = 0; i < M::Items; ++i) {
        auto *rb = new QRadioButton(LngText(doc_, QStringLiteral("Roll/Control/Local/A%1").arg(i)), ui_->ActionGroup);
        rb->setObjectName(QStringLiteral("ActionChoice%1").arg(i));
        rb->setAutoExclusive(false);
        ui_->ActionLayout->addWidget(rb);
        // The button id is the model's item number: the button captioned from
        // Roll/Control/Local/A2 calls SelectItem(2).
        group->addButton(rb, i);
        choices_.push_back(rb);
    }
    ui_->ActionLayout->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (StateInit())
            return;
        model_->SelectItem(id);
        Changed();
    });
}

void TRollDesignSetupForm::ConnectControls()
{
    // Signals that arrive while StateInit holds are dropped; others change the model and then call
    // Changed. This matters most for the bars, whose valueChanged is also sent when the program
    // sets them.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            apply(v...);
            Changed();
        };
    };
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            edited([this](const QString &s) { model_->SetDeviceName(s); }));
    connect(ui_->LabelEdit1, &QLineEdit::textEdited, this,
            edited([this](const QString &s) { model_->SetChannelName(s); }));
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, [this] {
        if (!StateInit())
            Changed();
    });
    connect(ui_->TxButtonEnableBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetActive(on); }));
    connect(ui_->BSOn1Box, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetOnButton(on); }));
    connect(ui_->BSOff1Box, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetOffButton(on); }));
    connect(ui_->StartStepBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetStartStep(on); }));
    connect(ui_->TxButtonTabControl, &QTabBar::currentChanged, this, &TRollDesignSetupForm::TabChanged);
    // The guard is set while updateWidgets moves the tab itself. For a user's click the pending
    // text is taken before the mode changes, so it is judged under the mode in which it was typed.
    connect(ui_->ControlTab, &QTabBar::currentChanged, this, [this](int index) {
        if (tabGuard_ || StateInit())
            return;
        TakePending();
        model_->SetByPosition(index == 1);
        Changed();
    });

    // Bars: the value is the position or tilt in half percent (100 % at the top).
    const struct {
        QSlider *bar;
        std::function<void(int)> set;
    } bars[] = {
        {ui_->ActPosBar, [this](int v) { model_->SetAct(0, v); }},
        {ui_->ActInclBar, [this](int v) { model_->SetAct(1, v); }},
        {ui_->OpenPosBar, [this](int v) { model_->SetParam(M::OpenPos, v); }},
        {ui_->OpenInclBar, [this](int v) { model_->SetParam(M::OpenIncl, v); }},
        {ui_->ClosePosBar, [this](int v) { model_->SetParam(M::ClosePos, v); }},
        {ui_->CloseInclBar, [this](int v) { model_->SetParam(M::CloseIncl, v); }},
    };
    // The setter is copied out of the table because the table ends with this method. Bar values
    // count half percents, so 50 on a bar means 25 % and 200 means 100 %.
    for (const auto &b : bars)
        connect(b.bar, &QSlider::valueChanged, this, edited([this, set = b.set](int v) {
                    // A text still waiting is taken before the bar's value is set. The other way
                    // round, a number typed just before for the same value would replace the bar's
                    // position when its timer ran out.
                    TakePending();
                    set(v);
                }));

    const struct {
        QPushButton *button;
        M::TMove move;
    } moves[] = {
        {ui_->GoStopButton, M::TMove::Stop},   {ui_->StepDownButton, M::TMove::StepDown},
        {ui_->StepUpButton, M::TMove::StepUp}, {ui_->GoDownButton, M::TMove::RunDown},
        {ui_->GoUpButton, M::TMove::RunUp},    {ui_->GoPosButton, M::TMove::GoTo},
    };
    for (const auto &m : moves)
        connect(m.button, &QPushButton::clicked, this, [this, mv = m.move] {
            // Pressing a button may come before the two seconds after the last key are over.
            // Taking the text first makes a freshly typed target part of the command.
            TakePending();
            // Polling starts only for a move the model has accepted. The later read is started as
            // well when wanted, and starting a timer that already runs begins its second anew; the
            // window is refreshed in both cases.
            if (model_->Move(mv)) {
                StartStatePoll(kPollMs);
                if (model_->LaterReadWanted())
                    stateReadTimer_->start();
            }
            Changed();
        });
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, [this] {
        model_->ReadState();
        StartStatePoll(kPollMs);
        Changed();
    });
    // Once the dialog has finished, neither a waiting text nor a later read may fire on a window
    // that is closed but may still exist.
    connect(this, &QDialog::finished, this, [this] {
        processTimer_->stop();
        stateReadTimer_->stop();
    });
}

// Connects each number field through one table: the edit, its two spin buttons, the role that
// takes and formats its text, and the step function. A new field needs one row here; the pending,
// refusal and refresh rules then apply to it unchanged.
void TRollDesignSetupForm::ConnectEdits()
{
    // The three helpers build a role from a number and differ only in the model functions they
    // call. A role's take returns false when the model refuses the text, and its text gives the
    // model's value as it is to be shown. The edit is left null and filled in by the loop below.
    auto cfg = [this](int32_t tag) {
        return TEditRole{nullptr, [this, tag](const QString &t) { return model_->TypeCfg(tag, t); },
                         [this, tag] { return model_->CfgText(tag); }};
    };
    // Here 0 is the position, 1 the tilt and 2 the running time of a movement, as the rows below
    // assign them.
    auto act = [this](int32_t which) {
        return TEditRole{nullptr, [this, which](const QString &t) { return model_->TypeAct(which, t); },
                         [this, which] { return model_->ActText(which); }};
    };
    auto param = [this](int32_t which) {
        return TEditRole{nullptr, [this, which](const QString &t) { return model_->TypeParam(which, t); },
                         [this, which] { return model_->ParamText(which); }};
    };
    const struct {
        QLineEdit *edit;
        QToolButton *up, *down;
        TEditRole role;
        std::function<void(bool)> step;
    } edits[] = {
        {ui_->PosScaleEdit, ui_->PosScaleSpinButtonUp, ui_->PosScaleSpinButtonDown, cfg(M::TagPosScale),
         [this](bool up) { model_->StepCfg(M::TagPosScale, up); }},
        {ui_->InclScaleEdit, ui_->InclScaleSpinButtonUp, ui_->InclScaleSpinButtonDown, cfg(M::TagInclScale),
         [this](bool up) { model_->StepCfg(M::TagInclScale, up); }},
        {ui_->InclHystEdit, ui_->InclHystSpinButtonUp, ui_->InclHystSpinButtonDown, cfg(M::TagHyst),
         [this](bool up) { model_->StepCfg(M::TagHyst, up); }},
        {ui_->StepOnTimeEdit, ui_->StepOnTimeSpinButtonUp, ui_->StepOnTimeSpinButtonDown, cfg(M::TagStepOn),
         [this](bool up) { model_->StepCfg(M::TagStepOn, up); }},
        {ui_->StepOffTimeEdit, ui_->StepOffTimeSpinButtonUp, ui_->StepOffTimeSpinButtonDown, cfg(M::TagStepOff),
         [this](bool up) { model_->StepCfg(M::TagStepOff, up); }},
        {ui_->StepMaxEdit, ui_->StepMaxSpinButtonUp, ui_->StepMaxSpinButtonDown, cfg(M::TagStepMax),
         [this](bool up) { model_->StepCfg(M::TagStepMax, up); }},
        {ui_->ActPosEdit, ui_->ActPosSpinButtonUp, ui_->ActPosSpinButtonDown, act(0),
         [this](bool up) { model_->StepAct(0, up); }},
        {ui_->ActInclEdit, ui_->ActInclSpinButtonUp, ui_->ActInclSpinButtonDown, act(1),
         [this](bool up) { model_->StepAct(1, up); }},
        {ui_->GoTimeEdit, ui_->GoTimeSpinButtonUp, ui_->GoTimeSpinButtonDown, act(2),
         [this](bool up) { model_->StepAct(2, up); }},
        {ui_->TimeEdit, ui_->TimeSpinButtonUp, ui_->TimeSpinButtonDown,
         TEditRole{nullptr, [this](const QString &t) { return model_->TypeTime(t); },
                   [this] { return model_->TimeText(); }},
         [this](bool up) { model_->StepTime(up); }},
        {ui_->ReversTimeEdit, ui_->ReversTimeSpinButtonUp, ui_->ReversTimeSpinButtonDown,
         TEditRole{nullptr, [this](const QString &t) { return model_->TypeReversTime(t); },
                   [this] { return model_->ReversTimeText(); }},
         [this](bool up) { model_->StepReversTime(up); }},
        {ui_->OpenPosEdit, ui_->OpenPosSpinButtonUp, ui_->OpenPosSpinButtonDown, param(M::OpenPos),
         [this](bool up) { model_->StepParam(M::OpenPos, up); }},
        {ui_->OpenInclEdit, ui_->OpenInclSpinButtonUp, ui_->OpenInclSpinButtonDown, param(M::OpenIncl),
         [this](bool up) { model_->StepParam(M::OpenIncl, up); }},
        {ui_->ClosePosEdit, ui_->ClosePosSpinButtonUp, ui_->ClosePosSpinButtonDown, param(M::ClosePos),
         [this](bool up) { model_->StepParam(M::ClosePos, up); }},
        {ui_->CloseInclEdit, ui_->CloseInclSpinButtonUp, ui_->CloseInclSpinButtonDown, param(M::CloseIncl),
         [this](bool up) { model_->StepParam(M::CloseIncl, up); }},
    };
    for (const auto &e : edits) {
        TEditRole role = e.role;
        role.edit = e.edit;
        roles_.push_back(role);
        QLineEdit *edit = e.edit;
        // textEdited is sent for the user's typing only, not for setText, so a refresh never makes
        // a field pending.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            // One edit at most is pending. Typing in another field first takes the earlier one,
            // whose text would otherwise be forgotten when pending_ is overwritten.
            if (pending_ && pending_ != edit)
                TakePending();
            pending_ = edit;
            // Each key restarts the two seconds. The digits 1, 2 and 5 typed at 0, 0.5 and 1
            // second are taken together as 125 at 3 seconds, not as three values.
            processTimer_->start();
        });
        // Sent on Enter and when the field loses focus. The pending check makes leaving an
        // untouched field harmless, as well as leaving one whose text the timer has already taken.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (pending_ == edit) {
                TakePending();
                Changed();
            }
        });
        for (const bool up : {true, false})
            connect(up ? e.up : e.down, &QToolButton::clicked, this, [this, edit, up, step = e.step] {
                // The step has to start from what the field shows: with 40 typed and not yet
                // taken, the up button first stores 40 and then steps from there. A refused text
                // anywhere stops the step, and TakePending has then moved the focus to it.
                if (!TakePending())
                    return;
                step(up);
                Changed();
                // Focus returns from the spin button to the field with its text selected, so the
                // next key replaces the whole value.
                edit->setFocus();
                edit->selectAll();
            });
    }
}

// Looks the role up by its edit and gives null for one not in the table. The pointer stays valid
// because roles_ grows only in ConnectEdits, during construction.
const TRollDesignSetupForm::TEditRole *TRollDesignSetupForm::Role(const QLineEdit *edit) const
{
    for (const TEditRole &r : roles_)
        if (r.edit == edit)
            return &r;
    return nullptr;
}

// Hands the waiting text to the model and tells whether the window is free of refused text. True
// also covers the case that nothing was waiting. A refusal outlasts the call: with a bad field
// standing, later calls return false even with nothing pending, until a text of that same field is
// accepted.
bool TRollDesignSetupForm::TakePending()
{
    processTimer_->stop();
    QLineEdit *edit = pending_;
    // Cleared before anything else happens, because setFocus below can make another edit lose
    // focus and send editingFinished; that handler then finds nothing pending and does not enter
    // here again.
    pending_ = nullptr;
    if (edit) {
        const TEditRole *r = Role(edit);
        if (r && r->take(edit->text())) {
            // Only the field that was refused can clear the mark. Accepting a value in a different
            // field leaves it standing.
            if (bad_ == edit)
                bad_ = nullptr;
            // A value set to the nearest the device allows is told on the hint line.
            SetNote(model_->TypedNote());
        } else {
            bad_ = edit;
        }
    }
    // Checked even when nothing was pending, so every attempt to go on leads the user back to the
    // refused field with its text selected.
    if (bad_) {
        bad_->setFocus();
        bad_->selectAll();
        return false;
    }
    return true;
}

void TRollDesignSetupForm::TabChanged(int index)
{
    // The program's own tab moves, here and in updateWidgets, set the guard; without it, putting
    // the tab back would call this method again.
    if (tabGuard_ || StateInit())
        return;
    // Typed values count for the record being left; a record that cannot be stored keeps its tab.
    if (!TakePending() || !model_->ShowRecord(index)) {
        // The bar has already moved when this signal arrives, while the model still stands on the
        // old record. A refused change from tab 0 to tab 1 therefore has to set the bar back to
        // TxI, which is still 0.
        tabGuard_ = true;
        ui_->TxButtonTabControl->setCurrentIndex(model_->TxI());
        tabGuard_ = false;
    }
    Changed();
}

// Copies the model into the widgets and changes nothing in the model itself, so it can run after
// any event. Values that belong to an unfinished or refused entry are left as the user typed them.
void TRollDesignSetupForm::updateWidgets()
{
    const M &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    SetTextKept(ui_->LabelEdit1, m.ChannelName);
    // The pending and the refused edit are passed over: rewriting them from the model would wipe a
    // half-typed number or the text the user has to correct.
    for (const TEditRole &r : roles_)
        if (r.edit != pending_ && r.edit != bad_)
            SetTextKept(r.edit, r.text());
    // The group itself stays enabled because Qt disables all children of a disabled parent. Its
    // children are switched one by one instead, so the channel can still be named when its
    // configuration is not available.
    ui_->ChannelGroup->setEnabled(true);
    for (QWidget *w : ui_->ChannelGroup->findChildren<QWidget *>())
        if (w != ui_->LabelEdit1 && w != ui_->Label1)
            w->setEnabled(m.CfgAvailable());
    ui_->BaseGroups->Show();

    // The bars stand at ActPos and ActIncl, which the user can move as a target; the state's own
    // position and tilt are in the tool tips.
    ui_->ActPosBar->setValue(m.ActPos);
    ui_->ActInclBar->setValue(m.ActIncl);
    ui_->ActPosBar->setToolTip(RollCoding::HalfPercentText(m.StatePos));
    ui_->ActInclBar->setToolTip(RollCoding::HalfPercentText(m.StateIncl));
    // At most one of the two arrows is lit: the one for the direction of travel while moving, and
    // neither at rest.
    ui_->Up1Label->setEnabled(m.Moving && m.MovingUp);
    ui_->Down1Label->setEnabled(m.Moving && !m.MovingUp);

    ui_->TxButtonGroup->setVisible(m.ButtonsAvailable());
    // Setting a tab's index sends currentChanged just as a click does. Without the guard the
    // handlers would take pending text and call for another refresh in the middle of this one.
    tabGuard_ = true;
    if (ui_->TxButtonTabControl->currentIndex() != m.TxI())
        ui_->TxButtonTabControl->setCurrentIndex(m.TxI());
    if (ui_->ControlTab->currentIndex() != (m.ByPosition() ? 1 : 0))
        ui_->ControlTab->setCurrentIndex(m.ByPosition() ? 1 : 0);
    tabGuard_ = false;
    ui_->TxButtonEnableBox->setChecked(m.Input().Active);
    ui_->BSOn1Box->setChecked(m.Input().OnButton);
    ui_->BSOff1Box->setChecked(m.Input().OffButton);
    // Each button is set from the model, including the ones to be cleared, as the buttons do not
    // clear each other.
    for (int32_t i = 0; i < int32_t(choices_.size()); ++i) {
        choices_[size_t(i)]->setEnabled(m.ItemEnabled(i));
        choices_[size_t(i)]->setChecked(m.Item() == i);
    }
    // The time tab shows the travel and reverse times, the position tab the open and closed places.
    ui_->TimeGroup->setVisible(!m.ByPosition());
    ui_->TimeGroup->setEnabled(!m.ByPosition());
    ui_->PosPanel->setVisible(m.ByPosition());
    // The two groups are switched along with their panel. Each of them keeps its room when hidden,
    // as arranged in the constructor, so the layout does not jump.
    for (QWidget *g : {static_cast<QWidget *>(ui_->OpenGroup), static_cast<QWidget *>(ui_->CloseGroup)}) {
        g->setVisible(m.ByPosition());
        g->setEnabled(m.ByPosition());
    }
    ui_->OpenPosBar->setValue(m.Param(M::OpenPos));
    ui_->OpenInclBar->setValue(m.Param(M::OpenIncl));
    ui_->ClosePosBar->setValue(m.Param(M::ClosePos));
    ui_->CloseInclBar->setValue(m.Param(M::CloseIncl));
    // Offered only where OK writes it: for "Blind", "Stop" or no action the box is clear and
    // its tool tip says why.
    const bool steps = m.StartStepApplies();
    ui_->StartStepBox->setEnabled(steps);
    ui_->StartStepBox->setChecked(m.StartStep());
    ui_->StartStepBox->setToolTip(steps ? QString()
                                        : LngText(doc_, QStringLiteral("Roll/Control/InitialStepsNoEffect")));
}

// An invalid button record blocks OK only on a device where the buttons are available; elsewhere
// the record is not shown and its state does not count. The message is shared with the relay
// design window.
QString TRollDesignSetupForm::OkBlocker() const
{
    return model_->ButtonsAvailable() && !model_->ShownValid() ? TRelayDesignSetupForm::InvalidButtonsText()
                                                               : QString();
}

// Text typed right before OK still counts, as it is taken here. If it is refused, the message goes
// back and TakePending has already put the focus on the field.
QString TRollDesignSetupForm::CheckInput()
{
    return TakePending() ? QString() : LngText(doc_, QStringLiteral("Roll/Config/BadValue"));
}

// An empty result means the settings were applied. A failed Apply is reported with the text for
// button records that cannot be stored.
QString TRollDesignSetupForm::WriteSettings(const TWriteProgress &)
{
    return model_->Apply() ? QString() : TRelayDesignSetupForm::InvalidButtonsText();
}

bool TRollDesignSetupForm::PollStates()
{
    const bool all = model_->Poll();
    // The timer is started only when it is idle. Polls follow each other much faster than its one
    // second, so restarting it at each poll would push the end away again and again, and the later
    // read would not come while polling goes on.
    if (model_->LaterReadWanted() && !stateReadTimer_->isActive())
        stateReadTimer_->start();
    return all;
}

// Returns 1 if the dialog was accepted, otherwise 2.
int32_t TRollDesignSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    TRollDesignSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
