// A message page of the data transceiver's setup window, for the transmit or the receive
// messages: the list of the message records with add, clone, delete and the editor opened on a
// record (by the window, EditRequested). Both pages share one form; the page names its controls
// after its kind ("TxMsg…", "RxMsg…").
#pragma once

#include "devices/datatrx/ui/TRDataSetupPage.h"

#include <memory>

namespace Ui {
class TTRDataMsgPage;
}

class TTRDataMsgPage : public TTRDataRecordPage {
    Q_OBJECT
public:
    // kind: TxMessages or RxMessages.
    TTRDataMsgPage(TTrDataRecordTable::TKind kind, TTrDataSetupModel &model, TTRDataPageHost &host,
                   QWidget *parent = nullptr);
    ~TTRDataMsgPage() override;

    // The record type the page lists.
    int32_t RecType() const { return type_; }
    // The table rebuilt and the buttons as the records allow.
    void Show();

private:
    void SetTexts();
    void Connect();
    // Adds a message of the page's type, selects it and asks for its editor.
    void Add();

    std::unique_ptr<Ui::TTRDataMsgPage> ui_;
    int32_t type_;
};
