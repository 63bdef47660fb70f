/*
 * Edits one link record through two holders of state: the model has the chosen action and its
 * parameters, frame_ has the outputs and the link's flags. A control's handler stores its value in
 * one or both of them and then calls Changed, while updateWidgets maps both back onto the
 * controls. The sender's panel reports its input through SensInputChanged, which hands it to the
 * model. LinkBlocker names the first thing that stands against the link, and WriteRecord puts both
 * holders into the record.
 */
#include "devices/dimmers/ui/DimmSens2Form.h"

#include "devconfig/DeviceWindows.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "base/ui/WidgetFunctions.h"
#include "devices/dimmers/DimmCoding.h"
#include "devices/dimmers/DimmElement.h"
#include "model/AppSetup.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/ui/UniSensGrafika.h"
#include "ui_DimmSens2Form.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// Rebuilds a list only when its items differ, then chooses by value (none: no choice).
void SetItems(QComboBox *combo, const std::vector<TDimmSens2Model::TItem> &items, int32_t value)
{
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemText(i) == items[size_t(i)].Text && ComboItemObject(combo, i) == items[size_t(i)].Value;
    // Refilling and choosing would emit currentIndexChanged, so the combo is silenced until the
    // function returns.
    const QSignalBlocker block(combo);
    if (!same) {
        combo->clear();
        for (const auto &i : items)
            combo->addItem(i.Text, i.Value);
    }
    // findData gives -1 for a value the list lacks, so an unknown value also leaves nothing
    // chosen.
    combo->setCurrentIndex(value < 0 ? -1 : combo->findData(value));
}

// Maps one computed ramp list onto its combo and label. Unlike SetItems it compares the values
// only, so a difference in the texts alone does not rebuild the list.
void ApplyRampList(QComboBox *combo, QLabel *label, const TRampList &l, bool setEnabled)
{
    std::vector<TDimmSens2Model::TItem> items;
    for (const auto &i : l.Items)
        items.push_back({i.Text, i.Value});
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = ComboItemObject(combo, i) == items[size_t(i)].Value;
    const QSignalBlocker block(combo);
    if (!same) {
        combo->clear();
        for (const auto &i : items)
            combo->addItem(i.Text, i.Value);
    }
    combo->setVisible(l.Visible);
    label->setVisible(l.Visible);
    // While the drop-down list is open the choice is left alone, so a redraw does not move the row
    // under the user's cursor.
    if (l.Visible && l.Select >= 0 && !combo->view()->isVisible())
        combo->setCurrentIndex(combo->findData(l.Select));
    // Without setEnabled the list has no say in the matter, and both widgets keep the state they
    // had.
    if (setEnabled) {
        combo->setEnabled(l.Enabled);
        label->setEnabled(l.Enabled);
    }
}

} // namespace

TDimmSens2Form::TDimmSens2Form(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, bool DefV2, bool DefV3,
                               QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, false, parent), ui_(std::make_unique<Ui::TDimmSens2Form>()),
      model_(std::make_unique<TDimmSens2Model>(Prvek, TxRec, DefV2, DefV3))
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // SensObj may be null: then there is no parent to pass, and no sender panel is built further
    // down.
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    // Without a record frame_ keeps its default values.
    if (TxRec)
        frame_ = TLinkRecordEdit::Load(*TxRec);
    SetTexts();
    BuildChoices();

    // One box per channel; the DALI controller gets none, a channel switched off is disabled.
    for (int32_t i = 0; i < 4; ++i) {
        // The boxes are named from 1 while the outputs count from 0, so output 0 is CurReleBox1.
        // Each box goes into outputs_ even if it stays hidden, which lets the later loops run over
        // all four entries.
        QCheckBox *box = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(i + 1));
        box->setProperty("tag", i);
        box->hide();
        outputs_[size_t(i)] = box;
        const TZRF8Object *o = Prvek ? Prvek->ObjectOfIndex(i) : nullptr;
        // Leaving here keeps the box hidden, and that is the mark by which OutputTicked and
        // WriteRecord pass over it.
        if (!o || (!o->MemConfig.empty() && o->MemConfig[0] == 8))
            continue;
        box->setText(Prvek->Nazev(i, true));
        // Bit 7 of the second configuration byte tells that the channel is on. A configuration
        // shorter than two bytes cannot tell, and the box stays enabled.
        box->setEnabled(o->MemConfig.size() < 2 || (o->MemConfig[1] & 0x80));
        box->show();
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            // Output i is bit i of the mask. Ticking i = 2 with Outputs 0x01 gives 0x01 | 0x04 =
            // 0x05, and unticking it gives 0x05 & ~0x04 = 0x01. The model holds its own copy of
            // the mask, which is renewed before its actions are recomputed.
            frame_.Outputs = uint8_t(on ? (frame_.Outputs | (1 << i)) : (frame_.Outputs & ~(1 << i)));
            model_->Outputs = frame_.Outputs;
            model_->UpdateActions();
            Changed();
        });
    }
    // Pointers to members let one handler serve the four flags. Locked is the one the model must
    // be told about as well; the others live in frame_ alone.
    const std::pair<QCheckBox *, bool TLinkRecordEdit::*> flags[] = {{ui_->EnableBox, &TLinkRecordEdit::Enabled},
                                                                     {ui_->LockBox, &TLinkRecordEdit::Locked},
                                                                     {ui_->SecurityBox, &TLinkRecordEdit::Security},
                                                                     {ui_->ACKBox, &TLinkRecordEdit::Ack}};
    for (const auto &f : flags)
        connect(f.first, &QCheckBox::clicked, this, [this, flag = f.second](bool on) {
            frame_.*flag = on;
            if (flag == &TLinkRecordEdit::Locked)
                model_->SetLocked(on);
            Changed();
        });
    // The model gets the text of a sender's state through this hook. Without a panel, or with one
    // that is not a TUniSensGrafika, the bare number serves as the text. The hook is set before
    // the panel is built, so it is ready for the panel's first report.
    model_->DirectInputText = [this](int32_t state) {
        if (!sensPanel_)
            return QString::number(state);
        auto *panel = dynamic_cast<TUniSensGrafika *>(sensPanel_);
        return panel ? panel->GetSensText(state) : QString::number(state);
    };
    ConnectParams();
    // The label starts hidden; the event filter on BtnsPanel lets eventFilter toggle it.
    ui_->DebugLabel->hide();
    ui_->BtnsPanel->installEventFilter(this);
    if (SensObj) {
        panel_.Build(SensObj, TxRec, ui_->SensPanel, [this](void *, int32_t type, int32_t btns, TSensPanelBase *p) {
            SensInputChanged(uint32_t(type), uint32_t(btns), p);
        });
    }
    StartActionPictures(this, panel_, [this] { UpdateActionPictures(model_->SensInputType()); });
    // Once the dialog has finished, the pointer is dropped, so DirectInputText falls back to
    // numbers instead of calling a panel that may be gone.
    connect(this, &QDialog::finished, this, [this] { sensPanel_ = nullptr; });
    model_->UpdateActions();
    InitDialog();
}

// The panel is freed in the destructor's body, while the members ui_ and model_ still exist: it
// was built inside ui_->SensPanel, and its callback reaches the model.
TDimmSens2Form::~TDimmSens2Form() { panel_.Free(); }

void TDimmSens2Form::SetTexts()
{
    ui_->ActionGroup->setTitle(Text("Control/Action/Title"));
    ui_->StateBox->setTitle(Text("Control/Output/Title"));
    ui_->SensSetupBox->setTitle(Text("Control/SensSettings/Title"));
    ui_->EnableBox->setText(Text("Control/SensSettings/Enabled"));
    ui_->LockBox->setText(Text("Control/SensSettings/Locked"));
    ui_->SecurityBox->setText(Text("Control/SensSettings/Security"));
    ui_->ACKBox->setText(Text("Control/SensSettings/ACK"));
    ui_->TimeGroup->setTitle(Text("Config/Parameters"));
    ui_->TimeLabel->setText(Text("Control/TimeSettings/Timer"));
    ui_->DelayLabel->setText(Text("Control/TimeSettings/Delay"));
    ui_->Val2CheckBox->setText(Text("Control/TimeSettings/LowLevelUse"));
    ui_->Time2Label->setText(Text("Control/TimeSettings/LowTimer"));
    ui_->SlewRateGroup->setTitle(Text("Control/TimeSettings/SlewRate"));
    ui_->DefaultRampRadioButton->setText(Text("Control/TimeSettings/Preset"));
    ui_->UserRampRadioButton->setText(Text("Control/TimeSettings/Set"));
    ui_->RiseLabel->setText(Text("Dimm/Config/Rise"));
    ui_->DecayLabel->setText(Text("Dimm/Config/Decay"));
    ui_->FadeLabel->setText(Text("Dimm/Config/FadeTime"));
    ui_->FadeLabel->setToolTip(Text("Dimm/Config/FadeTimeHint"));
    ui_->FadeTimeCombo->setToolTip(Text("Dimm/Config/FadeTimeHint"));
    ui_->LevelGroupBox->setTitle(Text("Control/LevelTitle"));
    ui_->ValLabel->setText(Text("Control/Level"));
    ui_->Val2Label->setText(Text("Control/LowLevel"));
    ui_->ValOFFlabel->setText(Text("Control/OffLevel"));
    ui_->SaveEnBox->setText(Text("Control/RewriteLevelEn"));
    // A parameter the chosen action does not use stays in its place, disabled, showing a dash.
    for (QComboBox *c : {ui_->ValCombo, ui_->DelayCombo, ui_->TimeCombo, ui_->ValOFFCombo})
        c->setPlaceholderText(QStringLiteral("-"));
    ui_->LastOnValBox->setText(Text("Control/UseTheLastOnValue"));
    ui_->DirectGroup->setTitle(Text("Control/FncDirect/ParamGroup"));
    QTableWidget *grid = ui_->DirectGrid;
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setItem(0, 0, new QTableWidgetItem(Text("Base/Control/TransmitterState")));
    grid->setItem(0, 1, new QTableWidgetItem(Text("Control/FncDirect/RecalculateTxVal")));
    // Row 0 is the heading. The items of rows 1 to 4 must exist from the start, because
    // updateWidgets sets the text of item(r + 1, c) directly and creates none.
    for (int r = 1; r < 5; ++r)
        for (int c = 0; c < 2; ++c)
            grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("-")));
    grid->horizontalHeader()->setStretchLastSection(true);
    if (receiver_)
        setWindowTitle(LinkWindowTitle(*receiver_));
}

// Turns the model's choices into the action buttons. The id that a click reports goes straight to
// the model's ActionGroupClick.
void TDimmSens2Form::BuildChoices()
{
    std::vector<TActionItem> items;
    for (const TSensSetChoice &c : model_->Choices())
        items.push_back({c.Position, c.Caption, c.Position, c.IconIndex});
    BuildActionChoices(ui_->ActionGroup, ui_->ActionLayout, items, [this](int32_t id) {
        model_->ActionGroupClick(id);
        Changed();
    });
}

// Ties each parameter control to a model setter through three adapters of one shape: ignore the
// signal while StateInit() holds, store the value, call Changed. Combos use activated, which Qt
// does not emit for a choice made by code. Sliders use valueChanged, which setValue emits too, so
// for them the StateInit() test is what separates a redraw from the user's hand.
void TDimmSens2Form::ConnectParams()
{
    TDimmSens2Model *m = model_.get();
    auto onCombo = [this](QComboBox *combo, auto fn) {
        connect(combo, &QComboBox::activated, this, [this, combo, fn](int i) {
            if (StateInit())
                return;
            // The setter gets the item's stored value, not its row; no row becomes -1.
            fn(i < 0 ? -1 : ComboItemObject(combo, i));
            Changed();
        });
    };
    auto onBar = [this](QSlider *bar, auto fn) {
        connect(bar, &QSlider::valueChanged, this, [this, fn](int v) {
            if (StateInit())
                return;
            fn(v);
            Changed();
        });
    };
    auto onBox = [this](QAbstractButton *box, auto fn) {
        connect(box, &QAbstractButton::clicked, this, [this, fn](bool on) {
            if (StateInit())
                return;
            fn(on);
            Changed();
        });
    };
    onCombo(ui_->ValCombo, [m](int v) { m->SetLevel(v); });
    onBar(ui_->ValTrackBar, [m](int v) { m->SetLevel(v); });
    // Delay and timer are unsigned, so the -1 of no choice is raised to 0 first; cast directly it
    // would become 4294967295.
    onCombo(ui_->DelayCombo, [m](int v) { m->SetDelay(uint32_t(std::max(v, 0))); });
    onCombo(ui_->TimeCombo, [m](int v) { m->SetTimer(uint32_t(std::max(v, 0))); });
    onBox(ui_->Val2CheckBox, [m](bool on) { m->SetVal2Checked(on); });
    // This value is cast without a lower limit, because the list stores FromSetup as an int32_t
    // and the cast must give back the same unsigned number.
    onCombo(ui_->Time2Combo, [m](int v) { m->SetTime2(uint32_t(v)); });
    onCombo(ui_->Val2Combo, [m](int v) { m->SetVal2(v); });
    onBar(ui_->Val2TrackBar, [m](int v) { m->SetVal2(v); });
    onCombo(ui_->ValOFFCombo, [m](int v) { m->SetOff(v); });
    // The switch-off bar has a setter of its own, whereas the bars of the other two levels share
    // theirs with the combo.
    onBar(ui_->ValOFFTrackBar, [m](int v) { m->SetOffTrack(v); });
    onBox(ui_->DefaultRampRadioButton, [m](bool) { m->SetUserRamp(false); });
    onBox(ui_->UserRampRadioButton, [m](bool) { m->SetUserRamp(true); });
    // The three ramp lists share one setter, which is told the chosen value but not the list it
    // came from.
    for (QComboBox *c : {ui_->RiseTimeCombo, ui_->DecayTimeCombo, ui_->FadeTimeCombo})
        onCombo(c, [m](int v) { m->SetRampChoice(v); });
    onBox(ui_->SaveEnBox, [m](bool on) { m->SetSaveEn(on); });
    onBox(ui_->LastOnValBox, [m](bool on) { m->SetLastOnVal(on); });
    onCombo(ui_->DirectSetValRegCombo, [m](int v) { m->SetDirectSource(v); });
    onCombo(ui_->DirectCurveCombo, [m](int v) { m->SetDirectCurve(v); });
    onCombo(ui_->DirectModeCombo, [m](int v) { m->SetDirectMode(v); });

    // The quick-pick menu of the level lists: off, 10 %, 50 %, 100 %, REG.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("ValXPopupMenu"));
    const char *names[] = {"valXpmnuOFF", "valXpmnu10", "valXpmnu50", "valXpmnu100", "valXpmnuReg"};
    // The actions start without text; ValXPopupMenu gives them text and row each time the menu is
    // asked for. The one menu serves all three level lists.
    for (const char *n : names)
        popup_->addAction(QString())->setObjectName(QLatin1String(n));
    for (QComboBox *c : {ui_->ValCombo, ui_->Val2Combo, ui_->ValOFFCombo}) {
        c->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(c, &QWidget::customContextMenuRequested, this,
                [this, c](const QPoint &at) { ValXPopupMenu(c)->popup(c->mapToGlobal(at)); });
    }
}

// Refits the shared menu to one list: each action is hidden and loses its old handler, then those
// whose level the list offers are shown again. Without the disconnect a pick would also change the
// list the menu last served.
QMenu *TDimmSens2Form::ValXPopupMenu(QComboBox *list)
{
    // The level bytes stand in the order of the actions made in ConnectParams. They count in half
    // percents, so 10 % is 20 and 100 % is 200; 0 is off and 252 is REG.
    const int lows[] = {0, 20, 100, 200, 252};
    const QList<QAction *> items = popup_->actions();
    for (QAction *a : items) {
        a->setVisible(false);
        a->disconnect();
    }
    for (int i = 0; i < list->count(); ++i) {
        // Only the low byte is compared, so an item with further bits set still matches: 0x1C8 &
        // 0xFF = 0xC8 = 200 is found as 100 %.
        const int low = ComboItemObject(list, i) & 0xFF;
        for (int k = 0; k < 5; ++k) {
            QAction *a = items[k];
            // A visible action is one already taken, so the first item with a given level wins and
            // the action gets a single handler.
            if (low != lows[k] || a->isVisible())
                continue;
            a->setVisible(true);
            a->setText(list->itemText(i));
            a->setData(i);
            // setCurrentIndex does not emit activated, so the signal is sent by hand to run the
            // handler from ConnectParams. The captured row is good only for the list as it was
            // filled when the menu was prepared.
            connect(a, &QAction::triggered, this, [list, i] {
                list->setCurrentIndex(i);
                emit list->activated(i);
            });
        }
    }
    return popup_;
}

// The pointer is stored before the model is told, so that DirectInputText already reads from this
// panel if the model asks for a state's text.
void TDimmSens2Form::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask, TSensPanelBase *panel)
{
    sensPanel_ = panel;
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

bool TDimmSens2Form::OutputTicked() const
{
    // isHidden reports the box's own hiding, unlike isVisible, which is also false while the
    // window around it is not shown.
    for (QCheckBox *b : outputs_)
        if (!b->isHidden() && b->isChecked())
            return true;
    return false;
}

// Builds a list of falling times, chooses the model's value in it and sets its enabling. Times are
// tenths of a second, both in the model and as item values.
void TDimmSens2Form::FillTimeList(QComboBox *combo, const TDimmSens2Model::TTimeList &list, bool lowLevel)
{
    std::vector<TDimmSens2Model::TItem> items;
    std::vector<uint32_t> seen;
    // Skips times above list.Max, where 0 means no limit, and times already listed. A value of 25
    // is shown as 2.5 seconds and stored as 25.
    auto add = [&](uint32_t tenths, bool unit) {
        if ((list.Max > 0 && tenths > list.Max) || std::find(seen.begin(), seen.end(), tenths) != seen.end())
            return;
        seen.push_back(tenths);
        QString text = SecondsToTimeStr(1, false, tenths / 10.0);
        if (unit)
            text += QStringLiteral(" s");
        items.push_back({text, int32_t(tenths)});
    };
    // In mode 1 the times of the codes 0xFE down to 0xC0 are offered ahead of the table's.
    if (list.Mode == 1)
        for (int code = 0xFE; code >= 0xC0; --code)
            add(TimeCodeToValue(uint8_t(code), 1, 0), false);
    // Code 0 is left out. Times below 600 tenths, which is one minute, get the unit after the
    // number.
    for (int code = 127; code >= 1; --code)
        add(TimeCodeTable[size_t(code)], TimeCodeTable[size_t(code)] < 600);
    // This entry and the two of the low level do not go through add, so neither the limit nor the
    // check for duplicates applies to them.
    if (!list.Extra.isEmpty())
        items.push_back({list.Extra, 0});
    if (lowLevel) {
        items.push_back({Text("Control/TimeSettings/TimePermanently"), 0});
        items.push_back({Text("Control/TimeSettings/FromSetup"), int32_t(DimmSens::FromSetup)});
    }
    // A value the list lacks takes its place among the falling times.
    if (list.Selected) {
        const int32_t v = int32_t(list.Value);
        if (std::none_of(items.begin(), items.end(), [v](const auto &i) { return i.Value == v; })) {
            // The new entry goes before the first one that is not larger. With 100, 50, 20 listed,
            // a value of 30 stops at 20 and gives 100, 50, 30, 20; a value smaller than all of
            // them goes to the end.
            auto at = std::find_if(items.begin(), items.end(), [v](const auto &i) { return v >= i.Value; });
            items.insert(at, {SecondsToTimeStr(1, false, v / 10.0), v});
        }
    }
    // With nothing selected the -1 clears the choice, which lets the placeholder dash of the delay
    // and timer lists show.
    SetItems(combo, items, list.Selected ? int32_t(list.Value) : -1);
    combo->setEnabled(list.Enabled);
}

// The three lists are computed together from one ramp byte and its flags, with the developer bit
// of DbgFcnEn passed along. Each list brings its own visibility and choice, while SetEnabled holds
// for all three.
void TDimmSens2Form::FillRampLists(const TDimmSens2Model::TView &v)
{
    const TRampCombos r = FillRampCombos(v.RampByte, v.RampFlags, (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER) != 0);
    ApplyRampList(ui_->RiseTimeCombo, ui_->RiseLabel, r.Rise, r.SetEnabled);
    ApplyRampList(ui_->DecayTimeCombo, ui_->DecayLabel, r.Decay, r.SetEnabled);
    ApplyRampList(ui_->FadeTimeCombo, ui_->FadeLabel, r.Fade, r.SetEnabled);
}

// Redraws the window from the model's view and frame_. The direct group and the time group exclude
// each other and only the shown one is filled, so the controls of the hidden group may hold old
// values and must not be read as the link's state.
void TDimmSens2Form::updateWidgets()
{
    TDimmSens2Model &m = *model_;
    const TDimmSens2Model::TView &v = m.View();
    ShowActionChoices([&m](int32_t i) { return m.ItemEnabled(i); }, m.Selected(), m.SensInputType());
    for (int32_t i = 0; i < 4; ++i)
        outputs_[size_t(i)]->setChecked((frame_.Outputs >> i) & 1);
    ui_->EnableBox->setChecked(frame_.Enabled);
    ui_->LockBox->setChecked(frame_.Locked);
    ui_->SecurityBox->setChecked(frame_.Security);
    ui_->ACKBox->setChecked(frame_.Ack);
    // The tick follows frame_ even when the sender's input lacks the capability. The enabling set
    // here is what WriteRecord later reads to decide whether the flag is written.
    const TFlagBoxState ack = CapabilityBoxState(m.SensInputType(), SensInput::AckAble, frame_.Ack);
    ui_->ACKBox->setVisible(ack.Visible);
    ui_->ACKBox->setEnabled(ack.Enabled);
    const TFlagBoxState sec = CapabilityBoxState(m.SensInputType(), SensInput::SecureAble, frame_.Security);
    ui_->SecurityBox->setVisible(sec.Visible);
    ui_->SecurityBox->setEnabled(sec.Enabled);

    ui_->TimeGroup->setVisible(!v.Direct);
    ui_->DirectGroup->setVisible(v.Direct);
    if (!v.Direct) {
        // Qt ignores an attempt to uncheck the checked button of an auto-exclusive group, so the
        // choice moves through whichever of the two calls checks a button. Both are therefore
        // needed.
        ui_->UserRampRadioButton->setChecked(v.UserRampChosen);
        ui_->DefaultRampRadioButton->setChecked(!v.UserRampChosen);
        FillRampLists(v);
        FillLevelCombo(ui_->ValCombo, ui_->ValTrackBar, ui_->ValLabel, v.Level.Visible, v.Level.Enabled, v.Level.Value,
                       v.Level.Flags);
        // A level below 0 stands for no level: clearing the choice shows the placeholder dash.
        if (v.Level.Value < 0)
            ui_->ValCombo->setCurrentIndex(-1);
        ui_->DelayLabel->setText(Text(v.Delay.LabelPath));
        FillTimeList(ui_->DelayCombo, v.Delay, false);
        ui_->TimeLabel->setText(Text(v.Timer.LabelPath));
        FillTimeList(ui_->TimeCombo, v.Timer, false);
        ui_->Val2CheckBox->setEnabled(v.Val2BoxEnabled);
        ui_->Val2CheckBox->setChecked(v.Val2BoxChecked);
        for (QWidget *w : {static_cast<QWidget *>(ui_->Val2Label), static_cast<QWidget *>(ui_->Time2Label),
                           static_cast<QWidget *>(ui_->Time2Combo)})
            w->setVisible(v.Val2Shown);
        FillLevelCombo(ui_->Val2Combo, ui_->Val2TrackBar, ui_->Val2Label, v.Val2.Visible, v.Val2.Enabled, v.Val2.Value,
                       v.Val2.Flags);
        FillTimeList(ui_->Time2Combo, v.Time2, true);
        ui_->Time2SetupLabel->setVisible(v.Time2SetupVisible);
        ui_->Time2SetupLabel->setText(v.Time2Setup);
        FillLevelCombo(ui_->ValOFFCombo, ui_->ValOFFTrackBar, ui_->ValOFFlabel, v.Off.Visible, v.Off.Enabled,
                       v.Off.Value, v.Off.Flags);
        if (v.Off.Value < 0)
            ui_->ValOFFCombo->setCurrentIndex(-1);
        ui_->LastOnValBox->setEnabled(v.LastOnEnabled);
        // An enabled box is shown whatever LastOnVisible says; that flag only keeps a disabled one
        // in view.
        ui_->LastOnValBox->setVisible(v.LastOnEnabled || v.LastOnVisible);
        ui_->LastOnValBox->setChecked(v.LastOnChecked);
        ui_->SaveEnBox->setVisible(v.SaveEnVisible);
        ui_->SaveEnBox->setChecked(v.SaveEnChecked);
        ui_->SaveEnBox->setEnabled(v.SaveEnEnabled);
    } else {
        SetItems(ui_->DirectSetValRegCombo, v.Sources, v.Source);
        SetItems(ui_->DirectCurveCombo, v.Curves, v.Curve);
        ui_->DirectCurveCombo->setVisible(v.CurveVisible);
        ui_->DirectCrvNLabel->setText(v.CurveNameN);
        ui_->DirectCrvLLabel->setText(v.CurveNameL);
        ui_->DirectWarnLabel->setText(v.Warning);
        ui_->DirectWarnLabel->setVisible(!v.Warning.isEmpty());
        SetItems(ui_->DirectModeCombo, v.Modes, v.Mode);
        ui_->DirectModeCombo->setVisible(v.ModeVisible);
        ui_->DirectModeCombo->setEnabled(v.ModeEnabled);
        // The rows are matched to v.States by index, so their order here must be the order of the
        // model's states.
        const struct {
            QLabel *label;
            QComboBox *uses;
        } rows[4] = {{ui_->DirectCmd8Label, ui_->DirectCmd8Combo},
                     {ui_->DirectCmd2Label, ui_->DirectCmd2Combo},
                     {ui_->DirectCmd5Label, ui_->DirectCmd5Combo},
                     {ui_->DirectCmdXLabel, ui_->DirectCmdXCombo}};
        for (int r = 0; r < 4; ++r) {
            const auto &s = v.States[size_t(r)];
            rows[r].label->setText(s.Label);
            // The state's use is shown as the single, already chosen item of a combo.
            // ConnectParams gives these combos no handler, so they only display.
            SetItems(rows[r].uses, {{s.Uses, 0}}, 0);
            rows[r].label->setVisible(s.Visible && v.ModeVisible);
            rows[r].uses->setVisible(s.Visible && v.ModeVisible);
            // Row 0 holds the headings, hence r + 1. A state that is not visible gets a dash in
            // both columns, which also wipes what an earlier action left there.
            ui_->DirectGrid->item(r + 1, 0)->setText(s.Visible ? s.Label : QStringLiteral("-"));
            ui_->DirectGrid->item(r + 1, 1)->setText(s.Visible ? s.Uses : QStringLiteral("-"));
        }
        ui_->DirectGrid->setVisible(v.ModeVisible);
    }
    ui_->DebugLabel->setText(v.Debug);
}

// In debug mode a double click on the button panel shows or hides the debug label. The event is
// still passed on to the base class, so the toggle does not consume it.
bool TDimmSens2Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->BtnsPanel && event->type() == QEvent::MouseButtonDblClick && AppSetup.DbgMode)
        ui_->DebugLabel->setVisible(!ui_->DebugLabel->isVisible());
    return TDeviceDialog::eventFilter(watched, event);
}

// Returns the text of the first obstacle, or an empty string when there is none. The order decides
// which one the user reads: action, output, input, then layout. A selected position for which the
// model has no current set counts as no action.
QString TDimmSens2Form::LinkBlocker() const
{
    if (model_->Selected() < 0 || !model_->CurSensSet())
        return BlockText(TLinkBlock::NoAction);
    if (!OutputTicked())
        return BlockText(TLinkBlock::NoOutput);
    if (!model_->IsLinkValid(true))
        return BlockText(TLinkBlock::NoInput);
    if (!model_->LayoutAllowed())
        return Text("Dimm/Control/LayoutNotAllowed");
    return QString();
}

// Works on a copy, so that what is left out of the record stays ticked in frame_. Needs a record,
// since TxRec_ is dereferenced, and returns the result of the model's Apply.
bool TDimmSens2Form::WriteRecord()
{
    TLinkRecordEdit frame = frame_;
    // Byte 7 is what the shown boxes say: a bit without a box (the DALI controller's) is dropped.
    frame.Outputs = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (!outputs_[size_t(i)]->isHidden() && outputs_[size_t(i)]->isChecked())
            frame.Outputs = uint8_t(frame.Outputs | (1 << i));
    // A flag whose box is disabled is written as off: frame_.Ack true with a disabled ACKBox gives
    // false in the record. This relies on updateWidgets having set the enabling for the present
    // input type.
    frame.Security = frame_.Security && ui_->SecurityBox->isEnabled();
    frame.Ack = frame_.Ack && ui_->ACKBox->isEnabled();
    return model_->Apply(*TxRec_, frame);
}

// Runs the window and returns 1 when it was accepted, otherwise 2. The record's own element takes
// precedence over Prvek. DefV2 is fixed to true, while DefV3 needs an owner of type
// TZRF8ElementDimm1; for another type the cast gives null and DefV3 is false.
int32_t TDimmSens2Form::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TZRF8Element *owner = TxRec.Prvek ? TxRec.Prvek : &Prvek;
    auto *dimmer = dynamic_cast<TZRF8ElementDimm1 *>(owner);
    TDimmSens2Form form(owner, &TxRec, &SensObj, true, dimmer && dimmer->isDimmDefineV3(), parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
