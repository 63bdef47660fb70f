// The transmit channels page of the data transceiver's setup window: per channel (the DATA object
// and each DATA-Tx object) its name, whether it sends on its own and the source it sends, with
// the source's name offered as the channel's. The source dialog is the model's (opened from the
// click, never from a timer).
#pragma once

#include "devices/datatrx/ui/TRDataSetupPage.h"

#include <memory>

namespace Ui {
class TTRDataTxSetupPage;
}
class QGroupBox;
class QPushButton;

class TTRDataTxSetupPage : public QWidget {
    Q_OBJECT
public:
    TTRDataTxSetupPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent = nullptr);
    ~TTRDataTxSetupPage() override;

    // The groups of the channels that exist, loaded.
    void Show();

private:
    // The controls of one channel's group.
    struct TChannel {
        QGroupBox *group;
        QLabel *nameLabel, *configLabel, *configText;
        QLineEdit *name;
        QPushButton *onOff, *source, *copyName;
    };
    TChannel Channel(int ch) const;
    void SetTexts();
    void Connect();
    void ShowChannel(const TChannel &c, int ch);

    std::unique_ptr<Ui::TTRDataTxSetupPage> ui_;
    TTrDataSetupModel &m_;
    TTRDataPageHost &host_;
    const pugi::xml_document *doc_;
};
