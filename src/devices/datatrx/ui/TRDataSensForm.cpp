/*
 * Lets the user choose what an input does with a data transceiver: the action, a variable and its
 * value, the messages to send with their timing, and the flags. Most handlers take a waiting typed
 * value, apply the choice to the model and call Changed, while updateWidgets copies the model back
 * into the controls. A running paramTimer_ is the shared sign that a typed value waits: until it
 * stops the value field is not redrawn. WriteRecord puts the result into the record.
 */
#include "devices/datatrx/ui/TRDataSensForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_TRDataSensForm.h"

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

#include <vector>

namespace {

// Fills a list only when its entries changed (the message lists are long), then selects value.
void fillCombo(QComboBox *combo, const std::vector<TTrDataListItem> &items, int32_t value)
{
    // The blocker keeps the refill and the selection from reaching connected slots, so a redraw is
    // not taken for a change by the user.
    const QSignalBlocker block(combo);
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemData(i).toInt() == items[size_t(i)].Value && combo->itemText(i) == items[size_t(i)].Text;
    if (!same) {
        combo->clear();
        for (const TTrDataListItem &it : items)
            combo->addItem(it.Text, it.Value);
    }
    // A value with no row gives -1, which clears the selection.
    combo->setCurrentIndex(combo->findData(value));
}

// activated reports a row number, while the model works with the value stored in that row's data.
int32_t chosen(const QComboBox *combo, int index) { return combo->itemData(index).toInt(); }

} // namespace

// Build sets sensPanel_ and Connect creates paramTimer_, so the sensor panel and
// StartActionPictures, which use them, have to come later. SensObj may be null: the second guard
// then gets null and no panel is built.
TTrDataSensForm::TTrDataSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, true, parent), ui_(std::make_unique<Ui::TTrDataSensForm>()),
      model_(std::make_unique<TTrDataSensModel>(Prvek, TxRec))
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("TTrDataSensForm"));
    GuardElement(Prvek);
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    Build();
    Connect();
    if (SensObj) {
        panel_.Build(SensObj, TxRec, sensPanel_, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }
    StartActionPictures(this, panel_, [this] { UpdateActionPictures(model_->SensInputType()); }, {paramTimer_});
    InitDialog();
}

// The panel is freed in the destructor's body, while ui_ and the child widgets still exist.
TTrDataSensForm::~TTrDataSensForm() { panel_.Free(); }

void TTrDataSensForm::Build()
{
    Ui::TTrDataSensForm &u = *ui_;
    sensPanel_ = u.SensPanel;

    // Left: the actions, the target.
    actionGroup_ = u.ActionGroup;
    actionGroup_->setTitle(Text("Control/Action/Title"));
    actionLayout_ = u.ActionLayout;
    std::vector<TActionItem> items;
    for (const TSensSetChoice &c : model_->Choices())
        items.push_back({c.Position, c.Caption, c.Position, c.IconIndex});
    // A waiting value is taken before SelectAction, so it reaches the model under the action it
    // was typed for.
    BuildActionChoices(actionGroup_, actionLayout_, items, [this](int32_t id) {
        TakeValue();
        model_->SelectAction(id);
        Changed();
    });
    u.StateBox->setTitle(Text("Control/Output/Title"));
    targetBox_ = u.TargetBox;
    targetBox_->setText(model_->TargetCaption());
    // A tag of -1 stands for no data object.
    targetBox_->setProperty("tag", model_->DataObject() ? model_->DataObject()->Index : -1);

    // Right: variable and value, messages, flags.
    valueGroup_ = u.ValueGroup;
    valueGroup_->setTitle(Text("ObjData/Control/SetValue"));
    varLabel_ = u.VarLabel;
    varLabel_->setText(Text("ObjData/Control/ValueIndex"));
    varCombo_ = u.VarCombo;
    opCombo_ = u.OperationCombo;
    valueEdit_ = u.ValueEdit;
    valueHexLabel_ = u.ValueHexLabel;
    // Room for nine characters is reserved, so the layout does not shift when the hex text is
    // cleared during typing and comes back later.
    valueHexLabel_->setMinimumWidth(valueHexLabel_->fontMetrics().horizontalAdvance(QStringLiteral("#00000000")));
    rotateBox_ = u.RotateBox;
    rotateBox_->setText(Text("ObjData/Control/RotateValue"));

    msgGroup_ = u.MsgGroup;
    msgGroup_->setTitle(Text("ObjData/Control/MsgSendSel"));
    msg1Label_ = u.Msg1Label;
    msg1Label_->setText(Text("ObjData/Control/MsgSendIndex"));
    msg1Combo_ = u.Msg1Combo;
    msg2Label_ = u.Msg2Label;
    msg2Label_->setText(Text("ObjData/Control/MsgSendOffIndex"));
    msg2Combo_ = u.Msg2Combo;
    shortLabel_ = u.ShortLabel;
    shortLabel_->setText(Text("ObjData/Control/MsgSendShort"));
    shortCombo_ = u.ShortCombo;
    delayLabel_ = u.DelayLabel;
    delayLabel_->setText(Text("ObjData/Control/MsgSendDelay"));
    delayCombo_ = u.DelayCombo;
    countLabel_ = u.CountLabel;
    countLabel_->setText(Text("ObjData/Control/MsgSendCount"));
    countCombo_ = u.CountCombo;
    repeatLabel_ = u.RepeatTimeLabel;
    repeatLabel_->setText(Text("ObjData/Control/MsgSendRepeatTime"));
    repeatCombo_ = u.RepeatTimeCombo;
    for (QComboBox *c : {delayCombo_, countCombo_, repeatCombo_})
        c->installEventFilter(this);

    // One callback serves the flag boxes: the pointer to member tells which field of Flags to set.
    // While StateInit is true a click is ignored.
    QGroupBox *flags = flagBoxes_.Build(receiver_ ? receiver_->lngSoubor : nullptr, this,
                                        [this](bool TLinkRecordEdit::*flag, bool on) {
                                            if (StateInit())
                                                return;
                                            TakeValue();
                                            model_->Flags.*flag = on;
                                            Changed();
                                        });
    // The index count - 1 puts the flags just before the layout's last item: with 3 items they go
    // in at index 2, and the old last item moves to index 3.
    u.RightLayout->insertWidget(u.RightLayout->count() - 1, flags);
    AddLinkButtonRow(u.RootLayout);
    if (receiver_)
        setWindowTitle(LinkWindowTitle(*receiver_));
    // The keyboard goes through the window in the order of its layout.
    std::vector<QWidget *> blocks{ActionChoices().begin(), ActionChoices().end()};
    for (QWidget *w : std::initializer_list<QWidget *>{targetBox_, valueGroup_, msgGroup_, flags,
                                                       findChild<QWidget *>(QStringLiteral("OKButton")),
                                                       findChild<QWidget *>(QStringLiteral("CancelButton"))})
        blocks.push_back(w);
    ChainTabOrder(blocks);
}

void TTrDataSensForm::Connect()
{
    // Any other choice takes a value still waiting for the parameter timer first, so the typed
    // value is never redrawn away.
    auto edited = [this](auto apply) {
        // The returned lambda keeps its own copy of apply, because edited and its parameter are
        // gone by the time a signal arrives. The parameter pack lets one wrapper serve signals
        // that carry a row number and signals that carry a bool.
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
    connect(varCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetVariable(chosen(varCombo_, i)); }));
    connect(opCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetOperation(uint8_t(chosen(opCombo_, i))); }));
    connect(rotateBox_, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetRotate(on); }));
    // False means the first message and true the second, as in the calls in updateWidgets.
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
    paramTimer_->setSingleShot(true);
    paramTimer_->setInterval(1500);
    // The single-shot timer is no longer active here, so TakeValue would return without doing
    // anything; the text is therefore taken directly.
    connect(paramTimer_, &QTimer::timeout, this, [this] {
        TakeTypedValue();
        Changed();
    });
    // The hex text belongs to the old value, so it is cleared, and the changed background shows
    // that the new one is not taken yet. Each edit restarts the 1.5 s pause. The setText in
    // updateWidgets does not emit textEdited, so a redraw starts no wait.
    connect(valueEdit_, &QLineEdit::textEdited, this, [this] {
        valueHexLabel_->clear();
        QPalette p = valueEdit_->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
        valueEdit_->setPalette(p);
        paramTimer_->start();
    });
    // Pressing Return or leaving the field ends the wait early. If the timer is not running,
    // nothing typed is waiting and the model is left alone.
    connect(valueEdit_, &QLineEdit::editingFinished, this, [this] {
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
            const int i = combo->findData(255);
            // setCurrentIndex does not emit activated, so the signal is sent by hand to run the
            // same handler as a choice from the list. Returning true keeps the double click from
            // the combo itself.
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            return true;
        }
    }
    return TDeviceDialog::eventFilter(watched, event);
}

void TTrDataSensForm::TakeValue()
{
    if (!paramTimer_->isActive())
        return;
    // Stopping the timer lets updateWidgets redraw the field again. No redraw is started from
    // here; the handlers call Changed after applying their own choice as well.
    paramTimer_->stop();
    TakeTypedValue();
}

// A number held to the action's limit is told on the hint line, until the next typed value.
void TTrDataSensForm::TakeTypedValue()
{
    // The note starts empty, so when the model reports nothing, SetNote receives an empty text.
    QString note;
    model_->SetValueText(valueEdit_->text(), &note);
    SetNote(note);
}

void TTrDataSensForm::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    // A value still being typed is not taken here. Its timer goes on running, and updateWidgets
    // leaves the field alone meanwhile.
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

void TTrDataSensForm::updateWidgets()
{
    const TTrDataSensModel &m = *model_;
    ShowActionChoices([&m](int32_t i) { return m.ChoiceEnabled(i); }, m.SelectedPosition(), m.SensInputType());
    // The check boxes are connected through clicked, which setChecked does not emit, so drawing
    // their state changes nothing in the model.
    targetBox_->setChecked(m.TargetChecked());
    targetBox_->setEnabled(m.DataObject() != nullptr);

    // Variable and value.
    const bool var = m.VariableUsed();
    fillCombo(varCombo_, m.VariableItems(), m.VarIndex());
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
    // A waiting text, its background and the cleared hex label stay until the timer stops. After
    // that this branch also replaces the waiting colour with red or with the normal one.
    if (!paramTimer_->isActive()) {
        valueEdit_->setText(m.ValueText());
        valueHexLabel_->setText(m.ValueHex());
        QPalette p = valueEdit_->palette();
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
    // A message list is compared and filled just while it is visible; a hidden one keeps its old
    // rows until it is shown again.
    if (m.FirstMessageVisible())
        fillCombo(msg1Combo_, m.MessageItems(false), m.MsgIdOn());
    if (m.SecondMessageVisible())
        fillCombo(msg2Combo_, m.MessageItems(true), m.MsgIdOff());
    shortLabel_->setVisible(m.ShortVisible());
    shortCombo_->setVisible(m.ShortVisible());
    fillCombo(shortCombo_, m.ShortItems(), m.ShortMsgUse());
    delayLabel_->setVisible(m.DelayVisible());
    delayCombo_->setVisible(m.DelayVisible());
    fillCombo(delayCombo_, m.TxParamItems(2), m.Delay());
    fillCombo(countCombo_, m.TxParamItems(3), m.RepeatCnt());
    fillCombo(repeatCombo_, m.TxParamItems(4), m.RepeatTimer());
    // The delay controls can be hidden as well as disabled, whereas the count and repeat controls
    // below are just disabled and go on showing their values.
    for (QWidget *w : {static_cast<QWidget *>(delayCombo_), static_cast<QWidget *>(delayLabel_)})
        w->setEnabled(m.DelayEnabled());
    for (QWidget *w : {static_cast<QWidget *>(countCombo_), static_cast<QWidget *>(countLabel_),
                       static_cast<QWidget *>(repeatCombo_), static_cast<QWidget *>(repeatLabel_)})
        w->setEnabled(m.RepeatEnabled());

    flagBoxes_.Show(m.Flags, m.SecurityBox(), m.AckBox());
}

// Takes a waiting value without its pause and returns true whatever was typed; a note from the
// model appears on the hint line but does not make this fail.
bool TTrDataSensForm::TakeTypedInput()
{
    TakeValue();
    return true;
}

bool TTrDataSensForm::WriteRecord() { return model_->Apply(*TxRec_); }

// Runs the window until it closes and returns 1 when it was accepted, or 2 for Cancel and for
// closing it another way. The form works with the addresses of the three objects, so they must
// stay alive until the call returns.
int32_t TTrDataSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TTrDataSensForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
