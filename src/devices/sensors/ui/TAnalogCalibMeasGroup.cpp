/*
 * Copies the user's choices into fields of a shared TAnalogCalibMachine and paints those fields
 * back onto the same controls. The settings live in the machine, not here: a handler writes its
 * field as soon as a control is used, and Show reads them all again, so a value set elsewhere
 * appears at the next call. Bind must run once before Show, which dereferences the machine pointer
 * it stores; a second Bind would double the list entries and the connections.
 */
#include "devices/sensors/ui/TAnalogCalibMeasGroup.h"

#include "devices/sensors/AnalogCalibMachine.h"
#include "model/Object.h"
#include "ui_TAnalogCalibMeasGroup.h"

#include <QSignalBlocker>
#include <utility>

TTAnalogCalibMeasGroup::TTAnalogCalibMeasGroup(QWidget *parent)
    : QGroupBox(parent), ui_(std::make_unique<Ui::TTAnalogCalibMeasGroup>())
{
    ui_->setupUi(this);
}

TTAnalogCalibMeasGroup::~TTAnalogCalibMeasGroup() = default;

void TTAnalogCalibMeasGroup::Bind(TAnalogCalibMachine &machine, std::function<void()> resetSession)
{
    machine_ = &machine;
    resetSession_ = std::move(resetSession);
    QComboBox *type = ui_->MEASTypeCombo;
    for (const auto &[text, value] :
         {std::pair<const char *, int>{"Vypnuto", 0}, {"U", 0x21}, {"I", 0x82}, {"R", 0x43}, {"T", 0x44}})
        type->addItem(QString::fromUtf8(text), value);
    // Both delay lists store tenths of a second: 25 reads "2,5 s" and 1 min is 600. The longest
    // timed entry, 60 min, is 36000 and so stays below the 0xFFFF of Maximum.
    for (int v = 1; v <= 100; ++v)
        ui_->MEASTrigDelayCombo->addItem(QStringLiteral("%1,%2 s").arg(v / 10).arg(v % 10), v);
    for (int v = 1; v <= 59; ++v)
        ui_->MEASLockDelayCombo->addItem(QStringLiteral("%1 s").arg(v), v * 10);
    for (int v = 1; v <= 60; ++v)
        ui_->MEASLockDelayCombo->addItem(QStringLiteral("%1 min").arg(v), v * 600);
    ui_->MEASLockDelayCombo->addItem(QStringLiteral("Maximum"), 0xFFFF);
    machine.MeasType = 0x21;
    machine.TrigDelay = 2;
    // Counted from the end, where Maximum is last and 60 min comes before it, so this picks 52
    // min, or 31200. Entries added at the end would shift the default.
    machine.LockDelay = ui_->MEASLockDelayCombo->itemData(ui_->MEASLockDelayCombo->count() - 10).toInt();
    ShowControls();

    TAnalogCalibMachine &m = machine;
    // The upper bits of the type carry the switches, so a new choice overwrites all three: I,
    // 0x82, sets load and clears up and down.
    connect(type, &QComboBox::activated, this, [this, &m, type] {
        const int v = type->currentData().toInt();
        m.MeasType = v;
        m.SwLoad = (v & 0x80) != 0;
        m.SwUp = (v & 0x40) != 0;
        m.SwDown = (v & 0x20) != 0;
        ShowControls();
    });
    connect(ui_->MEASTrigDelayCombo, &QComboBox::activated, this,
            [this, &m] { m.TrigDelay = ui_->MEASTrigDelayCombo->currentData().toInt(); });
    connect(ui_->MEASLockDelayCombo, &QComboBox::activated, this,
            [this, &m] { m.LockDelay = ui_->MEASLockDelayCombo->currentData().toInt(); });
    const std::pair<QCheckBox *, bool TAnalogCalibMachine::*> boxes[] = {
        {ui_->MEASStartBox, &TAnalogCalibMachine::MeasStart},
        {ui_->MEASLockBox, &TAnalogCalibMachine::MeasLock},
        {ui_->MEASSwLoadBox, &TAnalogCalibMachine::SwLoad},
        {ui_->MEASSwUpBox, &TAnalogCalibMachine::SwUp},
        {ui_->MEASSwDownBox, &TAnalogCalibMachine::SwDown}};
    // setChecked does not raise clicked, so ShowControls can paint the boxes without writing back
    // into the machine.
    for (const auto &[box, flag] : boxes)
        connect(box, &QCheckBox::clicked, this, [&m, flag = flag](bool on) { m.*flag = on; });
    connect(ui_->MEASWriteButton, &QPushButton::clicked, this, [this, &m] {
        // The reset comes before the write, and resetSession must hold a callable, as an empty
        // std::function throws here.
        resetSession_();
        m.MeasWriteClick();
    });
    connect(ui_->RAWRepeatReadBox, &QCheckBox::clicked, this, [&m](bool on) { m.RepeatRead = on; });
}

// The controls follow the machine, which a reference kind also sets up.
void TTAnalogCalibMeasGroup::ShowControls()
{
    const TAnalogCalibMachine &m = *machine_;
    const auto select = [](QComboBox *c, int value) {
        const QSignalBlocker block(c);
        // A value that is not in the list gives index -1, which leaves the combo box blank.
        c->setCurrentIndex(c->findData(value));
    };
    select(ui_->MEASTypeCombo, m.MeasType);
    select(ui_->MEASTrigDelayCombo, m.TrigDelay);
    select(ui_->MEASLockDelayCombo, m.LockDelay);
    ui_->MEASStartBox->setChecked(m.MeasStart);
    ui_->MEASLockBox->setChecked(m.MeasLock);
    ui_->MEASSwLoadBox->setChecked(m.SwLoad);
    ui_->MEASSwUpBox->setChecked(m.SwUp);
    ui_->MEASSwDownBox->setChecked(m.SwDown);
    ui_->RAWRepeatReadBox->setChecked(m.RepeatRead);
}

void TTAnalogCalibMeasGroup::Show(const TZRF8Object *calObject)
{
    ShowControls();
    ui_->RAWMeasSetupLabel->setText(calObject ? TAnalogCalibMachine::MeasStatusText(calObject->MemSlaveData)
                                              : QString());
}
