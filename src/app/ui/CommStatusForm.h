// The communication status window: a diagnostic view of the communication kernel (driver and
// thread states, frame slots, latency, the transceiver's identity and registers, and a live
// log). It follows the kernel's status monitor signal (every timer step, and reported changes)
// and shows itself while the kernel wants it shown (ComDrvStatusVisible); OK hides it. The main
// window makes it, hidden, when the kernel first wants it shown or it is first asked for.
#pragma once

#include <QDialog>
#include <QHash>

#include <memory>

class TComKernelSignals;
class TRF868ComKernel;
namespace Ui {
class TComDrvStatusForm;
}

class TComDrvStatusForm : public QDialog {
    Q_OBJECT
public:
    TComDrvStatusForm(TComKernelSignals &kernel, QWidget *parent = nullptr);
    ~TComDrvStatusForm() override;

    // The kernel's status monitor step (connected to its signal; also called directly).
    void StatusMonitor();
    void ApplyTexts();
    // The text of a value row ("" when the row is not there).
    QString Value(const QString &key) const;

private:
    void TakeReverseBoxes();
    void ShowThreadAndDrivers();
    void ShowKernelRows();
    void ShowFrameRows();
    void ShowRegisters();
    void TrimLog();
    void SetRow(const QString &key, const QString &value);

    std::unique_ptr<Ui::TComDrvStatusForm> ui_;
    TRF868ComKernel &k_;
    QHash<QString, int> rows_;
};
