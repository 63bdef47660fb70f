/*
 * Lets the user edit one link record: the action, the outputs it drives, four flags and three
 * times. Outputs and flags live in frame_, while the chosen action, the input kind and the times
 * belong to model_; handlers change one of the two and call Changed(), and updateWidgets maps both
 * back onto the controls. Typed times wait in their fields, marked in typed_, until ParseTimes
 * hands them to the model. Init has to follow the constructor, because outputs_ and timer1_ are
 * filled only there. LinkBlocker tells what the link still lacks, and WriteRecord passes a cleaned
 * copy of frame_ to the model.
 */
#include "devices/dimmers/ui/LevelSensForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_LevelSensForm.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTimer>

TLevelSensForm::TLevelSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj,
                               std::unique_ptr<TLevelSensModel> model, const QString &formName, QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, false, parent), ui_(std::make_unique<Ui::TLevelSensForm>()),
      model_(std::move(model))
{
    ui_->setupUi(this);
    setObjectName(formName);
    GuardElement(Prvek);
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    if (TxRec)
        frame_ = TLinkRecordEdit::Load(*TxRec);
    // The order must follow TTimeEdit, since the same index picks the field, its bit in typed_ and
    // the model's time.
    edits_ = {ui_->TimeEdit, ui_->DelayEdit, ui_->Time2Edit};
    SetFrameTexts();
}

// The panel was built inside SensPanel, so it is freed here while the window's child widgets still
// exist; the QWidget base destroys them later.
TLevelSensForm::~TLevelSensForm() { panel_.Free(); }

void TLevelSensForm::Init()
{
    BuildChoices();
    BuildOutputs();
    ConnectTimes();
    if (SensObj_) {
        panel_.Build(SensObj_, TxRec_, ui_->SensPanel, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }
    // This has to come after ConnectTimes, which creates the timer1_ passed here. The callback
    // asks the model for the input kind at each call, so it follows later changes of the input.
    StartActionPictures(this, panel_, [this] { UpdateActionPictures(model_->SensInputType()); }, {timer1_});
    model_->UpdateActions();
    InitDialog();
}

void TLevelSensForm::SetFrameTexts()
{
    ui_->ActionGroup->setTitle(Text("Control/Action/Title"));
    ui_->StateBox->setTitle(Text("Control/Output/Title"));
    ui_->SensSetupBox->setTitle(Text("Control/SensSettings/Title"));
    ui_->EnableBox->setText(Text("Control/SensSettings/Enabled"));
    ui_->LockBox->setText(Text("Control/SensSettings/Locked"));
    ui_->SecurityBox->setText(Text("Control/SensSettings/Security"));
    ui_->ACKBox->setText(Text("Control/SensSettings/ACK"));
    ui_->TimeLabel->setText(Text("Control/TimeSettings/Timer"));
    ui_->DelayLabel->setText(Text("Control/TimeSettings/Delay"));
    if (receiver_)
        setWindowTitle(LinkWindowTitle(*receiver_));
    // Pairs each box with the frame member it sets, so one handler serves all four. It listens to
    // clicked, which setChecked does not emit, so updateWidgets can set the boxes without writing
    // back into frame_.
    const std::pair<QCheckBox *, bool TLinkRecordEdit::*> flags[] = {{ui_->EnableBox, &TLinkRecordEdit::Enabled},
                                                                     {ui_->LockBox, &TLinkRecordEdit::Locked},
                                                                     {ui_->SecurityBox, &TLinkRecordEdit::Security},
                                                                     {ui_->ACKBox, &TLinkRecordEdit::Ack}};
    for (const auto &f : flags)
        connect(f.first, &QCheckBox::clicked, this, [this, flag = f.second](bool on) {
            frame_.*flag = on;
            Changed();
        });
}

void TLevelSensForm::BuildChoices()
{
    std::vector<TActionItem> items;
    // The position doubles as the button's id, so the id that comes back from a click goes
    // straight to the model as the chosen position.
    for (const TSensSetChoice &c : model_->Choices())
        items.push_back({c.Position, c.Caption, c.Position, c.IconIndex});
    BuildActionChoices(ui_->ActionGroup, ui_->ActionLayout, items, [this](int32_t id) {
        model_->ActionGroupClick(id);
        Changed();
    });
}

void TLevelSensForm::BuildOutputs()
{
    // One box per channel (its tag the channel's index); a channel switched off is disabled.
    for (int32_t i = 0; i < 4; ++i) {
        QCheckBox *box = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(i + 1));
        box->setProperty("tag", i);
        // A box stays hidden when the receiver has no object at its index. OutputTicked and
        // WriteRecord later take a hidden box to mean that there is no such output.
        box->hide();
        outputs_[size_t(i)] = box;
        const TZRF8Object *o = receiver_ ? receiver_->ObjectOfIndex(i) : nullptr;
        if (!o)
            continue;
        box->setText(receiver_->Nazev(i, true));
        // Bit 7 of configuration byte 1 marks the channel as on; with fewer than two bytes there
        // is nothing to read and the box stays enabled.
        box->setEnabled(o->MemConfig.size() < 2 || (o->MemConfig[1] & 0x80));
        box->show();
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            // Sets or clears only this channel's bit: with Outputs 0101, ticking the second box (i
            // = 1) gives 0111, and unticking the first one then gives 0110.
            frame_.Outputs = uint8_t(on ? (frame_.Outputs | (1 << i)) : (frame_.Outputs & ~(1 << i)));
            model_->ActionGroupClick(-1);
            Changed();
        });
    }
}

void TLevelSensForm::ConnectTimes()
{
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    timer1_->setInterval(3000);
    connect(timer1_, &QTimer::timeout, this, [this] { ParseTimes(); });
    const std::array<std::pair<QAbstractButton *, QAbstractButton *>, TLevelSensModel::TimeEditCount> spins = {
        std::pair<QAbstractButton *, QAbstractButton *>{ui_->TimeSpinButtonUp, ui_->TimeSpinButtonDown},
        {ui_->DelaySpinButtonUp, ui_->DelaySpinButtonDown},
        {ui_->Timer2SpinButtonUp, ui_->Timer2SpinButtonDown}};
    for (int32_t e = 0; e < TLevelSensModel::TimeEditCount; ++e) {
        QLineEdit *edit = edits_[size_t(e)];
        connect(edit, &QLineEdit::textEdited, this, [this, e] {
            // Only typing by the user gets here, as setText does not emit textEdited. Each
            // keystroke restarts the 3 s wait, so the times are read once typing pauses.
            typed_ |= 1u << e;
            timer1_->start();
        });
        // Leaving the field or pressing Enter reads the times at once; without a typed text there
        // is nothing to take over.
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (typed_ != 0)
                ParseTimes();
        });
        auto step = [this, e](bool up) {
            // A text still being typed is taken over first, so the step starts from the value the
            // user sees. If it can't be read, the step is dropped and the text stays for
            // correction.
            if (typed_ != 0 && !ParseTimes())
                return;
            model_->StepTime(TLevelSensModel::TTimeEdit(e), up);
            Changed();
        };
        connect(spins[size_t(e)].first, &QAbstractButton::clicked, this, [step] { step(true); });
        connect(spins[size_t(e)].second, &QAbstractButton::clicked, this, [step] { step(false); });
    }
}

bool TLevelSensForm::ParseTimes()
{
    // Moving the focus to a bad field below can make another field emit editingFinished, which
    // calls this method again; the flag turns that nested call away.
    if (parsing_)
        return false;
    parsing_ = true;
    timer1_->stop();
    TLevelSensModel::TTimeTexts texts;
    for (size_t e = 0; e < edits_.size(); ++e)
        texts[e] = edits_[e]->text();
    // TimeEditCount stands for no field, so the focus moves only when the model names the one it
    // could not read. On failure typed_ keeps its bits and the texts stay as typed.
    TLevelSensModel::TTimeEdit bad = TLevelSensModel::TimeEditCount;
    const bool ok = model_->ParseTimes(texts, &bad);
    if (!ok && bad != TLevelSensModel::TimeEditCount) {
        QLineEdit *edit = edits_[size_t(bad)];
        edit->selectAll();
        edit->setFocus();
    }
    parsing_ = false;
    if (ok) {
        // A typed time the field held to its bounds is told on the hint line: what was typed,
        // what was set (both in the tenths the edits count).
        QStringList notes;
        const std::array<QLabel *, TLevelSensModel::TimeEditCount> labels = {ui_->TimeLabel, ui_->DelayLabel,
                                                                             ui_->Time2Label};
        for (int32_t e = 0; e < TLevelSensModel::TimeEditCount; ++e) {
            const TLevelSensModel::TTimeView v = model_->TimeView(TLevelSensModel::TTimeEdit(e));
            const std::optional<double> seconds = EditTimeToSeconds(texts[size_t(e)]);
            const std::optional<uint64_t> set = TLevelSensModel::ParseTenths(v.Text);
            if (!((typed_ >> e) & 1) || !v.Enabled || !seconds || !set)
                continue;
            // ParseTenths yields an unsigned count, so a negative entry is represented by -1,
            // which is below any value set. Typing -5 where the field holds 0 thus compares -1
            // with 0 and is reported as raised.
            const double typed = *seconds < 0 ? -1.0 : double(*TLevelSensModel::ParseTenths(texts[size_t(e)]));
            if (typed != double(*set))
                notes << TypedClampedNote(labels[size_t(e)]->text(), texts[size_t(e)], v.Text, double(*set) > typed);
        }
        SetNote(notes.join(QLatin1Char('\n')));
        // Cleared before Changed(), because updateWidgets leaves a field's text alone while its
        // bit is set and the value as set would not appear.
        typed_ = 0;
        Changed();
    }
    return ok;
}

void TLevelSensForm::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

bool TLevelSensForm::OutputTicked() const
{
    // Uses isHidden, not isVisible, because the latter is also false while the window itself is
    // not on screen. A box that is shown but disabled still counts.
    for (int32_t i = 0; i < 4; ++i)
        if (!outputs_[size_t(i)]->isHidden() && ((frame_.Outputs >> i) & 1))
            return true;
    return false;
}

void TLevelSensForm::updateWidgets()
{
    TLevelSensModel &m = *model_;
    ShowActionChoices([&m](int32_t i) { return m.ItemEnabled(i); }, m.Selected(), m.SensInputType());
    for (int32_t i = 0; i < 4; ++i)
        outputs_[size_t(i)]->setChecked((frame_.Outputs >> i) & 1);
    ui_->EnableBox->setChecked(frame_.Enabled);
    ui_->LockBox->setChecked(frame_.Locked);
    ui_->SecurityBox->setChecked(frame_.Security);
    ui_->ACKBox->setChecked(frame_.Ack);
    // The input kind decides whether this box is shown and enabled. WriteRecord reads the enabled
    // state again, so a flag the input can't use is not stored.
    const TFlagBoxState ack = CapabilityBoxState(m.SensInputType(), SensInput::AckAble, frame_.Ack);
    ui_->ACKBox->setVisible(ack.Visible);
    ui_->ACKBox->setEnabled(ack.Enabled);
    const TFlagBoxState sec = CapabilityBoxState(m.SensInputType(), SensInput::SecureAble, frame_.Security);
    ui_->SecurityBox->setVisible(sec.Visible);
    ui_->SecurityBox->setEnabled(sec.Enabled);

    // The times: a text the user typed stays until it is read.
    const std::array<std::pair<QLabel *, QWidget *>, TLevelSensModel::TimeEditCount> rows = {
        std::pair<QLabel *, QWidget *>{ui_->TimeLabel, ui_->TimeSpinButton},
        {ui_->DelayLabel, ui_->DelaySpinButton},
        {ui_->Time2Label, ui_->Timer2SpinButton}};
    for (int32_t e = 0; e < TLevelSensModel::TimeEditCount; ++e) {
        const TLevelSensModel::TTimeView v = m.TimeView(TLevelSensModel::TTimeEdit(e));
        QLineEdit *edit = edits_[size_t(e)];
        QLabel *label = rows[size_t(e)].first;
        QWidget *spin = rows[size_t(e)].second;
        const QString caption = Text(v.LabelPath);
        if (label->text() != caption)
            label->setText(caption);
        // The text is replaced only if it differs, since setText would move the cursor even for an
        // equal text.
        if (!((typed_ >> e) & 1) && edit->text() != v.Text)
            edit->setText(v.Text);
        edit->setEnabled(v.Enabled);
        label->setEnabled(v.Enabled);
        spin->setEnabled(v.Enabled);
        edit->setVisible(v.Visible);
        label->setVisible(v.Visible);
        spin->setVisible(v.Visible && v.SpinVisible);
    }
    UpdateParams();
}

// Checks in order the action, the output and the input, and returns the text of the first one
// lacking; an empty string means nothing blocks the link. An output is asked for only when the
// chosen action needs one.
QString TLevelSensForm::LinkBlocker() const
{
    if (model_->Selected() < 0 || !model_->CurSensSet())
        return BlockText(TLinkBlock::NoAction);
    if (model_->NeedsOutput() && !OutputTicked())
        return BlockText(TLinkBlock::NoOutput);
    if (!model_->IsLinkValid(true))
        return BlockText(TLinkBlock::NoInput);
    return QString();
}

bool TLevelSensForm::WriteRecord()
{
    // Works on a copy, so the user's ticks in frame_ survive the masking below. With Outputs 1011
    // and the fourth box hidden, 0011 is written while frame_ keeps 1011.
    TLinkRecordEdit frame = frame_;
    // Byte 7 is what the shown boxes say.
    frame.Outputs = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (!outputs_[size_t(i)]->isHidden() && ((frame_.Outputs >> i) & 1))
            frame.Outputs = uint8_t(frame.Outputs | (1 << i));
    frame.Security = frame_.Security && ui_->SecurityBox->isEnabled();
    frame.Ack = frame_.Ack && ui_->ACKBox->isEnabled();
    return model_->Apply(*TxRec_, frame);
}
