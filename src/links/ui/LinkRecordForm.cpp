// The generic link record editor.
#include "links/ui/LinkRecordForm.h"
#include "links/ui/SensPriorityForm.h"
#include "links/ui/SensRetrForm.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_LinkRecordForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

// Shows one link record as four flag boxes and a line of hexadecimal bytes, and writes both back
// on OK. The constructor fills the controls from the record, which the window only points to and
// does not own. The OK button runs Apply and closes the window only when it returns true. Apply
// checks the whole text before it touches the record, so a refused entry changes nothing. Edit
// builds the window for the requested kind, runs it modally and turns its result into the editor's
// return code.
TLinkRecordForm::TLinkRecordForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TLinkRecordForm>()), rec_(TxRec)
{
    ui_->setupUi(this);
    EnableBox = ui_->EnableBox;
    LockBox = ui_->LockBox;
    SecurityBox = ui_->SecurityBox;
    ACKBox = ui_->ACKBox;
    BytesEdit = ui_->BytesEdit;
    QString title = LngText(QStringLiteral("LinkEditor/Title"));
    // Either half of the title is left out when its object or device is null.
    if (SensObj && SensObj->Parent)
        title += QStringLiteral(": ") + SensObj->Parent->Nazev(SensObj->Index, false);
    if (Prvek)
        title += QStringLiteral(" >> ") + Prvek->Nazev(-1, false);
    setWindowTitle(title);
    const std::pair<QCheckBox *, const char *> boxes[] = {{EnableBox, "LinkEditor/Enabled"},
                                                          {LockBox, "LinkEditor/Locked"},
                                                          {SecurityBox, "LinkEditor/Security"},
                                                          {ACKBox, "LinkEditor/Ack"}};
    for (const auto &[box, path] : boxes)
        box->setText(LngText(QLatin1String(path)));
    // Without a record every box starts unchecked.
    EnableBox->setChecked(TxRec && TxRec->GetEnabled());
    LockBox->setChecked(TxRec && TxRec->GetLocked());
    SecurityBox->setChecked(TxRec && TxRec->GetSecurity());
    ACKBox->setChecked(TxRec && TxRec->GetAck());
    ui_->BytesLabel->setText(LngText(QStringLiteral("LinkEditor/Bytes")));
    // Room for 48 digits: 16 pairs and the 15 blanks between them take 47.
    BytesEdit->setMinimumWidth(BytesEdit->fontMetrics().horizontalAdvance(QString(48, QLatin1Char('0'))));
    QStringList hex;
    // Each byte is padded to two digits, so 10 shows as 0A; a null record leaves the line empty.
    for (int32_t i = 0; TxRec && i < TXREC_SLOT; ++i)
        hex << QStringLiteral("%1").arg(TxRec->GetRecData(i, 0xFF), 2, 16, QLatin1Char('0')).toUpper();
    BytesEdit->setText(hex.join(QLatin1Char(' ')));
    ui_->OKButton->setText(LngText(QStringLiteral("Buttons/OK")));
    ui_->CancelButton->setText(LngText(QStringLiteral("Buttons/Cancel")));
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TLinkRecordForm::~TLinkRecordForm() = default;

bool TLinkRecordForm::Apply()
{
    if (!rec_)
        return false;
    QString text = BytesEdit->text();
    // Blanks do not count: "0A 1B" and "0A1B" read the same.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    // fromHex skips characters that are not hexadecimal, so the text itself is also checked for
    // its length and its digits.
    if (text.size() != 2 * TXREC_SLOT || bytes.size() != TXREC_SLOT ||
        !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")).match(text).hasMatch()) {
        BytesEdit->setFocus();
        BytesEdit->selectAll();
        return false;
    }
    // The flags are set after the bytes, so what the setters change lands on top of the typed
    // values.
    for (int32_t i = 0; i < TXREC_SLOT; ++i)
        rec_->SetRecData(i, uint8_t(bytes[i]));
    rec_->SetEnabled(EnableBox->isChecked());
    rec_->SetLocked(LockBox->isChecked());
    rec_->SetSecurity(SecurityBox->isChecked());
    rec_->SetAck(ACKBox->isChecked());
    rec_->State = TXREC_EDIT;
    return true;
}

int32_t TWindowLinkEditors::Edit(TLinkEditorKind kind, TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj)
{
    std::unique_ptr<QDialog> form;
    switch (kind) {
    case TLinkEditorKind::Retr:
        form = std::make_unique<TSensRetrForm>(Prvek, TxRec, SensObj, QApplication::activeWindow());
        break;
    case TLinkEditorKind::Dest:
        form = std::make_unique<TSensDestForm>(Prvek, TxRec, SensObj, QApplication::activeWindow());
        break;
    case TLinkEditorKind::Priority:
        form = std::make_unique<TSensPriorityForm>(Prvek, TxRec, SensObj, QApplication::activeWindow());
        break;
    case TLinkEditorKind::Record:
        form = std::make_unique<TLinkRecordForm>(Prvek, TxRec, SensObj, QApplication::activeWindow());
        break;
    }
    // Only an accepted window reports OK; Escape and the close box count as cancel.
    return form->exec() == QDialog::Accepted ? LINK_EDITOR_OK : LINK_EDITOR_CANCEL;
}
