// The panel of the analog calibration window that takes a new test point: the reference kinds,
// the reference as typed (and the voltmeter's reading where the kind has one), the value the
// device measures now, and the buttons that finish or drop the measurement. A view over
// TAnalogCalibMachine's panel state.
#pragma once

#include <QFrame>
#include <functional>
#include <memory>

namespace Ui {
class TTAnalogCalibRefPanel;
}
class TAnalogCalibMachine;

class TTAnalogCalibRefPanel : public QFrame {
    Q_OBJECT
public:
    explicit TTAnalogCalibRefPanel(QWidget *parent = nullptr);
    ~TTAnalogCalibRefPanel() override;

    // resetSession runs before each click that talks to the device.
    void Bind(TAnalogCalibMachine &machine, std::function<void()> resetSession);
    // Maps the machine's panel; the first time it takes values the reference edit gets the focus.
    void Show();

signals:
    // A click or an edit changed the machine.
    void edited();

private:
    void SetTexts();
    void Connect();

    std::unique_ptr<Ui::TTAnalogCalibRefPanel> ui_;
    TAnalogCalibMachine *machine_ = nullptr;
    std::function<void()> resetSession_;
    bool focusedRef_ = false;
};
