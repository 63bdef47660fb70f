// The data transceiver's setup window: the serial line and check sum of its DATA object, the names
// of its transmit channels, its variables and transmit and receive messages (and, in the advanced
// view, every record raw), the device's name, manual options and retransmission, and while online
// a test page that reads and writes variables, sends messages and frames, resets counters and
// switches the relays. Its state and rules are TTrDataSetupModel's; the window is a TDeviceDialog
// over it. OK that finds the records too large for the configuration memory writes nothing, says
// how much of the memory they would take and stays open.
#pragma once

#include <functional>

#include "devconfig/ui/DeviceDialog.h"
#include "devices/datatrx/TRDataRecordTables.h"
#include "devices/datatrx/TRDataSetupModel.h"
#include "devices/datatrx/ui/TRDataTestForm.h"

#include <QPointer>
#include <memory>

namespace Ui {
class TTRDataSetupForm;
}
class QComboBox;
class QPushButton;
class QLineEdit;
class QTableView;
class QTimer;
namespace pugi {
class xml_document;
}

class QPushButton;

class TTRDataSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTRDataSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TTRDataSetupForm() override;

    TTrDataSetupModel &Model() { return *model_; }
    TTrDataRecordTable &Table(TTrDataRecordTable::TKind kind) { return *tables_[kind]; }
    bool Advanced() const { return advanced_; }
    void SetAdvanced(bool on);
    // The typed check-sum value (DataCfgTimer) and raw record edit (CfgRecTimer) taken over at once.
    void TakePending();
    // One tick of the test page's state timer, as the timer runs it.
    void StateGrafikaTimerTimer();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);
    // Where a double click on the debug label puts its text (tests); empty: an input box to copy from.
    std::function<void(const QString &)> ShowDebugText;
    // The developers' tester while it is open (the "TESTER" button opens and closes it).
    TFormDataTest *Tester() const { return tester_; }
    // How the message, variable and preset editors are shown: exec() unless a test works them.
    std::function<int(QDialog &)> RunDialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    void SetTexts();
    void ConnectControls();
    void ConnectTestPage();
    void ConnectRecordPages();
    void UpdateConfigPage();
    void UpdateTestPage();
    void UpdateRecordPages();
    void UpdateDebug();
    void SelectRecord(TTrDataRecordTable::TKind kind, const TZRF8CfgRecord *rec);
    TZRF8CfgRecord *SelectedRecord(TTrDataRecordTable::TKind kind) const;
    QTableView *View(TTrDataRecordTable::TKind kind) const;
    bool OnTestPage() const;
    // Opens the message editor on the record; OK marks the records changed.
    void TitleEditor(QDialog &form) const;
    void EditMsg(TTrDataRecordTable::TKind kind, TZRF8CfgRecord *rec);
    // Opens the variable editor on the record; OK marks the records changed.
    void EditVar(TZRF8CfgRecord *rec);
    // Opens the preset window; OK takes back the configuration bytes and the records it changed.
    void OpenPresets();

    std::unique_ptr<Ui::TTRDataSetupForm> ui_;
    std::unique_ptr<TTrDataSetupModel> model_;
    TTrDataRecordTable *tables_[4] = {};
    const pugi::xml_document *doc_ = nullptr;
    QPushButton *wizardButton_ = nullptr;
    QTimer *dataCfgTimer_ = nullptr;
    QTimer *cfgRecTimer_ = nullptr;
    QLineEdit *dataCfgEdit_ = nullptr; // the check-sum edit DataCfgTimer waits for
    QLineEdit *cfgRecEdit_ = nullptr;  // the raw record edit CfgRecTimer waits for
    QPushButton *testerButton_ = nullptr;
    QPointer<TFormDataTest> tester_;
    bool advanced_ = false;
    bool idle_ = false;
    bool listsFilled_ = false;
};
