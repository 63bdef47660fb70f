// The developers' group of the analog calibration window with the measurement the device runs:
// type, trigger and lock delays, control and switch bits, the repeated read of the raw words, and
// "Write", which sends them as the measuring memory's control block. The controls set
// TAnalogCalibMachine's fields at once and follow them (a reference kind sets them up too).
#pragma once

#include <QGroupBox>
#include <functional>
#include <memory>

namespace Ui {
class TTAnalogCalibMeasGroup;
}
class TAnalogCalibMachine;
class TZRF8Object;

class TTAnalogCalibMeasGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TTAnalogCalibMeasGroup(QWidget *parent = nullptr);
    ~TTAnalogCalibMeasGroup() override;

    // Fills the lists and sets the machine's first measurement; resetSession runs before Write.
    void Bind(TAnalogCalibMachine &machine, std::function<void()> resetSession);
    // The controls as the machine holds them, and the measuring memory's status (none: empty).
    void Show(const TZRF8Object *calObject);

private:
    void ShowControls();

    std::unique_ptr<Ui::TTAnalogCalibMeasGroup> ui_;
    TAnalogCalibMachine *machine_ = nullptr;
    std::function<void()> resetSession_;
};
