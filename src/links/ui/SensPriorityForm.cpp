// The priority link editor.
#include "links/ui/SensPriorityForm.h"
#include "ui_SensPriorityForm.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "links/ui/SensRetrForm.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/WindowTitle.h"
#include "model/ui/SenderPanels.h"
#include "model/ui/UniSensGrafika.h"

namespace {

QString L(const char *path) { return LngText(QLatin1String(path)); }

constexpr int32_t kFirmwareVariableSet = 0x8000;

} // namespace

// Loads the link bytes of TxRec into rules_ and fills the controls from there. guard_ stays set
// during the filling, so neither the spin box handlers nor RxPriorityBoxClick act on half-loaded
// state. For a read-only link guard_ is never lowered, which keeps both inactive for the life of
// the dialog. Prvek, TxRec and SensObj may each be null.
TSensPriorityForm::TSensPriorityForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSensPriorityForm>()), prvek_(Prvek), rec_(TxRec), sensObj_(SensObj)
{
    ui->setupUi(this);
    guard_ = true;
    SetTexts();
    // The hidden state of this box is more than appearance: canApply and OKButtonClick pass it to
    // rules_ as whether variable setting is available.
    ui->RxPriorityMultiBox->setVisible(Prvek && (Prvek->GetFWParams(true) & kFirmwareVariableSet));
    if (Prvek)
        setWindowTitle(DeviceWindowTitle(*Prvek, L("LinkEditor/Title")));

    const TLinkBytes bytes = TxRec ? ReadLinkBytes(*TxRec) : TLinkBytes{};
    rules_.Load(bytes, IsDbgFcnEnabled() || IsBetaFcnEnabled() || IsDbgModeEnabled(), IsDbgModeEnabled());
    // Items follow the order of rules_.Types, since the combo's index is handed to ChooseType and
    // set from TypeIndex.
    for (const TPrioVarType &t : rules_.Types)
        ui->RxPriorityMultiCombo->addItem(t.Text, t.Value);
    for (int r = 0; r < 4; ++r) {
        const int32_t bit = TSensPriorityRules::Rows[r];
        // The item data is what RowPriority holds: 0 for no change, the row's bit for set, the
        // same bit four places up for clear. A row bit of 2 gives 2 for set and 32 for clear.
        rowPriority(r)->addItem(QStringLiteral(" -"), 0);
        rowPriority(r)->addItem(L("SensPriority/Set"), bit);
        rowPriority(r)->addItem(L("SensPriority/Clear"), bit << 4);
        // A tag of -1 differs from the output types, so the first fillOutputCombo call fills the
        // list. An unset property would read as 0 and pass for type 0.
        rowOutput(r)->setProperty("tag", -1);
    }

    if (SensObj && SensObj->Parent) {
        TZRF8Element *sender = SensObj->Parent;
        // The callback holds this form's pointer inside an object that the form does not own, so
        // closeSender must remove it before the form is gone.
        sender->SensOnChange = [this](void *, int32_t type, int32_t btns, TSensPanelBase *panel) {
            SensInputChanged(type, btns, panel);
        };
        GenerujSnimacPanel(*sender, ui->SensPanel, SensObj, TxRec, 0);
    }

    for (int i = 0; i < 8; ++i) {
        outBox(i)->setVisible(false);
        // Channel i is bit i: a Channels value of 5 checks boxes 0 and 2. Boxes that stay hidden
        // get their bit too, so that it survives the rebuild in RxPriorityBoxClick.
        outBox(i)->setChecked(rules_.Channels & (1 << i));
    }
    // Only channels found in the device's object list get a visible box; an index outside 0 to 7
    // has no box and is skipped.
    for (TZRF8Object *o = Prvek ? Prvek->Objects : nullptr; o; o = o->Dalsi)
        if (o->Index >= 0 && o->Index < 8) {
            outBox(o->Index)->setVisible(true);
            outBox(o->Index)->setText(Prvek->Nazev(o->Index, false));
        }
    ui->EnableBox->setChecked(rules_.Enabled);
    ui->LockBox->setChecked(rules_.Locked);
    ui->SecurityBox->setChecked(rules_.Security);
    ui->ACKBox->setChecked(rules_.Ack);

    // The limits come before the values, because a spin box clips a value to its current maximum.
    ui->TxPriorityEdit->setMaximum(rules_.MaxPriority);
    ui->RxPriorityEdit->setMaximum(rules_.MaxPriority);
    if (rules_.ReadOnly) {
        // A function this editor does not know: shown, not changed.
        for (QWidget *w : {static_cast<QWidget *>(ui->TxPriorityBox), static_cast<QWidget *>(ui->RxPriorityBox),
                           static_cast<QWidget *>(ui->OutBox), static_cast<QWidget *>(ui->SensSetupBox)})
            w->setEnabled(false);
        ui->OKButton->setEnabled(false);
    } else {
        ui->RxPrioritySetBox->setChecked(rules_.Mode == TPrioMode::Set);
        ui->RxPriorityClrBox->setChecked(rules_.Mode == TPrioMode::Clear);
        ui->RxPrioritySetClrBox->setChecked(rules_.Mode == TPrioMode::SetClear);
        ui->RxPriorityMultiBox->setChecked(rules_.Mode == TPrioMode::Variable);
        ui->TxPriorityEdit->setValue(rules_.TxPriority);
        ui->RxPriorityEdit->setValue(rules_.RxPriority);
        ui->RxPriorityMultiCombo->setCurrentIndex(rules_.TypeIndex);
        for (int r = 0; r < 4; ++r)
            rowPriority(r)->setCurrentIndex(std::max(0, rowPriority(r)->findData(rules_.RowPriority[size_t(r)])));
        // The guard must be lowered first, or the refresh would return at once and leave the
        // panels, rows and OK button unset.
        guard_ = false;
        RxPriorityBoxClick(nullptr);
    }

    // Connected last, so the setValue calls above reach no handler. Read-only links need it too,
    // for Cancel and the release of the sender panel.
    ConnectControls();
}

void TSensPriorityForm::SetTexts()
{
    ui->OKButton->setText(L("Buttons/OK"));
    ui->CancelButton->setText(L("Buttons/Cancel"));
    ui->DescriptionLabel->setText(L("Control/Description") + QStringLiteral(": ") + SensChannelName(sensObj_));
    ui->SensSetupBox->setTitle(L("Control/SensSettings/Title"));
    ui->EnableBox->setText(L("Control/SensSettings/Enabled"));
    ui->LockBox->setText(L("Control/SensSettings/Locked"));
    ui->SecurityBox->setText(L("Control/SensSettings/Security"));
    ui->ACKBox->setText(L("Control/SensSettings/ACK"));
    ui->TxPriorityBox->setTitle(L("SensPriority/TxPriority"));
    ui->TxPriorityLabel->setText(L("SensPriority/TxPriority"));
    ui->RxPriorityBox->setTitle(L("SensPriority/RxPriority"));
    ui->RxPriorityLabel->setText(L("SensPriority/Priority"));
    ui->RxPrioritySetBox->setText(L("SensPriority/Set"));
    ui->RxPriorityClrBox->setText(L("SensPriority/Clear"));
    ui->RxPrioritySetClrBox->setText(L("SensPriority/SetClear"));
    ui->RxPriorityMultiBox->setText(L("SensPriority/VariableSet"));
    ui->MultiInputStateLabel->setText(L("Base/Control/TransmitterState"));
    ui->MultiSetPriorityLabel->setText(L("SensPriority/RxPriority"));
    ui->MultiSetOutputLabel->setText(L("ControlTab/Output"));
    ui->OutBox->setTitle(L("SensPriority/Channels"));
}

// The check boxes and combos use clicked and activated, which Qt emits for user actions only, so
// RxPriorityBoxClick can write to them freely. The spin boxes use valueChanged, which code
// triggers as well, hence guard_ and the signal blockers in their handlers.
void TSensPriorityForm::ConnectControls()
{
    for (QCheckBox *b : {ui->RxPrioritySetBox, ui->RxPriorityClrBox, ui->RxPrioritySetClrBox, ui->RxPriorityMultiBox})
        connect(b, &QCheckBox::clicked, this, [this, b] { RxPriorityBoxClick(b); });
    connect(ui->RxPriorityMultiCombo, &QComboBox::activated, this,
            [this] { RxPriorityBoxClick(ui->RxPriorityMultiCombo); });
    for (int r = 0; r < 4; ++r) {
        QComboBox *out = rowOutput(r);
        connect(out, &QComboBox::activated, this, [this, out] { RxPriorityBoxClick(out); });
        QComboBox *prio = rowPriority(r);
        // Stored at once, because each refresh sets the combo back from RowPriority and would
        // otherwise undo the choice.
        connect(prio, &QComboBox::activated, this,
                [this, r, prio] { rules_.RowPriority[size_t(r)] = prio->currentData().toInt(); });
    }
    for (int i = 0; i < 8; ++i)
        connect(outBox(i), &QCheckBox::clicked, this, [this] {
            RxPriorityBoxClick(nullptr);
            ui->OKButton->setEnabled(canApply());
        });
    connect(ui->TxPriorityEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (guard_)
            return;
        rules_.SetTxPriority(v);
        // SetTxPriority may settle on another value than v, so the box is set to the result, with
        // signals blocked to keep this handler from running again.
        const QSignalBlocker b(ui->TxPriorityEdit);
        ui->TxPriorityEdit->setValue(rules_.TxPriority);
    });
    connect(ui->RxPriorityEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (guard_)
            return;
        // The transmit priority is reloaded because this setter may move it; the blocker keeps
        // that reload from passing through SetTxPriority.
        rules_.SetRxPriority(v);
        const QSignalBlocker b(ui->TxPriorityEdit);
        ui->TxPriorityEdit->setValue(rules_.TxPriority);
    });
    // When OKButtonClick refuses, the dialog stays open with the user's entries.
    connect(ui->OKButton, &QPushButton::clicked, this, [this] {
        if (OKButtonClick())
            accept();
    });
    connect(ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Emitted after both accept and reject. The destructor covers a form destroyed without either,
    // and a second closeSender call does nothing because sensObj_ is null by then.
    connect(this, &QDialog::finished, this, [this] { closeSender(); });
}

TSensPriorityForm::~TSensPriorityForm() { closeSender(); }

void TSensPriorityForm::closeSender()
{
    // The panel pointer and the callback go before UvolniSnimacPanel runs, so nothing can call
    // back into this form or use the old panel during the release.
    panel_ = nullptr;
    if (sensObj_ && sensObj_->Parent) {
        sensObj_->Parent->SensOnChange = nullptr;
        UvolniSnimacPanel(*sensObj_->Parent);
        sensObj_ = nullptr;
    }
}

// The index is not checked: i must be 0 to 7, and box i stands for bit i of Channels.
QCheckBox *TSensPriorityForm::outBox(int i) const
{
    QCheckBox *boxes[8] = {ui->CurReleBox1, ui->CurReleBox2, ui->CurReleBox3, ui->CurReleBox4,
                           ui->CurReleBox5, ui->CurReleBox6, ui->CurReleBox7, ui->CurReleBox8};
    return boxes[i];
}

// Rows run from 0 to 3 in the order 8, 4, 2, 1, the same as in rowOutput and the state labels; the
// three lists must stay in step.
QComboBox *TSensPriorityForm::rowPriority(int r) const
{
    QComboBox *c[4] = {ui->MultiSetPriority8Combo, ui->MultiSetPriority4Combo, ui->MultiSetPriority2Combo,
                       ui->MultiSetPriority1Combo};
    return c[r];
}

QComboBox *TSensPriorityForm::rowOutput(int r) const
{
    QComboBox *c[4] = {ui->MultiSetOutput8Combo, ui->MultiSetOutput4Combo, ui->MultiSetOutput2Combo,
                       ui->MultiSetOutput1Combo};
    return c[r];
}

// The three values are stored even while guard_ makes the refresh return, so a call during
// construction is picked up by the constructor's final refresh.
void TSensPriorityForm::SensInputChanged(int32_t inputType, int32_t buttonMask, TSensPanelBase *panel)
{
    inputType_ = inputType;
    buttons_ = buttonMask;
    panel_ = panel;
    RxPriorityBoxClick(nullptr);
}

QString TSensPriorityForm::inputStateText(int32_t s) const
{
    // The cast gives null for another kind of panel and for no panel at all; the state is then
    // shown as a plain number.
    if (auto *uni = dynamic_cast<TUniSensGrafika *>(panel_))
        return uni->GetSensText(s);
    return QString::number(s);
}

// Takes the change of the control named by origin into rules_, then redraws the other controls
// from rules_. A null origin matches no control and means refresh only. guard_ blocks the spin box
// handlers, which the setValue calls below would otherwise start.
void TSensPriorityForm::RxPriorityBoxClick(QObject *origin)
{
    if (guard_ || rules_.ReadOnly)
        return;
    guard_ = true;
    struct {
        QCheckBox *box;
        TPrioMode mode;
    } boxes[] = {{ui->RxPrioritySetBox, TPrioMode::Set},
                 {ui->RxPriorityClrBox, TPrioMode::Clear},
                 {ui->RxPrioritySetClrBox, TPrioMode::SetClear},
                 {ui->RxPriorityMultiBox, TPrioMode::Variable}};
    for (const auto &b : boxes)
        if (origin == b.box)
            rules_.Click(b.mode, b.box->isChecked());
    if (origin == ui->RxPriorityMultiCombo)
        rules_.ChooseType(ui->RxPriorityMultiCombo->currentIndex());
    for (int r = 0; r < 4; ++r)
        if (origin == rowOutput(r))
            rules_.RowOutput[size_t(r)] = rowOutput(r)->currentData().toInt();
    // Checking only the box of the current mode makes the four boxes exclusive; with TxOnly none
    // is checked.
    for (const auto &b : boxes)
        b.box->setChecked(rules_.Mode == b.mode);
    ui->RxPriorityEdit->setValue(rules_.RxPriority);
    ui->TxPriorityEdit->setValue(rules_.TxPriority);
    ui->RxPriorityMultiCombo->setCurrentIndex(rules_.TypeIndex);
    for (int r = 0; r < 4; ++r)
        rowPriority(r)->setCurrentIndex(std::max(0, rowPriority(r)->findData(rules_.RowPriority[size_t(r)])));

    const bool variable = rules_.Mode == TPrioMode::Variable;
    ui->RxPrioritySetBox->setVisible(!variable);
    ui->RxPriorityClrBox->setVisible(!variable);
    ui->RxPrioritySetClrBox->setVisible(!variable);
    ui->RxPriorityMultiPanel->setVisible(variable);
    ui->RxPriorityEdit->setEnabled(rules_.RxPriorityEnabled());
    ui->RxPriorityLabel->setEnabled(rules_.RxPriorityEnabled());
    for (int i = 0; i < 8; ++i)
        outBox(i)->setEnabled(rules_.Mode != TPrioMode::TxOnly);
    // Without per-channel priorities (base memory byte 16 of 8 or less) every channel follows the first.
    const bool perChannel = prvek_ && prvek_->MemBase.Usable() > 16 && prvek_->MemBase.Mem[16] > 8;
    // Hidden boxes (channels the device does not have) keep the bits they were loaded with.
    if (!perChannel)
        for (int i = 1; i < 8; ++i)
            if (!outBox(i)->isHidden()) {
                outBox(i)->setEnabled(false);
                outBox(i)->setChecked(outBox(0)->isChecked());
            }
    // Rebuilt after the mirroring above, so it sees the final boxes. Unlike in canApply, hidden
    // boxes count here, which is what preserves their bits.
    uint8_t channels = 0;
    for (int i = 0; i < 8; ++i)
        if (outBox(i)->isChecked())
            channels = uint8_t(channels | (1 << i));
    rules_.Channels = channels;

    // Outside variable mode all rows stay false, and OKButtonClick hands this array to Apply.
    rowVisible_ = {};
    if (variable) {
        // Only channels that are both shown and checked decide the common type, so each change of
        // the channel boxes can change the offered output values.
        std::vector<int32_t> types;
        for (int i = 0; i < 8; ++i)
            if (!outBox(i)->isHidden() && outBox(i)->isChecked() && prvek_)
                types.push_back(prvek_->DejTypIndex(i, true));
        rules_.SetChannelType(PrioCommonChannelType(types));
        // SetChannelType can leave no type chosen; the first one is then taken in both rules_ and
        // the combo.
        if (rules_.TypeIndex < 0) {
            rules_.TypeIndex = 0;
            ui->RxPriorityMultiCombo->setCurrentIndex(0);
        }
        ui->MultiSetOutputLabel->setVisible(rules_.OutputColumn());
        const int32_t mask = PrioInputMask(inputType_, buttons_);
        QLabel *labels[4] = {ui->MultiInput8StateLabel, ui->MultiInput4StateLabel, ui->MultiInput2StateLabel,
                             ui->MultiInput1StateLabel};
        for (int r = 0; r < 4; ++r) {
            const int32_t s = rules_.RowState(r);
            // A state with a bit outside the sender's mask gets no text, and an empty text hides
            // the row. With a mask of 3, state 2 is shown and state 4 is not, as 4 & ~3 is 4.
            const QString text = (s & ~mask) ? QString() : inputStateText(s);
            rowVisible_[size_t(r)] = !text.isEmpty();
            labels[r]->setText(text);
            labels[r]->setToolTip(text);
            labels[r]->setVisible(rowVisible_[size_t(r)]);
            rowPriority(r)->setVisible(rowVisible_[size_t(r)]);
            rowOutput(r)->setVisible(rowVisible_[size_t(r)] && rules_.OutputColumn());
            fillOutputCombo(rowOutput(r), rules_.RowOutput[size_t(r)], rules_.MultiFncType);
        }
    }
    guard_ = false;
    updateRxChoices();
}

void TSensPriorityForm::fillOutputCombo(QComboBox *combo, int32_t value, int32_t type)
{
    // The tag remembers the type the list was built for, so the list is rebuilt only when the type
    // changes.
    if (combo->property("tag").toInt() != type) {
        combo->setProperty("tag", type);
        combo->clear();
        for (int32_t v : PrioOutputValues(type)) {
            // Values without a text of their own keep the dash. Under type 13, 120 goes through
            // LevelToStr, while 230 would stay a dash.
            QString text = QStringLiteral(" -");
            if (type == 13 && v == 254)
                text = QStringLiteral(" from Tx");
            else if (type == 13 && v == 252)
                text = QStringLiteral(" REG");
            else if (type == 13 && v <= 200)
                text = LevelToStr(v);
            else if (type == 14 && v == 251)
                text = L("Relay/State/Negating");
            else if (type == 14 && v == 200)
                text = L("Relay/State/SwitchOn");
            else if (type == 14 && v == 0)
                text = L("Relay/State/SwitchOff");
            combo->addItem(text, v);
        }
    }
    // findData gives -1 for a value not in the list, which falls back to the first entry.
    combo->setCurrentIndex(std::max(0, combo->findData(value)));
}

// Limits the simple modes to those the sender's current input allows. It only enables or disables
// the boxes; the mode in rules_ stays as it was.
void TSensPriorityForm::updateRxChoices()
{
    const TPrioRxChoices c = PrioRxChoices(inputType_, buttons_);
    ui->RxPrioritySetBox->setEnabled(c.Set);
    ui->RxPriorityClrBox->setEnabled(c.Clear);
    ui->RxPrioritySetClrBox->setEnabled(c.SetClear);
    ui->OKButton->setEnabled(canApply());
}

bool TSensPriorityForm::canApply() const
{
    bool anyChecked = false;
    // isHidden is used because isVisible would be false for every box until the dialog is on
    // screen, and this already runs from the constructor. A channel bit kept in a hidden box does
    // not count as a choice.
    for (int i = 0; i < 8; ++i)
        anyChecked = anyChecked || (!outBox(i)->isHidden() && outBox(i)->isChecked());
    return rules_.CanApply(anyChecked, !ui->RxPriorityMultiBox->isHidden());
}

// Returns false with the dialog left open when there is no record, the link is read-only or the
// sender panel's data cannot be stored.
bool TSensPriorityForm::OKButtonClick()
{
    if (!rec_ || rules_.ReadOnly)
        return false;
    if (sensObj_ && sensObj_->Parent && sensObj_->Parent->ZapisSnimacData(sensObj_, rec_) < 0)
        return false;
    rules_.Enabled = ui->EnableBox->isChecked();
    rules_.Locked = ui->LockBox->isChecked();
    rules_.Security = ui->SecurityBox->isChecked();
    rules_.Ack = ui->ACKBox->isChecked();
    rules_.TxPriority = ui->TxPriorityEdit->value();
    rules_.RxPriority = ui->RxPriorityEdit->value();
    // The bytes are read again here, after ZapisSnimacData, so Apply builds on what that call left
    // in the record and not on the bytes loaded at opening.
    WriteLinkBytes(*rec_, rules_.Apply(ReadLinkBytes(*rec_), rowVisible_, !ui->RxPriorityMultiBox->isHidden()));
    rec_->State = TXREC_EDIT;
    return true;
}
