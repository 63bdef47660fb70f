// The diagnostic-log window: a developer tool that configures a device's sampler, sends it
// commands, reads its log and shows the samples as a table and a chart. A thin view over the
// registry's current log (model/DiagnosticLog.h) and the panel rules (devconfig/DiagLogPanel.h):
// the configuration controls write the command buffer, and the commands go to the device
// through the command engine's transfer of memory 9. Made once, shown without waiting; closing
// hides it.
#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QTimer;
class TLineChartView;
class TZRF8Element;
class TZrf8DiagLogData;
namespace Ui {
class TDiagLogForm;
}

class TDiagLogForm : public QWidget {
    Q_OBJECT
public:
    explicit TDiagLogForm(QWidget *parent = nullptr);
    ~TDiagLogForm() override;

    // Makes the device's log current (a new one when it has none) and shows the window; 0, or
    // -1 without a registry or a device.
    int ShowFor(TZRF8Element *element);
    // Configuration panel, table, chart and filter from the current log.
    void Redraw();
    // The 1000 ms step: a change of the registry (a transfer went on) redraws.
    void RefreshTimerTimer();

    TLineChartView *Chart() const { return chart_; }
    QTimer *RefreshTimer = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TZrf8DiagLogData *Log() const;
    void FillListsOnce();
    void GrConfigUpdate();
    void GrGridUpdate();
    void GrGraphUpdate();
    void GrConfigChange(QObject *control, int value);
    void Send(uint32_t command);
    void ReadData(bool headerOnly);

    std::unique_ptr<Ui::TDiagLogForm> ui_;
    TLineChartView *chart_ = nullptr;
    QComboBox *channelCombos_[8] = {};
    bool redrawing_ = false;
    bool listsFilled_ = false;
};

// Opens the window for the device, making it once below owner; 0, or -1 when it cannot.
int ShowDiagLogForm(TZRF8Element *element, QWidget *owner);
