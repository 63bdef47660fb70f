// The log page of the communication tab: the log grid over TCommLogModel and the buttons for
// the filter, logging on and off, and clearing. The owner gives it the log to show and the
// hooks into the link and the project (it sits below both).
#pragma once

#include "commlog/CommLogModel.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TCommLogTab;
}
class QPushButton;
class QTableView;

class TCommLogTab : public QWidget {
    Q_OBJECT
public:
    explicit TCommLogTab(TZRF8Filter &filter, QWidget *parent = nullptr);
    ~TCommLogTab() override;

    // --- hooks the owner sets ---
    std::function<bool()> LinkOpen;          // the transceiver link is open
    std::function<void()> OpenLink;          // the connect command
    std::function<bool()> LogEnabled;        // received messages are logged
    std::function<void(bool)> SetLogEnabled; //
    // The filter dialog over the filter; true on OK (the filter then holds the choice).
    std::function<bool(TZRF8Filter &)> ShowLogFilterForm;

    void SetLog(TZRF8MessageLogger *log) { model_->SetLog(log); }
    TCommLogModel &Model() const { return *model_; }
    QTableView *Grid() const { return LogGrid; }

    // The buttons' commands.
    void LogButtonClick();
    void LogFilterButtonClick();
    void LogClear();
    // Toggles the reference mark of the current row.
    void ToggleCurrentRef();
    // A double click into the text log page empties it.
    static void ClearOnDoubleClick(class QPlainTextEdit *textLog);
    // The button's look follows the logging switch.
    void UpdateControls();
    void LngApplyTexts();

signals:
    // The marks and the filter belong to the project: it changed.
    void projectChanged();
    // The log was cleared: the text log page is emptied with it.
    void textLogCleared();
    // The selected message's raw data.
    void rawData(const QString &raw);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RowsAboutToBeInserted();
    void RowsInserted();

    std::unique_ptr<Ui::TCommLogTab> ui_;
    TZRF8Filter &filter_;
    TCommLogModel *model_ = nullptr;
    QTableView *LogGrid = nullptr;
    QPushButton *LogFilterButton = nullptr;
    QPushButton *LogButton = nullptr;
    QPushButton *ClearLogButton = nullptr;
    bool followLast_ = false;
};
