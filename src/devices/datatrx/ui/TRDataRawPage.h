// The raw page of the data transceiver's setup window (advanced view): every record of the chain
// in its order, a record of any type added, cleared, removed or disabled, and the selected
// record's header and data typed in hexadecimal or as text, taken after a pause (CfgRecTimer) or
// on leaving the edit.
#pragma once

#include "devices/datatrx/ui/TRDataSetupPage.h"

#include <memory>

namespace Ui {
class TTRDataRawPage;
}
class QTimer;

class TTRDataRawPage : public TTRDataRecordPage {
    Q_OBJECT
public:
    TTRDataRawPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent = nullptr);
    ~TTRDataRawPage() override;

    // Closing the window forgets a typed value still waiting for its pause.
    void DropPending();
    // What was typed into the selected record, taken at once.
    void TakePending();
    // The table rebuilt and the selected record shown.
    void Show();

private:
    void SetTexts();
    void Connect();

    std::unique_ptr<Ui::TTRDataRawPage> ui_;
    QTimer *timer_ = nullptr;
    QLineEdit *edit_ = nullptr; // the edit the timer waits for
};
