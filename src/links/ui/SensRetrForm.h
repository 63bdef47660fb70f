// The retransmission link editor (function 1: the device repeats one transmitter's telegrams)
// and the destination link editor (message type 0xD: a transmitter controls the device
// directly). Their rules are links/LinkEditorRules.h; these windows only show them.
#pragma once

#include "links/LinkEditorRules.h"

#include <QDialog>
#include <memory>

class TZRF8Object;

namespace Ui {
class TSensRetrForm;
class TSensDestForm;
} // namespace Ui

class TSensRetrForm : public QDialog {
    Q_OBJECT
public:
    TSensRetrForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TSensRetrForm() override;

    void RetrManualButtonClick();
    void AdvanceBitBtnClick();
    // OK: the record's bytes (state EDIT); for an automatic link the receiver's own repeater is
    // checked and, when the user agrees, switched on. False keeps the window open.
    bool OKButtonClick();

    std::unique_ptr<Ui::TSensRetrForm> ui;

private:
    TZRF8Element *prvek_;
    TZRF8TxRec *rec_;
};

class TSensDestForm : public QDialog {
    Q_OBJECT
public:
    TSensDestForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TSensDestForm() override;

    void OKButtonClick();

    std::unique_ptr<Ui::TSensDestForm> ui;

private:
    TZRF8TxRec *rec_;
};

// The sender channel's name as the editors show it.
QString SensChannelName(TZRF8Object *SensObj);
