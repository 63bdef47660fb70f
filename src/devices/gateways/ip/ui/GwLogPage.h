// The gateway window's communication log page for developers (tsLogMemo): the log of the Modbus
// transfers, emptied by a double click, and the service register access under it (an address
// read as a word or a long, a value written, the radio part restarted; Enter in the address
// reads, in the value writes, and "5s" repeats the read while it is ticked). Its form is
// GwLogPage.ui; the requests go to the window model, which answers in its log lines and its
// debug read texts.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TGwLogPage;
}

class QPlainTextEdit;
class QTimer;
class TPCBSetupModel;

class TGwLogPage : public QWidget {
    Q_OBJECT
public:
    TGwLogPage(TPCBSetupModel &model, QWidget *parent = nullptr);
    ~TGwLogPage() override;

    QPlainTextEdit *Memo() const;
    // Follows the model: the buttons while a transfer runs or the status is unknown, the restart
    // button where the map has its register, the last read value.
    void Refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Connect();
    void DebugClick(int op);

    TPCBSetupModel &model_;
    std::unique_ptr<Ui::TGwLogPage> ui_;
    QTimer *repeat_ = nullptr;
};
