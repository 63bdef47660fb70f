// The DALI window's Debug page (`tsDbgRCache`, developer functions only): memory 6 of the
// controller read and written through the machine's controller model, the driver's reply cache
// as the machine's copy holds it (refreshed with the window's timer once shown), the machine's
// communication log beside the pages, and the driver command editor with its reference lists.
#pragma once

#include "devices/dali/DaliDebugCmd.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TDaliDebugTab;
}
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TDALISEARCH;

class TDaliDebugTab : public QWidget {
    Q_OBJECT
public:
    TDaliDebugTab(TDALISEARCH &search, QWidget *parent = nullptr);
    ~TDaliDebugTab() override;

    // The log and the PerVarChanged line: the window places it beside its pages; hidden until
    // the log is asked for.
    QWidget *LogPanel() const { return logPanel_; }
    // Each tick of the window's timer: the reply-cache grid when shown, the log's new lines and
    // the PerVarChanged line when the log is shown.
    void TimerUpdate();
    // The machine's state line (`GetDbgStateStr`), the caption of the page's state group.
    void StateLine(const QString &line);
    // The machine was given work (the forward batch): the window refreshes its controls.
    std::function<void()> Changed;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setTexts();
    void setUpCommand();
    void buildLogPanel();
    void connectTools();
    void showLog();
    void comboChosen(int list, int row);
    void fillCombos();

    std::unique_ptr<Ui::TDaliDebugTab> ui_;
    TDALISEARCH &search_;
    TDaliDbgCmdEditor editor_;
    QTableWidget *grid_ = nullptr;
    QPushButton *rcacheBtn_ = nullptr, *logBtn_ = nullptr, *cmdBtn_ = nullptr;
    QWidget *topPanel_ = nullptr;
    QLineEdit *hexEdit_ = nullptr, *dataEdit_ = nullptr;
    QComboBox *presets_ = nullptr;
    QComboBox *combos_[TDaliDbgCmdEditor::Count] = {};
    QWidget *logPanel_ = nullptr;
    QPlainTextEdit *logMemo_ = nullptr;
    QLabel *perVarLabel_ = nullptr;
    QGroupBox *stateGroup_ = nullptr;
    qsizetype logShown_ = 0; // lines of the machine's log already in the memo
};
