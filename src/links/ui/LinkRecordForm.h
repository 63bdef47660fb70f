// The generic link record editor: the record's flags and its bytes in hexadecimal. It edits
// the records whose receiver kind has no link editor of its own yet.
#pragma once

#include "links/LinkEditors.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TLinkRecordForm;
}
class QCheckBox;
class QLineEdit;

class TLinkRecordForm : public QDialog {
    Q_OBJECT
public:
    TLinkRecordForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TLinkRecordForm() override;

    QCheckBox *EnableBox = nullptr;
    QCheckBox *LockBox = nullptr;
    QCheckBox *SecurityBox = nullptr;
    QCheckBox *ACKBox = nullptr;
    QLineEdit *BytesEdit = nullptr;

    // OK: the bytes and flags into the record (state EDIT); false when the bytes are not 16
    // hexadecimal pairs (the window then stays open).
    bool Apply();

private:
    std::unique_ptr<Ui::TLinkRecordForm> ui_;
    TZRF8TxRec *rec_;
};

// The link editors of the program: each one a modal window.
class TWindowLinkEditors final : public TLinkEditors {
public:
    int32_t Edit(TLinkEditorKind kind, TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj) override;
};
