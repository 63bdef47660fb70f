// The variables page of the data transceiver's setup window: the list of the variable records
// with their count, add, remove and the editor opened on a record (by the window, EditRequested).
#pragma once

#include "devices/datatrx/ui/TRDataSetupPage.h"

#include <memory>

namespace Ui {
class TTRDataVarPage;
}

class TTRDataVarPage : public TTRDataRecordPage {
    Q_OBJECT
public:
    TTRDataVarPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent = nullptr);
    ~TTRDataVarPage() override;

    // The table rebuilt and the buttons as the records allow.
    void Show();

private:
    void SetTexts();
    void Connect();

    std::unique_ptr<Ui::TTRDataVarPage> ui_;
};
