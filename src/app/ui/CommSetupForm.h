// The communication setup window: a local transceiver on a serial port (with the list of ports
// present and a probe that asks each of them for its transceiver) or a remote one by address and
// TCP port, the history of setup texts and the configuration identifier. The communication
// kernel's Setup shows it through the dialog service and turns its fields into a setup text.
//
// The window opens compact (the local part only) unless the current setup is a remote one;
// "Advance" shows the rest. The rules it follows are window-free (app/CommSetupModel.h).
#pragma once

#include "app/CommSetupModel.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QTimer;
class TComKernelSignals;
class TRF868ComKernel;
namespace Ui {
class TComDrvSerialSetupForm;
}

class TComDrvSerialSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TComDrvSerialSetupForm(QWidget *parent = nullptr);
    ~TComDrvSerialSetupForm() override;

    // Fills the window from the kernel's choice (history, identifier) and loads the first
    // history entry into the fields.
    void LoadChoice(const TComSetupChoice &choice);
    // The fields, the history and the identifier as the kernel takes them.
    void StoreChoice(TComSetupChoice &choice) const;
    TComSetupFields Fields() const;

    // The port-list refresh of the one-second timer (also on demand).
    void PortListRefresh();
    // Where the list of ports is looked for ("/dev" except in tests).
    QString DevRoot = QStringLiteral("/dev");

    bool Advanced() const { return advanced_; }
    bool Probing() const { return probe_ != nullptr; }

public slots:
    void LoadHistoryEntry();
    void Advance();
    void UpdatePanels();
    void StartProbe();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyTexts();
    void ProbeStep();
    void ProbeFinish();
    void SetFields(const TComSetupFields &f);

    std::unique_ptr<Ui::TComDrvSerialSetupForm> ui_;
    QTimer *rescanTimer_ = nullptr;
    bool advanced_ = false;

    // The port probe: a kernel of its own, one port after the other, from the last entry.
    QTimer *probeTimer_ = nullptr;
    std::unique_ptr<TRF868ComKernel> probe_;
    std::unique_ptr<TComKernelSignals> probeSignals_; // goes before the kernel
    int probeIndex_ = -1;
    bool probeOpening_ = false;
    bool probeClosing_ = false;
    uint32_t probeDeadline_ = 0;
    int probeValid_ = -1;
    QString SearchKomInfoStr;
    bool SearchKomValid = false;
};
