/*
 * Lets the user edit one motion link of a light sensor and writes the result into the caller's
 * link record. Control handlers change the model, and updateWidgets draws the controls from it, so
 * the widgets hold no settings of their own except a typed time that is still waiting. That time
 * waits on the parameter timer; the other handlers take it through TakeTime before they change the
 * model, and so does TakeTypedInput. The two generations share this code: BuildTimes deletes the
 * time controls the generation lacks, and later code tells the generations apart by which member
 * pointers are null.
 */
#include "devices/lightreg/ui/TrVzSensForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_TrVzSensForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace TrVzSens;

namespace {

// Fills a list only when its entries changed, then selects value (nothing when it is missing).
void fillCombo(QComboBox *combo, const std::vector<TListItem> &items, int32_t value)
{
    // Clearing and refilling move the current index; the blocker keeps those moves from being
    // reported as changes.
    const QSignalBlocker block(combo);
    // The lengths are compared first and the loop stops at the first difference, so items is never
    // read past its end: with 3 rows against 4 items the loop is not entered at all.
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemData(i).toInt() == items[size_t(i)].Value && combo->itemText(i) == items[size_t(i)].Text;
    if (!same) {
        combo->clear();
        for (const TListItem &it : items)
            combo->addItem(it.Text, it.Value);
    }
    // findData gives -1 for a value that is not in the list, and index -1 leaves the combo without
    // a selection.
    combo->setCurrentIndex(combo->findData(value));
}

// The activated signal reports a row, while the model wants the code kept as that row's data; the
// two need not be equal.
int32_t chosen(const QComboBox *combo, int index) { return combo->itemData(index).toInt(); }

} // namespace

// The order matters: Build sets the widget pointers that Connect uses and the sensPanel_ that the
// sender's panel is built into, and Connect creates the timer given to StartActionPictures. The
// model exists before all of these, because BuildActions already asks it for its choices. Without
// SensObj no sender panel is built and the rest of the window works as usual.
TTrVzSensFrame::TTrVzSensFrame(TGeneration generation, const char *name, TZRF8Element *Prvek, TZRF8TxRec *TxRec,
                               TZRF8Object *SensObj, QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, true, parent), ui_(std::make_unique<Ui::TTrVzSensFrame>()),
      model_(std::make_unique<TTrVzSensModel>(generation, Prvek, TxRec))
{
    ui_->setupUi(this);
    setObjectName(QLatin1String(name));
    GuardElement(Prvek);
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    Build();
    Connect();
    if (SensObj) {
        panel_.Build(SensObj, TxRec, sensPanel_, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }
    // The timer pointer is handed over by value here, so it must already exist, on the second
    // generation too.
    StartActionPictures(this, panel_, [this] { UpdateActionPictures(model_->SensInputType()); }, {paramTimer_});
    InitDialog();
}

// The body runs before the members and the child widgets are destroyed, so the panel is freed
// while the model its callback reports to still exists.
TTrVzSensFrame::~TTrVzSensFrame() { panel_.Free(); }

// BuildRest comes last because it chains the tab order over the action choices, the target box and
// the time group made by the two steps before it.
void TTrVzSensFrame::Build()
{
    sensPanel_ = ui_->SensPanel;
    BuildActions();
    BuildTimes();
    BuildRest();
}

// Left: the actions and the PIR box.
void TTrVzSensFrame::BuildActions()
{
    Ui::TTrVzSensFrame &u = *ui_;
    actionGroup_ = u.ActionGroup;
    actionGroup_->setTitle(Text("Control/Action/Title"));
    std::vector<TActionItem> items;
    for (const TSensSetChoice &c : model_->Choices())
        items.push_back({c.Position, QStringLiteral("      ") + c.Caption, c.Position, c.IconIndex});
    BuildActionChoices(actionGroup_, u.ActionLayout, items, [this](int32_t id) {
        // The waiting time is taken while the old action is still selected, so it is applied to
        // the action it was typed for and not to the one just clicked.
        TakeTime();
        model_->SelectAction(id);
        Changed();
    });
    u.StateBox->setTitle(Text("Control/Output/Title"));
    targetBox_ = u.CurReleBox1;
    targetBox_->setText(model_->TargetCaption());
    // Without a PIR object the tag is -1, and updateWidgets keeps the box disabled.
    targetBox_->setProperty("tag", model_->PirObject() ? model_->PirObject()->Index : -1);
}

// Right: the times. The second generation chooses its times from lists and has the lock time and
// the LED; the first types its time.
void TTrVzSensFrame::BuildTimes()
{
    // The generation is asked once here. The controls of the other generation are deleted and
    // their members stay null, which is what Connect, TakeTime and updateWidgets test. The ui_
    // pointers of deleted controls must not be used afterwards.
    const bool second = model_->SecondGeneration();
    Ui::TTrVzSensFrame &u = *ui_;
    timeGroup_ = u.TimeGroup;
    timeGroup_->setTitle(Text("Control/TimeSettings/Title"));
    timeLabel_ = u.TimeLabel;
    timeLabel_->setText(Text("RxPir/Control/Time"));
    // Wide enough for both captions, so switching to an added time does not move the controls.
    timeLabel_->setMinimumWidth(std::max(timeLabel_->fontMetrics().horizontalAdvance(Text("RxPir/Control/Time")),
                                         timeLabel_->fontMetrics().horizontalAdvance(Text("RxPir/Control/AddTime"))) +
                                4);
    timeUnitLabel_ = u.TimeUnitLabel;
    if (second) {
        timeCombo_ = u.PirTimeCombo;
        // This list is filled once and updateWidgets only moves its selection; the LED lists come
        // from the model's current state and are filled there.
        fillCombo(timeCombo_, TimerItems(), -1);
        // An action without a time selects no time: the greyed list says so with the text the
        // time list gives no time.
        timeCombo_->setPlaceholderText(QStringLiteral("-"));
        for (QWidget *w : std::initializer_list<QWidget *>{u.TimeEdit, u.TimeDownButton, u.TimeUpButton})
            delete w;
        // removeItem takes the row out of its parent layout but does not destroy it, hence the
        // delete that follows.
        u.TimeGroupLayout->removeItem(u.TimeEditRow);
        delete u.TimeEditRow;
        offTimeLabel_ = u.PirOffTimeLabel;
        offTimeLabel_->setText(Text("RxPir/Control/OffTimeLock"));
        offTimeCombo_ = u.PirOffTimeCombo;
        fillCombo(offTimeCombo_, OffTimeItems(), -1);
        offTimeUnitLabel_ = u.PirOffTimeUnitLabel;
        ledTimerCombo_ = u.PirLedTimerCombo;
        ledMaskCombo_ = u.PirLedMaskCombo;
    } else {
        delete u.PirTimeCombo;
        timeEdit_ = u.TimeEdit;
        // Room for the longest pattern, hours to tenths, plus 12 pixels for the frame and the
        // cursor.
        timeEdit_->setMinimumWidth(timeEdit_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.0")) + 12);
        timeUp_ = u.TimeUpButton;
        timeDown_ = u.TimeDownButton;
        for (QWidget *w : std::initializer_list<QWidget *>{u.PirOffTimeLabel, u.PirOffTimeCombo, u.PirOffTimeUnitLabel,
                                                           u.PirLedTimerCombo, u.PirLedMaskCombo})
            delete w;
        // The LED row is a layout and not a widget, so it goes separately from the controls
        // deleted above.
        u.TimeGroupLayout->removeItem(u.PirLedRow);
        delete u.PirLedRow;
    }
}

// Flags, regulator lists, link flags, the buttons and the keyboard's order.
void TTrVzSensFrame::BuildRest()
{
    Ui::TTrVzSensFrame &u = *ui_;
    pirLigGroup_ = u.PirLigGroup;
    pirLigBox_ = u.PirLigBox;
    pirLigBox_->setText(Text("RxPir/Control/PirLig"));
    longOffBox_ = u.LongOffBox;
    longOffBox_->setText(Text("RxPir/Control/LongOff"));

    couplingGroup_ = u.PirRegDisabledGroup;
    couplingCombo_ = u.PirRegDisabledCombo;
    offsetGroup_ = u.OffsetDisabledGroup;
    offsetCombo_ = u.OffsetDisabledCombo;
    // The path itself names the group's title and the path with a digit its rows:
    // "Regli/Control/PirAction" gives PirAction0, PirAction1 and PirAction2. Each row's data
    // equals its index, which lets updateWidgets pass the model's number straight to
    // setCurrentIndex; another order or a gap in the rows would break that.
    for (auto [g, c, path] : {std::tuple{couplingGroup_, couplingCombo_, "Regli/Control/PirAction"},
                              std::tuple{offsetGroup_, offsetCombo_, "Regli/Control/OutputOffset"}}) {
        g->setTitle(Text(path));
        for (int i = 0; i < 3; ++i)
            c->addItem(Text((QLatin1String(path) + QString::number(i)).toLatin1().constData()), i);
    }

    // One handler serves all the flag boxes: the box names its field by a pointer to member, and
    // the handler writes that field of the model's Flags.
    QGroupBox *flags = flagBoxes_.Build(receiver_ ? receiver_->lngSoubor : nullptr, this,
                                        [this](bool TLinkRecordEdit::*flag, bool on) {
                                            if (StateInit())
                                                return;
                                            TakeTime();
                                            model_->Flags.*flag = on;
                                            Changed();
                                        });
    // Index count - 1 puts the flags before the layout's last item: with 5 items they go in at
    // index 4 and the old last item moves to 5.
    u.RightLayout->insertWidget(u.RightLayout->count() - 1, flags);
    AddLinkButtonRow(u.RootLayout);
    if (receiver_)
        setWindowTitle(LinkWindowTitle(*receiver_));
    // The keyboard goes through the window in the order of its layout.
    std::vector<QWidget *> blocks{ActionChoices().begin(), ActionChoices().end()};
    // OK and Cancel are found by object name, so the button row must have been added before this
    // point.
    for (QWidget *w : std::initializer_list<QWidget *>{
             targetBox_, timeGroup_, pirLigGroup_, couplingGroup_, offsetGroup_, flags,
             findChild<QWidget *>(QStringLiteral("OKButton")), findChild<QWidget *>(QStringLiteral("CancelButton"))})
        blocks.push_back(w);
    ChainTabOrder(blocks);
}

void TTrVzSensFrame::Connect()
{
    // Any other choice takes a time still waiting for the parameter timer first, so the typed
    // time is never redrawn away.
    auto edited = [this](auto apply) {
        // The wrapper passes on whatever the signal carries, a bool from clicked or an int from
        // activated, so one form fits all the controls. While StateInit holds it returns before
        // the typed time or the model is touched. The changes run in a fixed order: waiting time,
        // new choice, then Changed.
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            TakeTime();
            apply(v...);
            Changed();
        };
    };
    // The state the box gave itself on the click is ignored: the model decides, and updateWidgets
    // sets the box from TargetChecked.
    connect(targetBox_, &QCheckBox::clicked, this, edited([this](bool) { model_->ClickTarget(); }));
    connect(pirLigBox_, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetPirLig(on); }));
    connect(longOffBox_, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetLongOff(on); }));
    connect(couplingCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetCoupling(chosen(couplingCombo_, i)); }));
    connect(offsetCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetOffset(chosen(offsetCombo_, i)); }));
    // The four lists exist together or not at all, so testing timeCombo_ covers the other three.
    if (timeCombo_) {
        connect(timeCombo_, &QComboBox::activated, this,
                edited([this](int i) { model_->SetTimeCode(chosen(timeCombo_, i)); }));
        connect(offTimeCombo_, &QComboBox::activated, this,
                edited([this](int i) { model_->SetOffTimeCode(chosen(offTimeCombo_, i)); }));
        connect(ledTimerCombo_, &QComboBox::activated, this,
                edited([this](int i) { model_->SetLedTime(chosen(ledTimerCombo_, i)); }));
        connect(ledMaskCombo_, &QComboBox::activated, this,
                edited([this](int i) { model_->SetLedPattern(uint32_t(chosen(ledMaskCombo_, i))); }));
    }

    // The timer is made for both generations, since ParamTimer and the action pictures use it, but
    // only typing in the first generation's edit starts it.
    paramTimer_ = new QTimer(this);
    paramTimer_->setObjectName(QStringLiteral("ParametrTimer"));
    paramTimer_->setSingleShot(true);
    // Each keystroke restarts the 1.5 seconds: keys at 0, 400 and 900 ms make the timer fire at
    // 2400 ms.
    paramTimer_->setInterval(1500);
    if (!timeEdit_)
        return;
    // Runs with the timer already stopped, either because it is single-shot and has fired or
    // because editingFinished stopped it. That matters since updateWidgets writes the accepted
    // time back into the edit only while the timer is idle.
    auto typed = [this] {
        // A text that is no time stays selected and changes nothing; a time beyond the timer's
        // codes is told on the hint line.
        QString note;
        if (!model_->SetTypedTime(timeEdit_->text(), &note)) {
            timeEdit_->selectAll();
            timeEdit_->setFocus();
            return;
        }
        SetNote(note);
        Changed();
    };
    connect(paramTimer_, &QTimer::timeout, this, typed);
    // textEdited comes from the user's typing only, so the setText in updateWidgets does not start
    // the timer.
    connect(timeEdit_, &QLineEdit::textEdited, this, [this] { paramTimer_->start(); });
    // Enter and loss of focus both end up here. If the timer is idle, nothing is waiting, and the
    // time is not taken a second time.
    connect(timeEdit_, &QLineEdit::editingFinished, this, [this, typed] {
        if (!paramTimer_->isActive())
            return;
        paramTimer_->stop();
        typed();
    });
    // A time still waiting is taken by the wrapper first, so the arrows step from what was typed
    // and not from the older value.
    connect(timeUp_, &QToolButton::clicked, this, edited([this](bool) { model_->StepTime(1); }));
    connect(timeDown_, &QToolButton::clicked, this, edited([this](bool) { model_->StepTime(-1); }));
}

// Unlike the timer's own handler, this neither calls Changed nor selects a refused text: the
// callers go on with their own change. On the second generation timeEdit_ is null and nothing
// happens.
void TTrVzSensFrame::TakeTime()
{
    if (!timeEdit_ || !paramTimer_->isActive())
        return;
    // Stopped first, so that the redraw following the caller's change may write the edit again and
    // the timer does not take the same text later.
    paramTimer_->stop();
    QString note;
    model_->SetTypedTime(timeEdit_->text(), &note);
    SetNote(note);
}

// A typed time is not taken here; its timer keeps running, and updateWidgets leaves the edit alone
// until it has ended.
void TTrVzSensFrame::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

void TTrVzSensFrame::updateWidgets()
{
    const TTrVzSensModel &m = *model_;
    ShowActionChoices([&m](int32_t i) { return m.ChoiceEnabled(i); }, m.SelectedPosition(), m.SensInputType());
    targetBox_->setChecked(m.TargetChecked());
    targetBox_->setEnabled(m.PirObject() != nullptr);

    // Timer.
    timeLabel_->setText(Text(m.TimeLabelPath().toLatin1().constData()));
    // With the LED action on the second generation, the LED lists take the place of the time's
    // label, list and unit.
    const bool led = m.LedShown();
    const bool timer = m.TimeEnabled();
    for (QWidget *w : {static_cast<QWidget *>(timeLabel_), static_cast<QWidget *>(timeUnitLabel_)})
        w->setEnabled(timer);
    if (timeCombo_) {
        const QSignalBlocker block(timeCombo_);
        // A code that is not in the list gives index -1, and the combo then shows its "-"
        // placeholder.
        timeCombo_->setCurrentIndex(timeCombo_->findData(m.TimeCode()));
        timeCombo_->setEnabled(timer);
        for (QWidget *w : {static_cast<QWidget *>(timeLabel_), static_cast<QWidget *>(timeUnitLabel_),
                           static_cast<QWidget *>(timeCombo_)})
            w->setVisible(!led);
        // Lock time.
        const bool off = m.OffTimeShown();
        {
            const QSignalBlocker blockOff(offTimeCombo_);
            offTimeCombo_->setCurrentIndex(offTimeCombo_->findData(m.OffTimeCode()));
        }
        for (QWidget *w : {static_cast<QWidget *>(offTimeLabel_), static_cast<QWidget *>(offTimeCombo_),
                           static_cast<QWidget *>(offTimeUnitLabel_)}) {
            w->setVisible(off);
            w->setEnabled(off);
        }
        // LED.
        ledTimerCombo_->setVisible(led);
        ledMaskCombo_->setVisible(led);
        if (led) {
            // The lists are refilled only while they show; fillCombo leaves equal entries as they
            // are and just moves the selection.
            fillCombo(ledTimerCombo_, m.LedTimeList(), m.LedTime());
            fillCombo(ledMaskCombo_, m.LedPatternList(), int32_t(m.LedPattern()));
        }
    } else if (!paramTimer_->isActive()) {
        // Skipped while the timer runs, because setText would replace a half-typed time and move
        // the cursor. Once the time is taken, the text appears in the model's own form.
        timeEdit_->setText(m.TimeText());
        for (QWidget *w :
             {static_cast<QWidget *>(timeEdit_), static_cast<QWidget *>(timeUp_), static_cast<QWidget *>(timeDown_)})
            w->setEnabled(timer);
    }

    // Flags of the PIR.
    pirLigBox_->setEnabled(m.PirLigEnabled());
    pirLigBox_->setChecked(m.PirLigChecked());
    longOffBox_->setEnabled(m.LongOffEnabled());
    longOffBox_->setChecked(m.LongOffChecked());

    // Regulator coupling and offset; the LED action writes its own byte 9, so they are not offered there.
    for (auto [g, c, index, shown] : {std::tuple{couplingGroup_, couplingCombo_, m.Coupling(), m.CouplingShown()},
                                      std::tuple{offsetGroup_, offsetCombo_, m.Offset(), m.OffsetShown()}}) {
        // The model's number is used as the row directly, which holds because BuildRest added the
        // rows as 0, 1 and 2.
        const QSignalBlocker block(c);
        c->setCurrentIndex(index);
        g->setVisible(shown && !led);
    }

    // Link flags.
    flagBoxes_.Show(m.Flags, m.SecurityBox(), m.AckBox());
}

bool TTrVzSensFrame::TakeTypedInput()
{
    // Typing does not hold the window open: the result is true even when the text was no time, and
    // the model then keeps the time it had.
    TakeTime();
    return true;
}

// The model writes into the caller's own record, and its success or failure is passed on
// unchanged.
bool TTrVzSensFrame::WriteRecord() { return model_->Apply(*TxRec_); }

void TTrVzSensFrame::RecordWritten()
{
    // The link debugging setting shows the first generation's written record.
    if (!model_->SecondGeneration())
        ShowWrittenLinkRecord(windowTitle(), *TxRec_);
}

TTrVz2SensForm::TTrVz2SensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TTrVzSensFrame(TGeneration::Second, "TTrVz2SensForm", Prvek, TxRec, SensObj, parent)
{
}

int32_t TTrVz2SensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    // The window lives on the stack and keeps pointers to the three arguments, so they must
    // outlive exec. The result is 1 for OK and 2 for any other way of closing, Escape included.
    TTrVz2SensForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

TTrVzSensForm::TTrVzSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TTrVzSensFrame(TGeneration::First, "TTrVzSensForm", Prvek, TxRec, SensObj, parent)
{
}

int32_t TTrVzSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TTrVzSensForm form(&Prvek, &TxRec, &SensObj, parent);
    // The same result codes as the second generation's window: 1 accepted, 2 otherwise.
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
