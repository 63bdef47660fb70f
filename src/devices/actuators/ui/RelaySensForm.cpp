/*
 * Binds the controls of one sender-to-relay link to a TRelaySensModel and writes the result into
 * the link record. Clicks, validated times and the sender panel's reports go into the model, and
 * the handlers end in Changed; updateWidgets carries the model's values the other way, back into
 * the controls. The constructor builds the choices, outputs, panel and times before it calls
 * InitDialog. The caller's record is changed by WriteRecord, through the model's Apply, after
 * LinkBlocker and TakeTypedInput have had their say.
 */
#include "devices/actuators/ui/RelaySensForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_RelaySensForm.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTimer>

TRelaySensForm::TRelaySensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, false, parent), ui_(std::make_unique<Ui::TRelaySensForm>()),
      model_(std::make_unique<TRelaySensModel>(Prvek, TxRec))
{
    ui_->setupUi(this);
    // The sender's bytes go into the record too: both elements are kept for a failed write.
    GuardElement(Prvek);
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    SetTexts();
    BuildChoices();
    BuildOutputs();

    // The sender's panel reports through SensInputChanged.
    if (SensObj) {
        panel_.Build(SensObj, TxRec, ui_->SensPanel, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }

    // Flags and times: a click or a validated time goes into the model.
    const std::pair<QCheckBox *, bool TLinkRecordEdit::*> flags[] = {{ui_->EnableBox, &TLinkRecordEdit::Enabled},
                                                                     {ui_->LockBox, &TLinkRecordEdit::Locked},
                                                                     {ui_->SecurityBox, &TLinkRecordEdit::Security},
                                                                     {ui_->ACKBox, &TLinkRecordEdit::Ack}};
    // The member pointer is captured by value because the table is local to the constructor, while
    // the handlers live as long as the window. The signal is clicked, which setChecked does not
    // emit, so filling the boxes in updateWidgets never comes back here as an edit.
    for (const auto &f : flags)
        connect(f.first, &QCheckBox::clicked, this, [this, flag = f.second](bool on) {
            model_->Flags.*flag = on;
            Changed();
        });
    connect(ui_->OnlyHoldBox, &QCheckBox::clicked, this, [this](bool on) {
        model_->OnlyHold = on;
        Changed();
    });
    // The time edits hold the addresses of the model's Time and Delay, so model_ must stay the
    // same object for as long as the window uses them.
    times_ = new TLinkTimeEdits(this);
    times_->Add(ui_->TimeEdit, &model_->Time, ui_->TimeSpinButtonUp, ui_->TimeSpinButtonDown, ui_->TimeLabel);
    times_->Add(ui_->DelayEdit, &model_->Delay, ui_->DelaySpinButtonUp, ui_->DelaySpinButtonDown, ui_->DelayLabel);
    // A time beyond what its field holds is told on the hint line.
    connect(times_, &TLinkTimeEdits::noted, this, [this](const QString &note) { SetNote(note); });
    times_->ShowTimes();

    iconsTimer_ = StartActionPictures(this, panel_, [this] { ActionIconsTimerTimer(); }, {times_->Timer1()});

    InitDialog();
    // Until the sender reports, the acknowledge and security boxes follow the record alone.
    SensInputChanged(model_->SensInputType(), model_->SensBtns());
}

// The destructor body runs before the members are destroyed, so the panel is freed while the model
// and the form that its callback reaches still exist.
TRelaySensForm::~TRelaySensForm() { panel_.Free(); }

void TRelaySensForm::SetTexts()
{
    ui_->ActionGroup->setTitle(Text("Control/Action/Title"));
    ui_->StateBox->setTitle(Text("Control/Output/Title"));
    ui_->TimeGroup->setTitle(Text("Control/TimeSettings/Title"));
    ui_->OnlyHoldBox->setText(Text("Relay/Control/OnlyHoldStates"));
    ui_->SensSetupBox->setTitle(Text("Control/SensSettings/Title"));
    ui_->EnableBox->setText(Text("Control/SensSettings/Enabled"));
    ui_->LockBox->setText(Text("Control/SensSettings/Locked"));
    ui_->SecurityBox->setText(Text("Control/SensSettings/Security"));
    ui_->ACKBox->setText(Text("Control/SensSettings/ACK"));
    // The title is built from the receiver, so without one the form keeps the title it has.
    if (receiver_)
        setWindowTitle(LinkWindowTitle(*receiver_));
}

// The action choices with their pictures.
void TRelaySensForm::BuildChoices()
{
    const pugi::xml_document *doc = receiver_ ? receiver_->lngSoubor : nullptr;
    std::vector<TActionItem> items;
    // The index serves as button id, caption number and picture key at once: choice 3 shows the
    // text Action/A3 and the picture of PictureKind(3), and a click on it calls Select(3). The ids
    // must therefore stay equal to the model's choice numbers.
    for (int32_t i = 0; i < model_->ChoiceCount(); ++i)
        items.push_back({i, QStringLiteral("    ") + LngText(doc, QStringLiteral("Action/A%1").arg(i)), i,
                         RelayLink::PictureKind(i)});
    BuildActionChoices(ui_->ActionGroup, ui_->ActionLayout, items, [this](int32_t id) {
        model_->Select(id);
        Changed();
    });
}

// Output boxes: the offered outputs, captioned with their channel names.
void TRelaySensForm::BuildOutputs()
{
    // Box names count from 1, indices and tags from 0: CurReleBox1 is output 0, CurReleBox8 output
    // 7. The found box is used without a check, so the form must contain all eight names. Each
    // starts hidden, and only the outputs the model offers are shown again below.
    for (int32_t i = 0; i < 8; ++i) {
        QCheckBox *box = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(i + 1));
        box->setProperty("tag", i);
        box->hide();
        outputs_[size_t(i)] = box;
    }
    // An output's Index selects its box directly, so it has to lie within 0 to 7; the list may
    // have gaps or fewer than eight entries.
    for (const TRelaySensModel::TOutput &o : model_->Outputs()) {
        QCheckBox *box = outputs_[size_t(o.Index)];
        box->setText(o.Caption);
        box->show();
        connect(box, &QCheckBox::clicked, this, [this, i = o.Index](bool on) {
            model_->SetOutput(i, on);
            Changed();
        });
    }
}

// Gives null outside 0 to 7. A box inside that range is returned even when its output is not
// offered and the box is hidden.
QCheckBox *TRelaySensForm::OutputBox(int32_t index) const
{
    return index >= 0 && index < 8 ? outputs_[size_t(index)] : nullptr;
}

// The model takes the new input type and buttons first, so the refresh that follows already judges
// choices and flag boxes by them.
void TRelaySensForm::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

void TRelaySensForm::updateWidgets()
{
    const TRelaySensModel &m = *model_;
    ShowActionChoices([&m](int32_t i) { return m.ChoiceEnabled(i); }, m.Selected(), m.SensInputType());
    for (const TRelaySensModel::TOutput &o : m.Outputs())
        outputs_[size_t(o.Index)]->setChecked(m.OutputChecked(o.Index));

    ui_->EnableBox->setChecked(m.Flags.Enabled);
    ui_->LockBox->setChecked(m.Flags.Locked);
    ui_->SecurityBox->setChecked(m.Flags.Security);
    ui_->ACKBox->setChecked(m.Flags.Ack);
    // Whether the box is seen and usable follows from three things together: what the sender
    // reports, the capability bit asked for, and the flag already stored in the record. The
    // security box below is treated the same way with its own bit.
    const TFlagBoxState ack = CapabilityBoxState(m.SensInputType(), SensInput::AckAble, m.Flags.Ack);
    ui_->ACKBox->setVisible(ack.Visible);
    ui_->ACKBox->setEnabled(ack.Enabled);
    const TFlagBoxState sec = CapabilityBoxState(m.SensInputType(), SensInput::SecureAble, m.Flags.Security);
    ui_->SecurityBox->setVisible(sec.Visible);
    ui_->SecurityBox->setEnabled(sec.Enabled);
    ui_->OnlyHoldBox->setVisible(m.OnlyHoldVisible());
    ui_->OnlyHoldBox->setChecked(m.OnlyHold);

    const pugi::xml_document *doc = receiver_ ? receiver_->lngSoubor : nullptr;
    for (QWidget *w : {static_cast<QWidget *>(ui_->TimeEdit), static_cast<QWidget *>(ui_->TimeLabel),
                       static_cast<QWidget *>(ui_->TimeSpinButton)})
        w->setEnabled(m.TimeOn());
    for (QWidget *w : {static_cast<QWidget *>(ui_->DelayEdit), static_cast<QWidget *>(ui_->DelayLabel),
                       static_cast<QWidget *>(ui_->DelaySpinButton)})
        w->setEnabled(m.DelayOn());
    // The captions are set on each refresh, not once in SetTexts, because the model names the text
    // path for both labels.
    ui_->TimeLabel->setText(LngText(doc, m.TimeLabelPath()));
    ui_->DelayLabel->setText(LngText(doc, m.DelayLabelPath()));
}

// The model's reason against applying is turned into the text that is shown; the window adds no
// rule of its own.
QString TRelaySensForm::LinkBlocker() const { return BlockText(AsLinkBlock(model_->ApplyBlock())); }

bool TRelaySensForm::TakeTypedInput() { return times_->ValidateTimes(); }

bool TRelaySensForm::WriteRecord() { return model_->Apply(*TxRec_); }

// The timer is stopped during the update and started again after it, so the next interval counts
// from the end of the work, however long the pictures took.
void TRelaySensForm::ActionIconsTimerTimer()
{
    iconsTimer_->stop();
    UpdateActionPictures(model_->SensInputType());
    iconsTimer_->start();
}

// Returns 1 when the dialog was accepted and 2 for every other way of closing it. The form lives
// on the stack, so its panel is freed before the caller goes on.
int32_t TRelaySensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TRelaySensForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
