/*
 * Edits one link between a sender and a pulse relay on top of a model. A click on a control or a
 * report from the sender's panel changes the model and then calls Changed(), while updateWidgets
 * copies the model into the controls. Typed times take a slower path: they stay in the edits until
 * ReadTyped hands them over, which a three-second timer, leaving an edit, a preset or arrow click,
 * or TakeTypedInput brings about. WriteRecord finally applies the model to the link record.
 */
#include "devices/actuators/ui/RPulseSensForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_RPulseSensForm.h"

#include <QRadioButton>
#include <QTimer>

TRPulseSensForm::TRPulseSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, false, parent), ui_(std::make_unique<Ui::TRPulseSensForm>()),
      model_(std::make_unique<TRPulseSensModel>(Prvek, TxRec))
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // A link has two ends, so the sender's parent element is guarded beside the relay's; without a
    // sender object, null is passed.
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    // SetTexts creates choice_ and ConnectControls connects it and creates timer1_. updateWidgets
    // dereferences both, so these two calls stay in this order and ahead of everything that may
    // refresh the window.
    SetTexts();
    ConnectControls();
    if (SensObj) {
        panel_.Build(SensObj, TxRec, ui_->SensPanel, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }
    // A reading still pending must not fire on a window that has closed, so the timer stops before
    // the panel goes.
    connect(this, &QDialog::finished, this, [this] {
        timer1_->stop();
        panel_.Free();
    });
    InitDialog();
}

// Covers a window destroyed without having finished; after a normal close this is the second Free,
// so Free has to bear being repeated. The child widgets, SensPanel among them, still exist at this
// point.
TRPulseSensForm::~TRPulseSensForm() { panel_.Free(); }

void TRPulseSensForm::SetTexts()
{
    ui_->ActionGroup->setTitle(Text("Relay/Control/Action/Title"));
    ui_->StateBox->setTitle(Text("Relay/Control/Output/Title"));
    ui_->TimeGroup->setTitle(Text("Relay/Control/TimeSettings/Title"));
    ui_->TimeLabel->setText(Text("RPulse/Control/TimeSettings/Timer"));
    ui_->DelayLabel->setText(Text("RPulse/Control/TimeSettings/Delay"));
    ui_->TimePresetBox->setText(Text("RPulse/Control/TimeSettings/Preset"));
    ui_->DelayPresetBox->setText(Text("RPulse/Control/TimeSettings/Preset"));
    ui_->OnlyHoldBox->setText(Text("Relay/Control/OnlyHoldStates"));
    ui_->SensSetupBox->setTitle(Text("Control/SensSettings/Title"));
    ui_->EnableBox->setText(Text("Control/SensSettings/Enabled"));
    ui_->LockBox->setText(Text("Control/SensSettings/Locked"));
    ui_->SecurityBox->setText(Text("Control/SensSettings/Security"));
    ui_->ACKBox->setText(Text("Control/SensSettings/ACK"));
    choice_ = new QRadioButton(Text("RPulse/Control/Action/A0"), ui_->ActionGroup);
    choice_->setObjectName(QStringLiteral("ActionChoice0"));
    // The model decides whether the button is checked, so auto-exclusivity is off and
    // updateWidgets can clear it as well as set it.
    choice_->setAutoExclusive(false);
    ui_->ActionLayout->addWidget(choice_);
    ui_->ActionLayout->addStretch(1);
    // Both boxes start hidden and the next loop shows those that have an output. Widget names
    // count from 1 and indexes from 0, so index 0 is CurReleBox1; an index above 1 would find no
    // box, and the result is dereferenced unchecked.
    for (int32_t i = 0; i < 2; ++i) {
        QCheckBox *box = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(i + 1));
        box->setProperty("tag", i);
        box->hide();
    }
    for (const TRPulseSensModel::TOutput &o : model_->Outputs()) {
        QCheckBox *box = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(o.Index + 1));
        box->setText(o.Caption);
        box->setEnabled(o.Enabled);
        box->show();
    }
    if (receiver_)
        setWindowTitle(LinkWindowTitle(*receiver_));
}

void TRPulseSensForm::ConnectControls()
{
    // Wraps a model change into a slot: ignored while StateInit() is true, otherwise applied and
    // followed by Changed(). apply is captured by value because the slot outlives this call, and v
    // takes whatever arguments the signal carries.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            apply(v...);
            Changed();
        };
    };
    // The bool is ignored: clicking a checked button that is not auto-exclusive unchecks it, yet
    // that still means choosing the action. updateWidgets sets the mark again from CurSensSet().
    connect(choice_, &QRadioButton::clicked, this, edited([this](bool) { model_->SelectAction(); }));
    for (const TRPulseSensModel::TOutput &o : model_->Outputs()) {
        QCheckBox *box = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(o.Index + 1));
        connect(box, &QCheckBox::clicked, this, edited([this, i = o.Index](bool on) { model_->SetOutput(i, on); }));
    }
    const std::pair<QCheckBox *, bool TLinkRecordEdit::*> flags[] = {{ui_->EnableBox, &TLinkRecordEdit::Enabled},
                                                                     {ui_->LockBox, &TLinkRecordEdit::Locked},
                                                                     {ui_->SecurityBox, &TLinkRecordEdit::Security},
                                                                     {ui_->ACKBox, &TLinkRecordEdit::Ack}};
    // The array is local and gone when a click arrives, so each slot keeps its own copy of the
    // member pointer.
    for (const auto &f : flags)
        connect(f.first, &QCheckBox::clicked, this,
                edited([this, flag = f.second](bool on) { model_->Flags.*flag = on; }));
    connect(ui_->OnlyHoldBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->OnlyHold = on; }));
    // PresetBoxClick: typed values count first.
    connect(ui_->TimePresetBox, &QCheckBox::clicked, this, edited([this](bool on) {
                // Read before the flag changes, so that the text is judged under the preset it was
                // typed with. The box switches even when the text does not parse.
                ReadTyped();
                model_->TimePreset = on;
            }));
    connect(ui_->DelayPresetBox, &QCheckBox::clicked, this, edited([this](bool on) {
                ReadTyped();
                model_->DelayPreset = on;
            }));
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    timer1_->setInterval(3000);
    connect(timer1_, &QTimer::timeout, this, [this] {
        ReadTyped();
        Changed();
    });
    for (QLineEdit *e : {ui_->TimeEdit, ui_->DelayEdit}) {
        // textEdited comes from the user's typing and not from setText, so updateWidgets never
        // starts the timer. Each keystroke restarts it: keys at 0, 2 and 4 seconds give one
        // reading at 7.
        connect(e, &QLineEdit::textEdited, timer1_, qOverload<>(&QTimer::start));
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // An idle timer means nothing was typed since the last reading. Stopping it before
            // ReadTyped matters too: ReadTyped may move the focus and so raise this signal again,
            // and that nested call then returns here.
            if (!timer1_->isActive())
                return;
            timer1_->stop();
            ReadTyped();
            Changed();
        });
    }
    // Builds the slot of one arrow. Text still waiting is read first, so the step starts from what
    // the user sees; if it does not parse, the step is dropped and the bad edit stays selected.
    auto arrow = [this](bool time, bool up) {
        return [this, time, up] {
            if (timer1_->isActive()) {
                timer1_->stop();
                if (!ReadTyped())
                    return;
            }
            if (time)
                model_->StepTime(up);
            else
                model_->StepDelay(up);
            Changed();
        };
    };
    connect(ui_->TimeSpinButtonUp, &QAbstractButton::clicked, this, arrow(true, true));
    connect(ui_->TimeSpinButtonDown, &QAbstractButton::clicked, this, arrow(true, false));
    connect(ui_->DelaySpinButtonUp, &QAbstractButton::clicked, this, arrow(false, true));
    connect(ui_->DelaySpinButtonDown, &QAbstractButton::clicked, this, arrow(false, false));
}

bool TRPulseSensForm::ReadTyped()
{
    // notes stays empty when nothing was adjusted, and the empty text then replaces an earlier
    // note. On failure the old note is left standing.
    QStringList notes;
    if (model_->TakeTyped(ui_->TimeEdit->text(), ui_->DelayEdit->text(), &notes)) {
        // A time beyond what the device allows was set to the nearest it does: said on the hint
        // line, not left to be found after the write.
        SetNote(notes.join(QLatin1Char('\n')));
        return true;
    }
    // TakeTyped does not say which text failed, so the time is parsed once more. With "abc" in an
    // editable time the time edit is selected, even if the delay is bad too; when the time parses
    // or is not editable, the delay is the one at fault.
    QLineEdit *bad =
        model_->TimeEditable() && !RPulseLink::TypedTime(ui_->TimeEdit->text(), 1) ? ui_->TimeEdit : ui_->DelayEdit;
    bad->selectAll();
    bad->setFocus();
    return false;
}

void TRPulseSensForm::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    // The model must know the new input type before the refresh, because the visibility of the ACK
    // and security boxes is worked out from it.
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

void TRPulseSensForm::updateWidgets()
{
    // setChecked does not emit clicked, so filling the boxes here does not run the handlers that
    // write to the model.
    const TRPulseSensModel &m = *model_;
    choice_->setEnabled(m.ActionEnabled());
    choice_->setChecked(m.CurSensSet() != nullptr);
    for (const TRPulseSensModel::TOutput &o : m.Outputs())
        findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(o.Index + 1))->setChecked(m.OutputChecked(o.Index));
    ui_->EnableBox->setChecked(m.Flags.Enabled);
    ui_->LockBox->setChecked(m.Flags.Locked);
    ui_->SecurityBox->setChecked(m.Flags.Security);
    ui_->ACKBox->setChecked(m.Flags.Ack);
    // A stored flag the sender cannot set anew stays, shown checked and disabled.
    const TFlagBoxState ack = CapabilityBoxState(m.SensInputType(), SensInput::AckAble, m.Flags.Ack);
    ui_->ACKBox->setVisible(ack.Visible);
    ui_->ACKBox->setEnabled(ack.Enabled);
    const TFlagBoxState sec = CapabilityBoxState(m.SensInputType(), SensInput::SecureAble, m.Flags.Security);
    ui_->SecurityBox->setVisible(sec.Visible);
    ui_->SecurityBox->setEnabled(sec.Enabled);
    ui_->OnlyHoldBox->setVisible(m.OnlyHoldVisible());
    ui_->OnlyHoldBox->setChecked(m.OnlyHold);

    ui_->TimePresetBox->setEnabled(m.TimePresetEnabled());
    ui_->TimePresetBox->setChecked(m.TimePreset);
    ui_->DelayPresetBox->setEnabled(m.DelayPresetEnabled());
    ui_->DelayPresetBox->setChecked(m.DelayPreset);
    for (QWidget *w : {static_cast<QWidget *>(ui_->TimeEdit), static_cast<QWidget *>(ui_->TimeLabel),
                       static_cast<QWidget *>(ui_->TimeSpinButton)})
        w->setEnabled(m.TimeEditable());
    for (QWidget *w : {static_cast<QWidget *>(ui_->DelayEdit), static_cast<QWidget *>(ui_->DelayLabel),
                       static_cast<QWidget *>(ui_->DelaySpinButton)})
        w->setEnabled(m.DelayEditable());
    // While the timer runs, the edits hold text the model has not seen; writing the model's times
    // now would wipe out what is being typed.
    if (!timer1_->isActive()) {
        ui_->TimeEdit->setText(TRPulseSensModel::TenthsText(m.TimeShown()));
        ui_->DelayEdit->setText(TRPulseSensModel::TenthsText(m.DelayShown()));
    }
}

QString TRPulseSensForm::LinkBlocker() const { return BlockText(AsLinkBlock(model_->ApplyBlock())); }

bool TRPulseSensForm::TakeTypedInput()
{
    // Reads whether or not a reading was pending, so the answer holds for the text now in the
    // edits.
    timer1_->stop();
    return ReadTyped();
}

bool TRPulseSensForm::WriteRecord() { return model_->Apply(*TxRec_); }

int32_t TRPulseSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    // The form keeps pointers to all three objects, so they must outlive exec(). Accepting gives
    // 1, and closing in another way gives 2.
    TRPulseSensForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
