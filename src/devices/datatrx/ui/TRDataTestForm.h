// The firmware developers' tester of the data transceiver's variables and macros: four variable
// slots, the value and macro lists with their fields and Start buttons, the result grid and the
// summary memo, over TTrDataTester stepped by a 100 ms timer from the first Start until the
// window closes. The setup window shows it without blocking itself and closes it again with the
// same button. Its captions are the developers' own, not translated.
#pragma once

#include "devices/datatrx/TRDataTester.h"

#include <QDialog>
#include <array>
#include <memory>

namespace Ui {
class TFormDataTest;
}

class QComboBox;
class QLabel;
class QTimer;

class TFormDataTest : public QDialog {
    Q_OBJECT
public:
    explicit TFormDataTest(TZRF8Object *dataObject, QWidget *parent = nullptr);
    ~TFormDataTest() override;

    TTrDataTester &Tester() { return tester_; }
    QTimer *Timer() const { return timer_; }
    // One step of the machine, as the timer runs it, and the controls shown anew.
    void AutomatProcess();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillControls();
    void Connect();
    void TakeControls();
    void ShowState();
    void StartTimer();

    std::unique_ptr<Ui::TFormDataTest> ui_;
    TTrDataTester tester_;
    std::array<QComboBox *, TTrDataTester::SlotCount> slotCombo_{};
    std::array<QLabel *, TTrDataTester::SlotCount> slotValue_{};
    QTimer *timer_ = nullptr;
};
