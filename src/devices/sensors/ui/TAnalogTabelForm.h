// The analog input's conversion table editor: the points of table 1 or 2 of one channel in a
// grid, the selected point's input (in the channel's units) and output, and the line chart of
// the table. It edits the setup window's shadow of the configuration memory; OK writes the table
// there (TAnalogTableModel holds the rules).
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/sensors/AnalogTableModel.h"

#include <functional>
#include <memory>

namespace Ui {
class TTAnalogTabelForm;
}
class QLineEdit;
class QTimer;
class TAnalogSetupModel;
class TLineChartView;

class TTAnalogTabelForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTAnalogTabelForm(TAnalogSetupModel &setup, int32_t chIndex, QWidget *parent = nullptr);
    ~TTAnalogTabelForm() override;

    TAnalogTableModel &Model() { return table_; }
    TLineChartView *Chart() const { return chart_; }
    QTimer *ValueEditTimer() const { return editTimer_; }
    // The question of the start timer when both channels use this table with different inputs;
    // tests answer it. False closes the window.
    std::function<bool(const QString &)> AskCollision;
    void StartTimerTimer();

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;

private:
    void SetTexts();
    void LoadTable();
    void ConnectControls();
    void StoreEdit();
    QString InputText(int32_t i) const;

    std::unique_ptr<Ui::TTAnalogTabelForm> ui_;
    TAnalogSetupModel &setup_;
    int32_t chIndex_ = 0;
    TAnalogTableModel table_;
    TLineChartView *chart_ = nullptr;
    QTimer *editTimer_ = nullptr;
    QLineEdit *typed_ = nullptr;
    bool filling_ = false;
    bool collision_ = false;
};
