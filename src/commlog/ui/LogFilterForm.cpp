/*
 * Shows a log filter for editing and writes it back on OK. The constructor loads the filter into
 * Edit and ShowFields copies that to the widgets; OK takes the reverse path through ReadFields and
 * Edit.Apply. The caller's filter is held by reference, so it must outlive the dialog, and Cancel
 * closes without calling Apply.
 */
#include "commlog/ui/LogFilterForm.h"

#include "ui_LogFilterForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"

#include <QPushButton>

TFilterForm::TFilterForm(TZRF8Filter &filter, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFilterForm>()), filter_(filter)
{
    ui_->setupUi(this);
    setWindowTitle(LngText("LogFilter/Title"));
    ui_->FilterEnabledCheckBox->setText(LngText("LogFilter/Enabled"));
    ui_->RefreshBox->setText(LngText("LogFilter/Repeats"));
    ui_->CFGIBox->setText(LngText("LogFilter/CFGI"));
    ui_->IDBox->setText(LngText("LogFilter/ID"));
    ui_->IDMaskLabel->setText(LngText("LogFilter/IDMask"));
    ui_->MsgTypeBox->setText(LngText("LogFilter/MsgType"));
    ui_->MsgTypeMaskLabel->setText(LngText("LogFilter/MsgTypeMask"));
    ui_->WBBox->setText(LngText("LogFilter/WhiteBlack"));
    ui_->WhiteListLabel->setText(LngText("LogFilter/WhiteList"));
    ui_->BlackListLabel->setText(LngText("LogFilter/BlackList"));
    ui_->ButtonBox->button(QDialogButtonBox::Ok)->setText(LngText("Buttons/OK"));
    ui_->ButtonBox->button(QDialogButtonBox::Cancel)->setText(LngText("Buttons/Cancel"));
    ui_->ButtonBox->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    const QString listHint = LngText("LogFilter/ListHint");
    // The minimum width leaves room for the whole hint, which would otherwise be cut off in a
    // narrow field.
    for (QLineEdit *e : {ui_->IDEdit, ui_->IDMaskEdit, ui_->MsgTypeEdit, ui_->MsgTypeMaskEdit}) {
        e->setPlaceholderText(listHint);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(listHint) + 24);
    }

    Edit.Load(filter_);
    ShowFields();
    // Connected after ShowFields, so filling the spin box for the first time does not run this
    // handler. From then on it keeps the label in step with the number while the user edits.
    connect(ui_->CFGIEdit, &QSpinBox::valueChanged, this, [this](int v) {
        Edit.CFGI = v;
        ui_->CFGILabel->setText(Edit.CFGILabel());
    });
    connect(ui_->ButtonBox, &QDialogButtonBox::accepted, this, [this] { OKButtonClick(); });
    connect(ui_->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined where the generated Ui class is complete, as the unique_ptr that deletes it requires.
TFilterForm::~TFilterForm() = default;

void TFilterForm::ShowFields()
{
    ui_->FilterEnabledCheckBox->setChecked(Edit.Enabled);
    ui_->RefreshBox->setChecked(Edit.Refresh);
    ui_->CFGIBox->setChecked(Edit.CFGIEnabled);
    ui_->MsgTypeBox->setChecked(Edit.MsgTypeEnabled);
    ui_->IDBox->setChecked(Edit.IDEnabled);
    ui_->WBBox->setChecked(Edit.WBEnabled);
    ui_->CFGIEdit->setValue(Edit.CFGI);
    // Set directly as well, because the spin box reports nothing when setValue leaves its value
    // unchanged.
    ui_->CFGILabel->setText(Edit.CFGILabel());
    ui_->IDEdit->setText(Edit.IDText);
    ui_->IDMaskEdit->setText(Edit.IDMaskText);
    ui_->MsgTypeEdit->setText(Edit.MsgTypeText);
    ui_->MsgTypeMaskEdit->setText(Edit.MsgTypeMaskText);
    ui_->WhiteListEdit->setText(Edit.WhiteList);
    ui_->BlackListEdit->setText(Edit.BlackList);
}

// Must copy every widget that ShowFields fills: a field missing here would keep its loaded value
// and the user's edit would be lost on OK.
void TFilterForm::ReadFields()
{
    Edit.Enabled = ui_->FilterEnabledCheckBox->isChecked();
    Edit.Refresh = ui_->RefreshBox->isChecked();
    Edit.CFGIEnabled = ui_->CFGIBox->isChecked();
    Edit.MsgTypeEnabled = ui_->MsgTypeBox->isChecked();
    Edit.IDEnabled = ui_->IDBox->isChecked();
    Edit.WBEnabled = ui_->WBBox->isChecked();
    Edit.CFGI = ui_->CFGIEdit->value();
    Edit.IDText = ui_->IDEdit->text();
    Edit.IDMaskText = ui_->IDMaskEdit->text();
    Edit.MsgTypeText = ui_->MsgTypeEdit->text();
    Edit.MsgTypeMaskText = ui_->MsgTypeMaskEdit->text();
    Edit.WhiteList = ui_->WhiteListEdit->text();
    Edit.BlackList = ui_->BlackListEdit->text();
}

bool TFilterForm::OKButtonClick()
{
    ReadFields();
    QStringList messages;
    const bool ok = Edit.Apply(filter_, messages);
    // Messages are shown whether or not Apply succeeded, so a successful OK can still warn. Only
    // the result decides about closing; after a failure the dialog stays open with the user's
    // entries in place.
    for (const QString &m : messages)
        Prompt().Ask(TPromptKind::Warning, windowTitle(), m, TPromptAnswer::Ok);
    if (ok)
        accept();
    return ok;
}
