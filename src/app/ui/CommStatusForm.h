// The communication status window: a diagnostic view of the communication kernel (driver and
// thread states, frame slots, latency, the transceiver's identity and registers, and a live
// log). The kernel fills it on every timer step while it is to be shown (ComDrvStatusVisible);
// OK hides it. Created hidden with the main window, it lives as long as the kernel's binding.
#pragma once

#include <QDialog>
#include <QHash>

#include <memory>

class TRF868ComKernel;
namespace Ui {
class TComDrvStatusForm;
}

class TComDrvStatusForm : public QDialog {
    Q_OBJECT
public:
    TComDrvStatusForm(TRF868ComKernel &kernel, QWidget *parent = nullptr);
    ~TComDrvStatusForm() override;

    // The kernel's status monitor step.
    void StatusMonitor();
    void ApplyTexts();
    // The text of a value row ("" when the row is not there).
    QString Value(const QString &key) const;

private:
    void SetRow(const QString &key, const QString &value);

    std::unique_ptr<Ui::TComDrvStatusForm> ui_;
    TRF868ComKernel &k_;
    QHash<QString, int> rows_;
};
