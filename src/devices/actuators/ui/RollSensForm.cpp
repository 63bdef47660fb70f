/*
 * Edits one link from a sensor to a roller drive: the action, the outputs, times or positions, and
 * the link flags. TRollSensModel holds that state; the handlers put user input into it and call
 * Changed(), and updateWidgets() shows the model in the controls. Typed times and positions take a
 * longer way: they wait in their edits while timer1_ runs, then ReadParamEdits() hands all of them
 * to the model at once. The timer, leaving an edit, and a step, tab or action change all trigger
 * that reading. WriteRecord() finally applies the model to the link record.
 */
#include "devices/actuators/ui/RollSensForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_RollSensForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QTimer>

namespace {
// QLineEdit::setText() moves the cursor to the end and drops the selection and undo history even
// for an equal text, so a refresh writes only a text that differs.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

// The order matters: ConnectParams() creates timer1_, which StartActionPictures() receives and
// updateWidgets() queries, so it has to run before both. SensObj may be null; then no sensor panel
// is built.
TRollSensForm::TRollSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, false, parent), ui_(std::make_unique<Ui::TRollSensForm>()),
      model_(std::make_unique<TRollSensModel>(Prvek, TxRec))
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    SetTexts();
    BuildChoices();
    // The boxes are named from 1 and indexed from 0, so CurReleBox1 is output 0. All four are
    // hidden first, and the next loop shows just those the model lists; an output's Index must
    // therefore be 0 to 3.
    for (int32_t i = 0; i < 4; ++i) {
        QCheckBox *box = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(i + 1));
        box->setProperty("tag", i);
        box->hide();
        outputs_[size_t(i)] = box;
    }
    for (const TRollSensModel::TOutput &o : model_->Outputs()) {
        QCheckBox *box = outputs_[size_t(o.Index)];
        box->setText(o.Caption);
        box->setEnabled(o.Enabled);
        box->show();
        // clicked, unlike toggled, is not emitted by setChecked(), so the refresh in
        // updateWidgets() does not come back here as a user's choice. The index is copied because
        // o ends with the loop.
        connect(box, &QCheckBox::clicked, this, [this, i = o.Index](bool on) {
            model_->SetOutput(i, on);
            Changed();
        });
    }
    if (SensObj) {
        panel_.Build(SensObj, TxRec, ui_->SensPanel, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }
    const std::pair<QCheckBox *, bool TLinkRecordEdit::*> flags[] = {{ui_->EnableBox, &TLinkRecordEdit::Enabled},
                                                                     {ui_->LockBox, &TLinkRecordEdit::Locked},
                                                                     {ui_->SecurityBox, &TLinkRecordEdit::Security},
                                                                     {ui_->ACKBox, &TLinkRecordEdit::Ack}};
    // The member pointer is captured by value, as the flags table is gone by the time a box is
    // clicked.
    for (const auto &f : flags)
        connect(f.first, &QCheckBox::clicked, this, [this, flag = f.second](bool on) {
            model_->Flags.*flag = on;
            Changed();
        });
    ConnectParams();
    // The parameters by time and those by position take turns in one place, which keeps the
    // room of the larger: the window keeps its size whichever tab or action is chosen.
    for (QWidget *w : {static_cast<QWidget *>(ui_->TimeGroup), static_cast<QWidget *>(ui_->PosPanel),
                       static_cast<QWidget *>(ui_->OpenGroup), static_cast<QWidget *>(ui_->CloseGroup)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    StartActionPictures(this, panel_, [this] { UpdateActionPictures(model_->SensInputType()); }, {timer1_});
    InitDialog();
    // The starting mask 15 is binary 1111, the four lowest button bits. Later masks come from the
    // panel's callback.
    SensInputChanged(model_->SensInputType(), 15);
}

// The body runs before the members are destroyed, so the panel is released while ui_ and model_
// still exist.
TRollSensForm::~TRollSensForm() { panel_.Free(); }

void TRollSensForm::SetTexts()
{
    ui_->ActionGroup->setTitle(Text("Roll/Control/Action/Title"));
    ui_->StateBox->setTitle(Text("Control/Output/Title"));
    ui_->ParamsGroup->setTitle(Text("Base/Config/Parameters"));
    ui_->TimeGroup->setTitle(Text("Control/TimeSettings/Title"));
    ui_->TimeLabel->setText(Text("Roll/Control/TimeSettings/Time"));
    ui_->ReversTimeLabel->setText(Text("Roll/Control/TimeSettings/ReversTime"));
    ui_->DelayLabel->setText(Text("Control/TimeSettings/Delay"));
    ui_->StartStepBox->setText(Text("Roll/Control/InitialSteps"));
    ui_->OpenGroup->setTitle(Text("Roll/Control/Open"));
    ui_->CloseGroup->setTitle(Text("Roll/Control/Close"));
    for (QLabel *l : {ui_->OpenPosLabel, ui_->ClosePosLabel})
        l->setText(Text("Roll/Config/Pos"));
    for (QLabel *l : {ui_->OpenInclLabel, ui_->CloseInclLabel})
        l->setText(Text("Roll/Config/Incl"));
    ui_->SensSetupBox->setTitle(Text("Control/SensSettings/Title"));
    ui_->EnableBox->setText(Text("Control/SensSettings/Enabled"));
    ui_->LockBox->setText(Text("Control/SensSettings/Locked"));
    ui_->SecurityBox->setText(Text("Control/SensSettings/Security"));
    ui_->ACKBox->setText(Text("Control/SensSettings/ACK"));
    // Adding the first tab to an empty QTabBar emits currentChanged. SetTexts() runs before
    // ConnectParams(), so no handler takes that for a change of mode. updateWidgets() later gives
    // the tabs their data and drops the ones not offered.
    ui_->ParamTabControl->addTab(Text("Roll/Control/ByTime"));
    ui_->ParamTabControl->addTab(Text("Roll/Control/ByPosition"));
    if (receiver_)
        setWindowTitle(LinkWindowTitle(*receiver_));
}

// The table position serves as the item's id and comes back to Select() on a click. Each position
// in Choices() must exist in ActionTable(), because the lookup result is dereferenced directly.
void TRollSensForm::BuildChoices()
{
    const pugi::xml_document *doc = receiver_ ? receiver_->lngSoubor : nullptr;
    std::vector<TActionItem> items;
    for (const TSensSetChoice &c : TRollSensModel::Choices())
        items.push_back(
            {c.Position,
             QStringLiteral("    ") + LngText(doc, RollCoding::ActionTextPath(
                                                       FindSensSetByIndex(RollCoding::ActionTable(), c.Position)->FNC)),
             c.Position, c.IconIndex});
    BuildActionChoices(ui_->ActionGroup, ui_->ActionLayout, items, [this](int32_t id) {
        // Waiting texts go to the model before the action changes, so they are not lost when the
        // new action shows other fields.
        ReadParamEdits();
        model_->Select(id);
        Changed();
    });
}

// Each keystroke restarts the single-shot timer, so the edits are read 3 s after the last one:
// keys at 0 s and 2 s give one reading at 5 s.
void TRollSensForm::ConnectParams()
{
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    timer1_->setInterval(3000);
    connect(timer1_, &QTimer::timeout, this, [this] {
        ReadParamEdits();
        Changed();
    });
    for (QLineEdit *e : {ui_->TimeEdit, ui_->ReversTimeEdit, ui_->DelayEdit, ui_->OpenPosEdit, ui_->OpenInclEdit,
                         ui_->ClosePosEdit, ui_->CloseInclEdit}) {
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!StateInit())
                timer1_->start();
        });
        // Enter or loss of focus ends the wait early. An idle timer means that nothing typed is
        // waiting, so merely passing through an edit changes nothing.
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (timer1_->isActive()) {
                ReadParamEdits();
                Changed();
            }
        });
    }
    // Wraps a model step for a spin button. A waiting text is taken over first, so the step counts
    // from what the user sees: with 10 in the model and 20 just typed, it starts from 20.
    auto step = [this](auto fn) {
        return [this, fn] {
            if (timer1_->isActive())
                ReadParamEdits();
            fn();
            Changed();
        };
    };
    TRollSensModel *m = model_.get();
    connect(ui_->TimeSpinButtonUp, &QToolButton::clicked, this, step([m] { m->StepTravel(true); }));
    connect(ui_->TimeSpinButtonDown, &QToolButton::clicked, this, step([m] { m->StepTravel(false); }));
    connect(ui_->ReversTimeSpinButtonUp, &QToolButton::clicked, this, step([m] { m->StepReverse(true); }));
    connect(ui_->ReversTimeSpinButtonDown, &QToolButton::clicked, this, step([m] { m->StepReverse(false); }));
    connect(ui_->DelaySpinButtonUp, &QToolButton::clicked, this, step([m] { m->StepDelay(true); }));
    connect(ui_->DelaySpinButtonDown, &QToolButton::clicked, this, step([m] { m->StepDelay(false); }));
    // The numbers 0 to 3 (open position, open incl, close position, close incl) are the model's
    // index for a position. ReadParamEdits() and updateWidgets() use the same order, so the tables
    // must change together.
    const struct {
        QToolButton *up, *down;
        QSlider *bar;
        int32_t which;
    } pos[] = {{ui_->OpenPosSpinButtonUp, ui_->OpenPosSpinButtonDown, ui_->OpenPosBar, 0},
               {ui_->OpenInclSpinButtonUp, ui_->OpenInclSpinButtonDown, ui_->OpenInclBar, 1},
               {ui_->ClosePosSpinButtonUp, ui_->ClosePosSpinButtonDown, ui_->ClosePosBar, 2},
               {ui_->CloseInclSpinButtonUp, ui_->CloseInclSpinButtonDown, ui_->CloseInclBar, 3}};
    for (const auto &p : pos) {
        const int32_t w = p.which;
        connect(p.up, &QToolButton::clicked, this, step([m, w] { m->StepPosition(w, true); }));
        connect(p.down, &QToolButton::clicked, this, step([m, w] { m->StepPosition(w, false); }));
        connect(p.bar, &QSlider::valueChanged, this, [this, w](int v) {
            // valueChanged is also emitted when updateWidgets() sets the bar, so changes made
            // during a refresh are ignored here.
            if (StateInit())
                return;
            model_->SetPosition(w, v);
            Changed();
        });
    }
    connect(ui_->ParamTabControl, &QTabBar::currentChanged, this, [this](int i) {
        if (StateInit())
            return;
        ReadParamEdits();
        const QString path = ui_->ParamTabControl->tabData(i).toString();
        // The mode is read from the tab's data, not its index: the position tab is at index 1
        // beside the time tab but at index 0 when it stands alone.
        model_->SetByPosition(path == QLatin1String("pos"));
        Changed();
    });
    connect(ui_->StartStepBox, &QCheckBox::clicked, this, [this](bool on) {
        model_->SetStartStep(on);
        Changed();
    });
}

// Passes all seven texts to the model, shown or hidden, and returns false if one cannot be read.
// The first such edit gets the selection and the focus; the rest are still taken.
bool TRollSensForm::ReadParamEdits()
{
    // Stopped first because setFocus() below can make another edit emit editingFinished; its
    // handler then finds the timer idle and does not enter here again.
    timer1_->stop();
    bool ok = true;
    auto take = [&ok](bool parsed, QLineEdit *e) {
        if (!parsed && ok) {
            ok = false;
            e->selectAll();
            e->setFocus();
        }
    };
    take(model_->TypeTravel(ui_->TimeEdit->text()), ui_->TimeEdit);
    take(model_->TypeReverse(ui_->ReversTimeEdit->text()), ui_->ReversTimeEdit);
    take(model_->TypeDelay(ui_->DelayEdit->text()), ui_->DelayEdit);
    take(model_->TypePosition(0, ui_->OpenPosEdit->text()), ui_->OpenPosEdit);
    take(model_->TypePosition(1, ui_->OpenInclEdit->text()), ui_->OpenInclEdit);
    take(model_->TypePosition(2, ui_->ClosePosEdit->text()), ui_->ClosePosEdit);
    take(model_->TypePosition(3, ui_->CloseInclEdit->text()), ui_->CloseInclEdit);
    // A typed value held to its field's bounds is told on the hint line: what was typed, what
    // was set.
    const RollCoding::TLinkParams &p = model_->Params();
    QStringList notes;
    // Compares the typed number with the one the model kept. If a text reads as 300 and the model
    // holds 250, a note is added with its last argument false, as the value was lowered; a raised
    // value passes true. Hidden fields and unreadable texts add none. The edits must still hold
    // the typed texts, so this comes before any refresh.
    auto tell = [&notes](bool shown, const QString &field, const QString &typedText, std::optional<double> typed,
                         uint32_t set, const QString &setText) {
        if (shown && typed && *typed != double(set))
            notes << TypedClampedNote(field, typedText, setText, double(set) > *typed);
    };
    const struct {
        bool shown;
        QLabel *label;
        QLineEdit *edit;
        uint32_t value;
    } times[] = {{model_->TravelShown(), ui_->TimeLabel, ui_->TimeEdit, p.Travel},
                 {model_->ReverseShown(), ui_->ReversTimeLabel, ui_->ReversTimeEdit, p.Reverse},
                 {model_->DelayShown(), ui_->DelayLabel, ui_->DelayEdit, p.Delay}};
    for (const auto &t : times)
        tell(t.shown, t.label->text(), t.edit->text(), RollLink::TypedUnits(t.edit->text()), t.value,
             RollCoding::UnitsText(t.value));
    const struct {
        bool shown;
        QGroupBox *group;
        QLabel *label;
        QLineEdit *edit;
        int32_t which;
    } positions[] = {{model_->OpenShown(), ui_->OpenGroup, ui_->OpenPosLabel, ui_->OpenPosEdit, 0},
                     {model_->OpenShown(), ui_->OpenGroup, ui_->OpenInclLabel, ui_->OpenInclEdit, 1},
                     {model_->CloseShown(), ui_->CloseGroup, ui_->ClosePosLabel, ui_->ClosePosEdit, 2},
                     {model_->CloseShown(), ui_->CloseGroup, ui_->CloseInclLabel, ui_->CloseInclEdit, 3}};
    for (const auto &r : positions) {
        const uint8_t set = model_->Position(r.which);
        // The open and close groups use the same two label texts, so the group title is needed to
        // tell which field is meant.
        tell(r.shown, r.group->title() + QStringLiteral(" - ") + r.label->text(), r.edit->text(),
             RollLink::TypedHalfPercent(r.edit->text()), set, RollCoding::HalfPercentText(set));
    }
    // With nothing adjusted the joined text is empty and replaces an earlier note. After an
    // unreadable text the note stays as it was.
    if (ok)
        SetNote(notes.join(QLatin1Char('\n')));
    return ok;
}

void TRollSensForm::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

// Shows the model in the controls and changes nothing in it. Edits are left alone while timer1_
// runs, since writing them would wipe out a text not yet read.
void TRollSensForm::updateWidgets()
{
    const TRollSensModel &m = *model_;
    ShowActionChoices([&m](int32_t i) { return m.ChoiceEnabled(i); }, m.Selected(), m.SensInputType());
    for (const TRollSensModel::TOutput &o : m.Outputs())
        outputs_[size_t(o.Index)]->setChecked(m.OutputChecked(o.Index));
    ui_->EnableBox->setChecked(m.Flags.Enabled);
    ui_->LockBox->setChecked(m.Flags.Locked);
    ui_->SecurityBox->setChecked(m.Flags.Security);
    ui_->ACKBox->setChecked(m.Flags.Ack);
    // Whether the box is visible and enabled depends on the sensor input type as well as on the
    // flag, so it is worked out anew at each refresh.
    const TFlagBoxState ack = CapabilityBoxState(m.SensInputType(), SensInput::AckAble, m.Flags.Ack);
    ui_->ACKBox->setVisible(ack.Visible);
    ui_->ACKBox->setEnabled(ack.Enabled);
    const TFlagBoxState sec = CapabilityBoxState(m.SensInputType(), SensInput::SecureAble, m.Flags.Security);
    ui_->SecurityBox->setVisible(sec.Visible);
    ui_->SecurityBox->setEnabled(sec.Enabled);

    // The tabs the action offers, each carrying its mode.
    QTabBar *tabs = ui_->ParamTabControl;
    const TRollSensModel::TTabs kinds = m.Tabs();
    tabs->setVisible(kinds != TRollSensModel::TTabs::None);
    const bool timeTab = kinds == TRollSensModel::TTabs::TimeOnly || kinds == TRollSensModel::TTabs::Both;
    const bool posTab = kinds == TRollSensModel::TTabs::PositionOnly || kinds == TRollSensModel::TTabs::Both;
    const int wanted = (timeTab ? 1 : 0) + (posTab ? 1 : 0);
    // One tab is kept even when none is wanted; the bar is hidden then. Going from both tabs to
    // position only removes the second, and the remaining one is relabelled below and given the
    // data "pos".
    while (tabs->count() > std::max(wanted, 1))
        tabs->removeTab(tabs->count() - 1);
    while (tabs->count() < wanted)
        tabs->addTab(QString());
    int t = 0;
    if (timeTab) {
        tabs->setTabText(t, Text("Roll/Control/ByTime"));
        tabs->setTabData(t++, QStringLiteral("time"));
    }
    if (posTab) {
        tabs->setTabText(t, Text("Roll/Control/ByPosition"));
        tabs->setTabData(t, QStringLiteral("pos"));
    }
    // With both tabs, position mode is index 1. Without a time tab the position tab is first, so
    // the index is 0.
    tabs->setCurrentIndex(m.ByPosition() && timeTab ? 1 : 0);

    const RollCoding::TLinkParams &p = m.Params();
    // The delay, a parameter of both modes, has its row below them.
    ui_->TimeGroup->setVisible(m.TravelShown() || m.ReverseShown() || m.StartStepShown());
    const struct {
        bool shown;
        QWidget *label, *edit, *spin, *unit;
        uint32_t value;
    } times[] = {
        {m.TravelShown(), ui_->TimeLabel, ui_->TimeEdit, ui_->TimeSpinButton, ui_->TimeUnitLabel, p.Travel},
        {m.ReverseShown(), ui_->ReversTimeLabel, ui_->ReversTimeEdit, ui_->ReversTimeSpinButton,
         ui_->ReversTimeUnitLabel, p.Reverse},
        {m.DelayShown(), ui_->DelayLabel, ui_->DelayEdit, ui_->DelaySpinButton, ui_->DelayUnitLabel, p.Delay},
    };
    for (const auto &r : times) {
        for (QWidget *w : {r.label, r.edit, r.spin, r.unit}) {
            w->setVisible(r.shown);
            w->setEnabled(r.shown);
        }
        if (!timer1_->isActive())
            SetTextKept(static_cast<QLineEdit *>(r.edit), RollCoding::UnitsText(r.value));
    }
    ui_->StartStepBox->setVisible(m.StartStepShown());
    ui_->StartStepBox->setChecked(p.StartStep);
    ui_->OpenGroup->setVisible(m.OpenShown());
    ui_->CloseGroup->setVisible(m.CloseShown());
    ui_->PosPanel->setVisible(m.OpenShown() || m.CloseShown());
    const struct {
        QLineEdit *edit;
        QSlider *bar;
        int32_t which;
    } pos[] = {{ui_->OpenPosEdit, ui_->OpenPosBar, 0},
               {ui_->OpenInclEdit, ui_->OpenInclBar, 1},
               {ui_->ClosePosEdit, ui_->ClosePosBar, 2},
               {ui_->CloseInclEdit, ui_->CloseInclBar, 3}};
    for (const auto &r : pos) {
        if (!timer1_->isActive())
            SetTextKept(r.edit, RollCoding::HalfPercentText(m.Position(r.which)));
        // The bar follows the model even while the edits wait to be read.
        r.bar->setValue(m.Position(r.which));
    }
}

// An empty string means nothing stands in the way; otherwise the text tells the user why the link
// cannot be applied.
QString TRollSensForm::LinkBlocker() const
{
    return model_->CanApply() ? QString() : Text("Roll/Control/NotApplicable");
}

bool TRollSensForm::WriteRecord() { return model_->Apply(*TxRec_); }

// Blocks until the window closes. Returns 1 when it was accepted and 2 for any other ending, such
// as closing it. The references must outlive the call, as the form works on them through pointers.
int32_t TRollSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TRollSensForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
