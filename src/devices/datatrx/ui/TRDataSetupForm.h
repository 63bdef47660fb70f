// The data transceiver's setup window: the serial line and check sum of its DATA object, the names
// of its transmit channels, its variables and transmit and receive messages (and, in the advanced
// view, every record raw), the device's name, manual options and retransmission, and while online
// a test page that reads and writes variables, sends messages and frames, resets counters and
// switches the relays. Its state and rules are TTrDataSetupModel's; the window is a TDeviceDialog
// over it, each page a form and a page class of its own over the model (TRDataTestPage,
// TRDataConfigPage, TRDataTxSetupPage, TRDataVarPage, TRDataMsgPage, TRDataRawPage); the window
// joins them: which pages show, the editors the record pages ask for, the memory gauge, the
// developers' grid and tester. OK that finds the records too large for the configuration memory
// writes nothing, says how much of the memory they would take and stays open.
#pragma once

#include <functional>

#include "devconfig/ui/DeviceDialog.h"
#include "devices/datatrx/TRDataRecordTables.h"
#include "devices/datatrx/TRDataSetupModel.h"
#include "devices/datatrx/ui/TRDataSetupPage.h"
#include "devices/datatrx/ui/TRDataTestForm.h"

#include <QPointer>
#include <memory>

namespace Ui {
class TTRDataSetupForm;
}
class QPushButton;
class TTRDataConfigPage;
class TTRDataMsgPage;
class TTRDataRawPage;
class TTRDataTestPage;
class TTRDataTxSetupPage;
class TTRDataVarPage;

class TTRDataSetupForm : public TDeviceDialog, private TTRDataPageHost {
    Q_OBJECT
public:
    TTRDataSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TTRDataSetupForm() override;

    TTrDataSetupModel &Model() { return *model_; }
    TTrDataRecordTable &Table(TTrDataRecordTable::TKind kind) { return records_[kind]->Table(); }
    bool Advanced() const { return advanced_; }
    void SetAdvanced(bool on);
    // The typed check-sum value (DataCfgTimer) and raw record edit (CfgRecTimer) taken over at once.
    void TakePending() override;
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
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    bool PageLoading() const override { return StateInit(); }
    void PageEdited() override { Changed(); }
    template <typename P, typename... A>
    P *Host(QWidget *sheet, A... args);
    void HostPages();
    void SetTexts();
    void ConnectControls();
    void ConnectPages();
    void ShowPages();
    void UpdateRecordTitles();
    void UpdateDebug();
    bool OnTestPage() const;
    void CopyDebugText(const QString &text);
    // An editor of this window names the device it edits and shows its whole title.
    void TitleEditor(QDialog &form) const;
    // Opens the message editor on the record; OK marks the records changed.
    void EditMsg(TTRDataMsgPage &page, TZRF8CfgRecord *rec);
    // Opens the variable editor on the record; OK marks the records changed.
    void EditVar(TZRF8CfgRecord *rec);
    // Opens the preset window; OK takes back the configuration bytes and the records it changed.
    void OpenPresets();

    std::unique_ptr<Ui::TTRDataSetupForm> ui_;
    std::unique_ptr<TTrDataSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    TTRDataTestPage *testPage_ = nullptr;
    TTRDataConfigPage *configPage_ = nullptr;
    TTRDataTxSetupPage *txSetupPage_ = nullptr;
    TTRDataVarPage *varPage_ = nullptr;
    TTRDataMsgPage *txMsgPage_ = nullptr;
    TTRDataMsgPage *rxMsgPage_ = nullptr;
    TTRDataRawPage *rawPage_ = nullptr;
    TTRDataRecordPage *records_[4] = {}; // by TTrDataRecordTable::TKind
    QPushButton *wizardButton_ = nullptr;
    QPushButton *testerButton_ = nullptr;
    QPointer<TFormDataTest> tester_;
    bool advanced_ = false;
};
