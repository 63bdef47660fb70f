// The test page of the data transceiver's setup window, online: a variable read and written, the
// variables read one after another (developer functions), a transmit message or a direct frame
// sent on the serial line, the DATA object's statistics with its counters reset and its sending
// stopped, and the relays read and switched. A view over the model's TTrDataCommands; the command
// buttons wait while the device is busy (SetIdle, from the window's state poll).
#pragma once

#include "devices/datatrx/ui/TRDataSetupPage.h"

#include <memory>

namespace Ui {
class TTRDataTestPage;
}

class TTRDataTestPage : public QWidget {
    Q_OBJECT
public:
    TTRDataTestPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent = nullptr);
    ~TTRDataTestPage() override;

    // Whether the device was idle at the last state poll.
    void SetIdle(bool idle) { idle_ = idle; }
    void Show();

signals:
    // A command was given: the window follows the device's state.
    void CommandSent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetTexts();
    void Connect();
    void ConnectVariable();
    void ConnectSending();
    void ShowVariable();
    void ShowReadAll();
    void ShowSending();
    void ShowStatistics();
    void ShowRelays();
    void EnableCommands();
    QString L(const char *path) const;

    std::unique_ptr<Ui::TTRDataTestPage> ui_;
    TTrDataSetupModel &m_;
    TTRDataPageHost &host_;
    const pugi::xml_document *doc_;
    bool idle_ = false;
    bool listsFilled_ = false;
};
