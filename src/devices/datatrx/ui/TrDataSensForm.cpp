/*
 * Edits what a sensor input does to a data transceiver object: the action, the variable and value,
 * the messages to send and the link flags. The state lives in the model; user actions change it
 * and call Changed, and updateWidgets copies it back into the widgets. Typed value text is the
 * exception, because it waits in the edit field until a timer, the end of editing or another
 * choice takes it over. Handlers for other choices therefore call TakeValue before they touch the
 * model. WriteRecord finally has the model write itself into the record.
 */
#include "devices/datatrx/ui/TrDataSensForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Names a new widget and returns the same pointer with its own type, so creation and naming fit in
// one assignment.
template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Fills a list only when its entries changed (the message lists are long), then selects value.
void fillCombo(QComboBox *combo, const std::vector<TTrDataListItem> &items, int32_t value)
{
    // The refill and the new selection send no index signals.
    const QSignalBlocker block(combo);
    // Values, texts and their order must all match; one difference rebuilds the whole list.
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemData(i).toInt() == items[size_t(i)].Value && combo->itemText(i) == items[size_t(i)].Text;
    if (!same) {
        combo->clear();
        for (const TTrDataListItem &it : items)
            combo->addItem(it.Text, it.Value);
    }
    // A value that is not in the list gives index -1, so the combo shows no entry instead of a
    // wrong one.
    combo->setCurrentIndex(combo->findData(value));
}

// An index without an item gives an invalid variant, which reads as 0.
int32_t chosen(const QComboBox *combo, int index) { return combo->itemData(index).toInt(); }

} // namespace

TTrDataSensForm::TTrDataSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, true, parent), model_(std::make_unique<TTrDataSensModel>(Prvek, TxRec))
{
    setObjectName(QStringLiteral("TTrDataSensForm"));
    GuardElement(Prvek);
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    Build();
    Connect();
    // Without a sensor object there is no input panel, and the input type and buttons are never
    // reported from here.
    if (SensObj) {
        panel_.Build(SensObj, TxRec, sensPanel_, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }
    // paramTimer_ is created in Connect and the images in Build, so this call has to follow both.
    StartActionPictures(this, panel_,
                        [this] {
                            images_->Update(model_->SensInputType(), {choices_.begin(), choices_.end()});
                        },
                        {paramTimer_});
    InitDialog();
}

// The panel is released while sensPanel_, the child widget it was built in, still exists.
TTrDataSensForm::~TTrDataSensForm() { panel_.Free(); }

QRadioButton *TTrDataSensForm::Choice(int32_t position) const
{
    return position >= 0 && position < int32_t(choices_.size()) ? choices_[size_t(position)] : nullptr;
}

void TTrDataSensForm::Build()
{
    auto *root = new QVBoxLayout(this);
    sensPanel_ = named(new QWidget(this), "SensPanel");
    root->addWidget(sensPanel_);

    auto *middle = named(new QWidget(this), "MiddlePanel");
    auto *cols = new QHBoxLayout(middle);
    cols->setContentsMargins(0, 0, 0, 0);
    root->addWidget(middle, 1);

    // Left: the actions, the target.
    auto *left = new QVBoxLayout;
    cols->addLayout(left);
    actionGroup_ = named(new QGroupBox(Text("Control/Action/Title")), "ActionGroup");
    actionLayout_ = new QVBoxLayout(actionGroup_);
    actionLayout_->setSpacing(2);
    images_ = std::make_unique<TActionImages>(actionGroup_, 0);
    auto *group = new QButtonGroup(this);
    // Exclusivity is off in the group and in each button, since an exclusive group refuses to
    // uncheck its current button. updateWidgets can then show exactly the model's selection,
    // including none.
    group->setExclusive(false);
    for (const TSensSetChoice &c : model_->Choices()) {
        auto *rb = new QRadioButton(c.Caption, actionGroup_);
        rb->setObjectName(QStringLiteral("ActionChoice%1").arg(c.Position));
        rb->setAutoExclusive(false);
        actionLayout_->addWidget(rb);
        // The button id is the model's position, while choices_ is indexed by creation order.
        // Choice and updateWidgets treat the two as equal, so Choices() must list positions 0, 1,
        // 2 and so on without gaps.
        group->addButton(rb, c.Position);
        choices_.push_back(rb);
        images_->SetAction(c.Position, c.IconIndex);
    }
    actionLayout_->addStretch(1);
    // idClicked comes from user clicks and not from setChecked, so the redraw in updateWidgets
    // does not start another selection.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        TakeValue();
        model_->SelectAction(id);
        Changed();
    });
    left->addWidget(actionGroup_, 1);
    auto *stateBox = named(new QGroupBox(Text("Control/Output/Title")), "StateBox");
    auto *stateLayout = new QVBoxLayout(stateBox);
    targetBox_ = named(new QCheckBox(model_->TargetCaption()), "TargetBox");
    // The tag carries the index of the target object, or -1 when the model has none.
    targetBox_->setProperty("tag", model_->DataObject() ? model_->DataObject()->Index : -1);
    stateLayout->addWidget(targetBox_);
    left->addWidget(stateBox);

    // Right: variable and value, messages, flags.
    auto *right = new QVBoxLayout;
    cols->addLayout(right, 1);
    valueGroup_ = named(new QGroupBox(Text("ObjData/Control/SetValue")), "ValueGroup");
    auto *vg = new QGridLayout(valueGroup_);
    varLabel_ = named(new QLabel(Text("ObjData/Control/ValueIndex")), "VarLabel");
    varCombo_ = named(new QComboBox, "VarCombo");
    varCombo_->setMinimumContentsLength(28);
    // The width follows the 28 characters set above and not the longest entry, so a long variable
    // text cannot stretch the window.
    varCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    opCombo_ = named(new QComboBox, "OperationCombo");
    valueEdit_ = named(new QLineEdit, "ValueEdit");
    valueEdit_->setMaxLength(24);
    valueHexLabel_ = named(new QLabel, "ValueHexLabel");
    // Room for the widest hex text is reserved, so the columns do not shift when the label is
    // cleared during typing.
    valueHexLabel_->setMinimumWidth(valueHexLabel_->fontMetrics().horizontalAdvance(QStringLiteral("#00000000")));
    rotateBox_ = named(new QCheckBox(Text("ObjData/Control/RotateValue")), "RotateBox");
    vg->addWidget(varLabel_, 0, 0);
    vg->addWidget(varCombo_, 0, 1, 1, 2);
    vg->addWidget(opCombo_, 1, 0);
    vg->addWidget(valueEdit_, 1, 1);
    vg->addWidget(valueHexLabel_, 1, 2);
    vg->addWidget(rotateBox_, 2, 0, 1, 3);
    vg->setColumnStretch(1, 1);
    right->addWidget(valueGroup_);

    msgGroup_ = named(new QGroupBox(Text("ObjData/Control/MsgSendSel")), "MsgGroup");
    auto *mg = new QGridLayout(msgGroup_);
    auto row = [mg](QLabel *l, QComboBox *c, int r) {
        mg->addWidget(l, r, 0);
        mg->addWidget(c, r, 1);
    };
    msg1Label_ = named(new QLabel(Text("ObjData/Control/MsgSendIndex")), "Msg1Label");
    msg1Combo_ = named(new QComboBox, "Msg1Combo");
    msg2Label_ = named(new QLabel(Text("ObjData/Control/MsgSendOffIndex")), "Msg2Label");
    msg2Combo_ = named(new QComboBox, "Msg2Combo");
    for (QComboBox *c : {msg1Combo_, msg2Combo_}) {
        c->setMinimumContentsLength(28);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    shortLabel_ = named(new QLabel(Text("ObjData/Control/MsgSendShort")), "ShortLabel");
    shortCombo_ = named(new QComboBox, "ShortCombo");
    delayLabel_ = named(new QLabel(Text("ObjData/Control/MsgSendDelay")), "DelayLabel");
    delayCombo_ = named(new QComboBox, "DelayCombo");
    countLabel_ = named(new QLabel(Text("ObjData/Control/MsgSendCount")), "CountLabel");
    countCombo_ = named(new QComboBox, "CountCombo");
    repeatLabel_ = named(new QLabel(Text("ObjData/Control/MsgSendRepeatTime")), "RepeatTimeLabel");
    repeatCombo_ = named(new QComboBox, "RepeatTimeCombo");
    row(msg1Label_, msg1Combo_, 0);
    row(msg2Label_, msg2Combo_, 1);
    row(shortLabel_, shortCombo_, 2);
    row(delayLabel_, delayCombo_, 3);
    row(countLabel_, countCombo_, 4);
    row(repeatLabel_, repeatCombo_, 5);
    mg->setColumnStretch(1, 1);
    // These three lists are watched for the double click that eventFilter turns into the value
    // 255.
    for (QComboBox *c : {delayCombo_, countCombo_, repeatCombo_}) {
        c->setMaxVisibleItems(16);
        c->installEventFilter(this);
    }
    right->addWidget(msgGroup_);

    // The callback receives a pointer to the flag member, so one handler serves all the flag
    // boxes. It follows the same order as the other handlers: leave during initialisation, take
    // the pending value, store, redraw.
    right->addWidget(
        flagBoxes_.Build(Prvek_ ? Prvek_->lngSoubor : nullptr, this, [this](bool TLinkRecordEdit::*flag, bool on) {
            if (StateInit())
                return;
            TakeValue();
            model_->Flags.*flag = on;
            Changed();
        }));
    right->addStretch(1);
    AddLinkButtonRow(root);
    if (Prvek_)
        setWindowTitle(LinkWindowTitle(*Prvek_));
}

void TTrDataSensForm::Connect()
{
    // Any other choice takes a value still waiting for the parameter timer first, so the typed
    // value is never redrawn away.
    auto edited = [this](auto apply) {
        // Returns the real slot. It accepts whatever arguments the signal has and holds its own
        // copy of apply, because it runs long after Connect has returned. Nothing happens while
        // StateInit is true.
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            TakeValue();
            apply(v...);
            Changed();
        };
    };
    // The target cannot be unchecked: a click checks it again.
    connect(targetBox_, &QCheckBox::clicked, this, edited([this](bool) { model_->CheckTarget(); }));
    // activated is sent for a user's choice and not for setCurrentIndex, so filling the lists from
    // the model does not come back here as an edit.
    connect(varCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetVariable(chosen(varCombo_, i)); }));
    connect(opCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetOperation(uint8_t(chosen(opCombo_, i))); }));
    connect(rotateBox_, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetRotate(on); }));
    // The flag names the message: false is the first list, true the second.
    connect(msg1Combo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetMessage(false, chosen(msg1Combo_, i)); }));
    connect(msg2Combo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetMessage(true, chosen(msg2Combo_, i)); }));
    connect(shortCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetShortMsgUse(chosen(shortCombo_, i)); }));
    connect(delayCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetDelay(chosen(delayCombo_, i)); }));
    connect(countCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetRepeatCnt(chosen(countCombo_, i)); }));
    connect(repeatCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetRepeatTimer(chosen(repeatCombo_, i)); }));

    paramTimer_ = new QTimer(this);
    paramTimer_->setObjectName(QStringLiteral("ParamTimer"));
    // Each keystroke restarts the single shot, so the model gets the text 1.5 seconds after the
    // last one.
    paramTimer_->setSingleShot(true);
    paramTimer_->setInterval(1500);
    // A single-shot timer is already inactive when it reports, so TakeValue would return at once;
    // the text is passed on directly.
    connect(paramTimer_, &QTimer::timeout, this, [this] {
        model_->SetValueText(valueEdit_->text());
        Changed();
    });
    // textEdited reports typing but not setText, so redrawing the field does not start the timer.
    // The hex text belongs to the old value and is cleared, and the tooltip colour marks the text
    // as not yet taken.
    connect(valueEdit_, &QLineEdit::textEdited, this, [this] {
        valueHexLabel_->clear();
        QPalette p = valueEdit_->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
        valueEdit_->setPalette(p);
        paramTimer_->start();
    });
    connect(valueEdit_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. Without a running timer
        // the text is already in the model and needs no second pass.
        if (!paramTimer_->isActive())
            return;
        TakeValue();
        Changed();
    });
}

bool TTrDataSensForm::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on a delay or repeat list takes "as configured".
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (combo && combo->isEnabled() && (combo == delayCombo_ || combo == countCombo_ || combo == repeatCombo_)) {
            // The item is looked up by its value 255, since its row depends on how the model
            // orders the list.
            const int i = combo->findData(255);
            combo->setCurrentIndex(i);
            // setCurrentIndex does not send activated, so the signal is sent by hand to run the
            // normal slot and bring the model up to date. Returning true keeps the combo from
            // handling the click too.
            emit combo->activated(i);
            return true;
        }
    }
    return TDeviceDialog::eventFilter(watched, event);
}

void TTrDataSensForm::TakeValue()
{
    // A running timer is the one sign that the field holds text the model has not seen. Stopping
    // it first prevents a second delivery.
    if (!paramTimer_->isActive())
        return;
    paramTimer_->stop();
    model_->SetValueText(valueEdit_->text());
}

void TTrDataSensForm::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    // A pending typed value is not taken here; its timer keeps running, and updateWidgets leaves
    // the field alone meanwhile.
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

void TTrDataSensForm::updateWidgets()
{
    // Data flows one way here, from the model to the widgets. The const reference keeps a redraw
    // from changing the model through its ordinary methods.
    const TTrDataSensModel &m = *model_;
    for (size_t i = 0; i < choices_.size(); ++i) {
        choices_[i]->setEnabled(m.ChoiceEnabled(int32_t(i)));
        choices_[i]->setChecked(int32_t(i) == m.SelectedPosition());
    }
    images_->Update(m.SensInputType(), {choices_.begin(), choices_.end()});
    targetBox_->setChecked(m.TargetChecked());
    targetBox_->setEnabled(m.DataObject() != nullptr);

    // Variable and value.
    const bool var = m.VariableUsed();
    fillCombo(varCombo_, m.VariableItems(), m.VarIndex());
    // Disabling the group also disables the operation, value and rotate widgets inside it.
    for (QWidget *w :
         {static_cast<QWidget *>(varCombo_), static_cast<QWidget *>(varLabel_), static_cast<QWidget *>(valueGroup_)})
        w->setEnabled(var);
    fillCombo(opCombo_, m.OperationItems(), m.Operation());
    opCombo_->setVisible(m.FixedUsed());
    opCombo_->setEnabled(m.OperationEnabled());
    const bool valueShown = m.ValueFieldVisible();
    valueEdit_->setVisible(valueShown);
    valueHexLabel_->setVisible(valueShown);
    valueEdit_->setReadOnly(!valueShown);
    // While the timer runs the model still holds the older value, and writing it back would erase
    // what the user is typing.
    if (!paramTimer_->isActive()) {
        valueEdit_->setText(m.ValueText());
        valueHexLabel_->setText(m.ValueHex());
        QPalette p = valueEdit_->palette();
        // The form's own palette supplies the normal colour, because the field's palette may still
        // hold the pending or red one.
        p.setColor(QPalette::Base, m.ValueFieldRed() ? QColor(0xFF, 0x00, 0x00) : palette().color(QPalette::Base));
        valueEdit_->setPalette(p);
    }
    rotateBox_->setVisible(m.RotateVisible());
    rotateBox_->setChecked(m.RotateChecked());

    // Messages.
    msg1Label_->setText(Text(m.MessageLabelPath(false).toLatin1().constData()));
    msg2Label_->setText(Text(m.MessageLabelPath(true).toLatin1().constData()));
    msg1Label_->setVisible(m.FirstMessageVisible());
    msg1Combo_->setVisible(m.FirstMessageVisible());
    msg2Label_->setVisible(m.SecondMessageVisible());
    msg2Combo_->setVisible(m.SecondMessageVisible());
    // A hidden message list is left as it was and is brought up to date when it is shown.
    if (m.FirstMessageVisible())
        fillCombo(msg1Combo_, m.MessageItems(false), m.MsgIdOn());
    if (m.SecondMessageVisible())
        fillCombo(msg2Combo_, m.MessageItems(true), m.MsgIdOff());
    shortLabel_->setVisible(m.ShortVisible());
    shortCombo_->setVisible(m.ShortVisible());
    fillCombo(shortCombo_, m.ShortItems(), m.ShortMsgUse());
    delayLabel_->setVisible(m.DelayVisible());
    delayCombo_->setVisible(m.DelayVisible());
    // The parameter number picks the list: 2 for the delay, 3 for the repeat count, 4 for the
    // repeat time.
    fillCombo(delayCombo_, m.TxParamItems(2), m.Delay());
    fillCombo(countCombo_, m.TxParamItems(3), m.RepeatCnt());
    fillCombo(repeatCombo_, m.TxParamItems(4), m.RepeatTimer());
    for (QWidget *w : {static_cast<QWidget *>(delayCombo_), static_cast<QWidget *>(delayLabel_)})
        w->setEnabled(m.DelayEnabled());
    // Count and repeat time are enabled together, independently of the delay.
    for (QWidget *w : {static_cast<QWidget *>(countCombo_), static_cast<QWidget *>(countLabel_),
                       static_cast<QWidget *>(repeatCombo_), static_cast<QWidget *>(repeatLabel_)})
        w->setEnabled(m.RepeatEnabled());

    flagBoxes_.Show(m.Flags, m.SecurityBox(), m.AckBox());
}

bool TTrDataSensForm::TakeTypedInput()
{
    // Text typed less than 1.5 seconds ago would otherwise miss the record, since WriteRecord
    // writes just what the model holds. The result is true whatever the text was.
    TakeValue();
    return true;
}

bool TTrDataSensForm::WriteRecord() { return model_->Apply(*TxRec_); }

int32_t TTrDataSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TTrDataSensForm form(&Prvek, &TxRec, &SensObj, parent);
    // Gives 1 when the dialog was accepted and 2 for every other way of closing it.
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
