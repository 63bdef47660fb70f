// The priority link editor: a record of the receiver's link table with function 5-15 sets the
// transmitter's own priority and what the link does to the device priority (set, clear, set and
// clear, or a per-input-state "variable set"), for the channels checked. The rules are
// TSensPriorityRules (links/LinkEditorRules.h); the window shows them, embeds the sender's
// input panel and takes the sender's report of its inputs.
#pragma once

#include "links/LinkEditorRules.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class TSensPanelBase;
class TZRF8Object;

namespace Ui {
class TSensPriorityForm;
}

class TSensPriorityForm : public QDialog {
    Q_OBJECT
public:
    TSensPriorityForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TSensPriorityForm() override;

    // The sender panel's report: its input type, button mask and the panel itself.
    void SensInputChanged(int32_t inputType, int32_t buttonMask, TSensPanelBase *panel);
    // Re-evaluation after a click on a device-priority box, the type list or an output list
    // (origin: the control clicked, null for none).
    void RxPriorityBoxClick(QObject *origin);
    // OK: the record's bytes (state EDIT); false keeps the window open.
    bool OKButtonClick();

    const TSensPriorityRules &Rules() const { return rules_; }
    std::unique_ptr<Ui::TSensPriorityForm> ui;

private:
    QCheckBox *outBox(int i) const;
    QComboBox *rowPriority(int r) const;
    QComboBox *rowOutput(int r) const;
    QString inputStateText(int32_t s) const;
    void updateRxChoices();
    bool canApply() const;
    void fillOutputCombo(QComboBox *combo, int32_t value, int32_t type);
    void closeSender();
    void SetTexts();
    void ConnectControls();

    TZRF8Element *prvek_;
    TZRF8TxRec *rec_;
    TZRF8Object *sensObj_;
    TSensPriorityRules rules_;
    bool guard_ = true;
    int32_t inputType_ = 0;
    int32_t buttons_ = 0;
    TSensPanelBase *panel_ = nullptr;
    std::array<bool, 4> rowVisible_{};
};
