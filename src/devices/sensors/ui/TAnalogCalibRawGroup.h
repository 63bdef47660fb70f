// The developers' group of the analog calibration window with the live raw words: each quantity's
// word, its voltage at the converter, and what the device's and the new coefficients make of it;
// the box that tells where the device measures the current. A view over TAnalogCalibMachine's
// calibration and the channel's measuring memory.
#pragma once

#include <QGroupBox>
#include <memory>

namespace Ui {
class TTAnalogCalibRawGroup;
}
class TAnalogCalibMachine;
class TZRF8Object;

class TTAnalogCalibRawGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TTAnalogCalibRawGroup(QWidget *parent = nullptr);
    ~TTAnalogCalibRawGroup() override;

    // calObject: the channel's object, or none.
    void Bind(TAnalogCalibMachine &machine, TZRF8Object *calObject);
    // The words and values as the last tick read them.
    void Fill();

signals:
    // The current's place changed the live values.
    void edited();

private:
    std::unique_ptr<Ui::TTAnalogCalibRawGroup> ui_;
    TAnalogCalibMachine *machine_ = nullptr;
    TZRF8Object *calObject_ = nullptr;
};
