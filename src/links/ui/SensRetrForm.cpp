// The retransmission and destination link editors.
#include "links/ui/SensRetrForm.h"
#include "ui_SensDestForm.h"
#include "ui_SensRetrForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/WindowTitle.h"

namespace {

QString L(const char *path) { return LngText(QLatin1String(path)); }

// Captions shared by both editors.
template <typename U>
void SensSetupCaptions(U &ui)
{
    // The template relies on widget names alone, so a form lacking one of them fails to compile.
    // ACKBox is left to the constructors because the two windows label it differently.
    ui.OKButton->setText(L("Buttons/OK"));
    ui.CancelButton->setText(L("Buttons/Cancel"));
    ui.DescriptionLabel->setText(L("Control/Description"));
    ui.SensSetupBox->setTitle(L("Control/SensSettings/Title"));
    ui.EnableBox->setText(L("Control/SensSettings/Enabled"));
    ui.LockBox->setText(L("Control/SensSettings/Locked"));
    ui.SecurityBox->setText(L("Control/SensSettings/Security"));
}

} // namespace

// Gives an empty string for a null channel or one without a parent, so both constructors can pass
// the result on unchecked.
QString SensChannelName(TZRF8Object *SensObj)
{
    if (!SensObj || !SensObj->Parent)
        return QString();
    return SensObj->Parent->Nazev(SensObj->Index, false);
}

// ---------------------------------------------------------------------------------------

TSensRetrForm::TSensRetrForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSensRetrForm>()), prvek_(Prvek), rec_(TxRec)
{
    // setupUi creates the widgets, so it has to run before anything reaches through ui.
    ui->setupUi(this);
    SensSetupCaptions(*ui);
    ui->AdvanceBitBtn->setText(L("Buttons/Advance"));
    setWindowTitle(Prvek ? DeviceWindowTitle(*Prvek, L("RetrSens/Title")) : L("RetrSens/Title"));
    ui->ACKBox->setText(L("Control/SensSettings/ACK"));
    ui->RetrGroup->setTitle(L("RetrSens/RetrSetup"));
    ui->RetrAutoButton->setText(L("RetrSens/Auto"));
    ui->RetrAutoButton->setToolTip(L("RetrSens/AutoHint"));
    ui->RetrManualButton->setText(L("RetrSens/Manual"));
    ui->RetrManualButton->setToolTip(L("RetrSens/ManualHint"));
    ui->RetrGroupLabel->setText(L("RetrSens/Group"));
    ui->RetrI1Radio->setText(L("RetrSens/Retr1"));
    ui->RetrI2Radio->setText(L("RetrSens/Retr2"));
    ui->RetrI3Radio->setText(L("RetrSens/Retr3"));
    ui->SensLabel->setText(SensChannelName(SensObj));
    ui->AdvanceBitBtn->setVisible(IsDbgModeEnabled() || (AppSetup.DbgFcnEn & DBGFCN_ADVANCED));

    // A null record loads from value-initialised bytes and a null element counts as ID 0, so the
    // window still opens; OKButtonClick then refuses the null record.
    const TRetrLinkChoice c = RetrLinkLoad(TxRec ? ReadLinkBytes(*TxRec) : TLinkBytes{}, Prvek ? Prvek->ID : 0);
    ui->EnableBox->setChecked(c.Enabled);
    ui->LockBox->setChecked(c.Locked);
    // Security is shown only when the record has it, acknowledge only to show that OK drops it.
    ui->SecurityBox->setChecked(c.Security);
    // OKButtonClick reads this box even while it is hidden. It is hidden only when unchecked, so a
    // record without security is saved without it.
    ui->SecurityBox->setVisible(c.Security);
    ui->ACKBox->setChecked(c.Ack);
    ui->ACKBox->setVisible(c.Ack);
    ui->ACKBox->setEnabled(false);
    ui->RetrGroupEdit->setValue(c.Group);
    (c.Retr == 2 ? ui->RetrI2Radio : c.Retr == 3 ? ui->RetrI3Radio : ui->RetrI1Radio)->setChecked(true);
    // Hiding alone would not do: RetrManualButtonClick takes this button's enabled flag as the
    // sign that manual mode is unlocked.
    ui->RetrManualButton->setVisible(false);
    ui->RetrManualButton->setEnabled(false);
    // A link that is already manual opens unlocked. The button is checked first so that the
    // refresh inside AdvanceBitBtnClick finds it checked and shows the group fields.
    if (c.Manual) {
        ui->RetrManualButton->setChecked(true);
        AdvanceBitBtnClick();
    } else {
        ui->RetrAutoButton->setChecked(true);
    }
    // setChecked does not emit clicked, so the refresh is called by hand; without it an automatic
    // link would open with the group fields still showing.
    RetrManualButtonClick();

    connect(ui->RetrAutoButton, &QPushButton::clicked, this, &TSensRetrForm::RetrManualButtonClick);
    connect(ui->RetrManualButton, &QPushButton::clicked, this, &TSensRetrForm::RetrManualButtonClick);
    connect(ui->AdvanceBitBtn, &QPushButton::clicked, this, &TSensRetrForm::AdvanceBitBtnClick);
    connect(ui->OKButton, &QPushButton::clicked, this, [this] {
        if (OKButtonClick())
            accept();
    });
    // This window writes to the record only in OKButtonClick, so Cancel has nothing to undo.
    connect(ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because deleting the Ui object needs its complete type, and the header only
// declares it.
TSensRetrForm::~TSensRetrForm() = default;

// Visibility and enabling come from different buttons: the group fields show only when Manual is
// both enabled and checked, and take input only while Auto is unchecked.
void TSensRetrForm::RetrManualButtonClick()
{
    const bool manualAvailable = ui->RetrManualButton->isEnabled();
    const bool show = manualAvailable && ui->RetrManualButton->isChecked();
    const bool enable = !ui->RetrAutoButton->isChecked();
    // The casts give the initializer list one common element type, which the differing widget
    // classes would not deduce.
    for (QWidget *w : {static_cast<QWidget *>(ui->RetrGroupEdit), static_cast<QWidget *>(ui->RetrGroupLabel),
                       static_cast<QWidget *>(ui->RetrI1Radio), static_cast<QWidget *>(ui->RetrI2Radio),
                       static_cast<QWidget *>(ui->RetrI3Radio)}) {
        w->setVisible(show);
        w->setEnabled(enable);
    }
    // Lets the dialog shrink or grow to the rows now visible.
    adjustSize();
}

// Goes one way: nothing in this class shows the advanced button again. Manual must be enabled
// before the refresh, which reads that flag.
void TSensRetrForm::AdvanceBitBtnClick()
{
    ui->AdvanceBitBtn->setVisible(false);
    ui->RetrManualButton->setVisible(true);
    ui->RetrManualButton->setEnabled(true);
    RetrManualButtonClick();
}

bool TSensRetrForm::OKButtonClick()
{
    if (!rec_)
        return false;
    TRetrLinkChoice c;
    c.Enabled = ui->EnableBox->isChecked();
    c.Locked = ui->LockBox->isChecked();
    c.Security = ui->SecurityBox->isChecked();
    c.Manual = ui->RetrManualButton->isChecked();
    c.Group = ui->RetrGroupEdit->value();
    c.Retr = ui->RetrI2Radio->isChecked() ? 2 : ui->RetrI3Radio->isChecked() ? 3 : 1;
    // Starts from the record's present bytes, so whatever RetrLinkApply leaves alone is written
    // back unchanged.
    TLinkBytes bytes = ReadLinkBytes(*rec_);
    // A refusal puts the focus on the group number. Only the local copy was passed in, so the
    // record keeps its old bytes.
    if (!RetrLinkApply(c, bytes)) {
        ui->RetrGroupEdit->setFocus();
        return false;
    }
    WriteLinkBytes(*rec_, bytes);
    // The link bytes are already written here, so the answer to the question below affects the
    // device's own repeater and not the link.
    if (!c.Manual && prvek_) {
        switch (RetrOwnState(*prvek_)) {
        case TRetrOwnState::NotLoaded:
            Prompt().Ask(TPromptKind::Warning, windowTitle(), LngText(QStringLiteral("WindowTexts/RetrNotLoaded")),
                         TPromptAnswer::Ok);
            break;
        case TRetrOwnState::Inactive:
            // Only Yes switches the repeater on; after any other answer the link is still saved
            // and the window closes.
            if (Prompt().Ask(TPromptKind::Question, L("RetrSens/RetrAutoCaption"), L("RetrSens/RetrAutoText"),
                             TPromptAnswer::No) == TPromptAnswer::Yes)
                RetrSwitchOwnOn(*prvek_);
            break;
        case TRetrOwnState::Active:
            break;
        }
    }
    rec_->State = TXREC_EDIT;
    return true;
}

// ---------------------------------------------------------------------------------------

TSensDestForm::TSensDestForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSensDestForm>()), rec_(TxRec)
{
    ui->setupUi(this);
    SensSetupCaptions(*ui);
    setWindowTitle(Prvek ? DeviceWindowTitle(*Prvek, L("DestSens/Title")) : L("DestSens/Title"));
    ui->FncLabel->setText(L("DestSens/TxFnc01"));
    ui->ACKBox->setText(L("DestSens/AckWithState"));
    ui->SensLabel->setText(SensChannelName(SensObj));
    const TDestLinkChoice c = DestLinkLoad(TxRec ? ReadLinkBytes(*TxRec) : TLinkBytes{});
    ui->EnableBox->setChecked(c.Enabled);
    ui->LockBox->setChecked(c.Locked);
    ui->SecurityBox->setChecked(c.Security);
    ui->ACKBox->setChecked(c.Ack);
    // A record with acknowledge set opens ticked and greyed; otherwise the box takes one click,
    // and the handler below then disables it.
    ui->ACKBox->setEnabled(!c.Ack);
    // Acknowledge with state cannot be switched off once on.
    connect(ui->ACKBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked)
            ui->ACKBox->setChecked(true);
        ui->ACKBox->setEnabled(false);
    });
    connect(ui->OKButton, &QPushButton::clicked, this, [this] {
        OKButtonClick();
        accept();
    });
    connect(ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TSensDestForm::~TSensDestForm() = default;

void TSensDestForm::OKButtonClick()
{
    if (!rec_)
        return;
    TLinkBytes bytes = ReadLinkBytes(*rec_);
    // The braces fill the choice by position. All four values are bool, so a swapped pair would
    // compile and silently save the wrong flags.
    DestLinkApply(
        {ui->EnableBox->isChecked(), ui->LockBox->isChecked(), ui->SecurityBox->isChecked(), ui->ACKBox->isChecked()},
        bytes);
    WriteLinkBytes(*rec_, bytes);
    rec_->State = TXREC_EDIT;
}
