// The firmware developers' tester of the data transceiver's variables and macros: four variable
// slots, the value and macro lists with their fields and Start buttons, the result grid and the
// summary memo, over TTrDataTester stepped by a 100 ms timer from the first Start until the
// window closes. The setup window shows it without blocking itself and closes it again with the
// same button. Its captions are the developers' own, not translated.
#pragma once

#include "devices/datatrx/TRDataTester.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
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
    void Build();
    void TakeControls();
    void ShowState();
    void StartTimer();

    TTrDataTester tester_;
    std::array<QComboBox *, TTrDataTester::SlotCount> slotCombo_{};
    std::array<QLabel *, TTrDataTester::SlotCount> slotValue_{};
    QListWidget *valueList_ = nullptr, *macroList_ = nullptr;
    QLineEdit *valueEdit_ = nullptr, *macroEdit_ = nullptr;
    QCheckBox *mixedBox_ = nullptr, *allValuesBox_ = nullptr, *allMacrosBox_ = nullptr;
    QComboBox *presetCombo_ = nullptr;
    QTableWidget *grid_ = nullptr;
    QPlainTextEdit *memo_ = nullptr;
    QLabel *cmdLabel_ = nullptr, *replyLabel_ = nullptr, *stateLabel_ = nullptr;
    QTimer *timer_ = nullptr;
};
