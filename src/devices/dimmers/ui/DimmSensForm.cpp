/*
 * Fits the shared TLevelSensForm window to a TDimmSensModel. The constructor sets the captions,
 * hides what a dimmer does not use and connects the controls, whose handlers change the model
 * through OnUser. UpdateParams goes the other way and maps the model's view onto the controls.
 */
#include "devices/dimmers/ui/DimmSensForm.h"

#include "model/LinkRecord.h"
#include "ui_LevelSensForm.h"

#include <QSignalBlocker>

// The base class takes over the model and provides ui_, so both can be used in the body. Init
// comes last, when the ramp lists are filled and the signals connected.
TDimmSensForm::TDimmSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TLevelSensForm(Prvek, TxRec, SensObj, std::make_unique<TDimmSensModel>(Prvek, TxRec),
                     QStringLiteral("TDimmSensForm"), parent)
{
    ui_->TimeGroup->setTitle(Text("Control/TimeSettings/Title"));
    ui_->VAL2CheckBox->setText(Text("Control/TimeSettings/LowLevelUse"));
    ui_->SlewRateGroup->setTitle(Text("Control/TimeSettings/SlewRate"));
    ui_->DefaultRampRadioButton->setText(Text("Control/TimeSettings/Preset"));
    ui_->UserRampRadioButton->setText(Text("Control/TimeSettings/Set"));
    ui_->RiseLabel->setText(Text("Control/TimeSettings/Rise"));
    ui_->DecayLabel->setText(Text("Control/TimeSettings/Decay"));
    ui_->LevelGroupBox->setTitle(Text("Control/LevelTitle"));
    ui_->Level1LabelLabel->setText(Text("Control/Level"));
    ui_->Level2LabelLabel->setText(Text("Control/LowLevel"));
    // The reduced level's time is the channel's own: shown, never typed here.
    ui_->Level2notimeCheckBox->hide();
    ui_->Timer2SpinButton->hide();
    // Both lists get the same texts in the same order. The row itself is the value given to
    // SetRise and SetDecay and set back by UpdateParams, so reordering the texts would change what
    // a row means.
    for (QComboBox *c : {ui_->RiseComboBox, ui_->DecayComboBox})
        for (const QString &t : DimmSensOld::RampTexts())
            c->addItem(t);

    TDimmSensModel *m = &Model();
    // The inner lambdas here and below capture the signal's value by reference, so OnUser must run
    // them before it returns and may not keep them.
    connect(ui_->Level1TrackBar, &QSlider::valueChanged, this, [this, m](int v) { OnUser([&] { m->SetLevel(v); }); });
    connect(ui_->Level2TrackBar, &QSlider::valueChanged, this, [this, m](int v) { OnUser([&] { m->SetVal2(v); }); });
    connect(ui_->VAL2CheckBox, &QCheckBox::clicked, this,
            [this, m](bool on) { OnUser([&] { m->SetVal2Checked(on); }); });
    connect(ui_->DefaultRampRadioButton, &QRadioButton::clicked, this,
            [this, m] { OnUser([&] { m->SetUserRamp(false); }); });
    connect(ui_->UserRampRadioButton, &QRadioButton::clicked, this,
            [this, m] { OnUser([&] { m->SetUserRamp(true); }); });
    connect(ui_->RiseComboBox, &QComboBox::activated, this, [this, m](int i) { OnUser([&] { m->SetRise(i); }); });
    connect(ui_->DecayComboBox, &QComboBox::activated, this, [this, m](int i) { OnUser([&] { m->SetDecay(i); }); });
    Init();
}

void TDimmSensForm::UpdateParams()
{
    const TDimmSensModel::TView &v = Model().View();
    {
        // setValue emits valueChanged, whose handlers write to the model, so both bars are
        // silenced until the closing brace to keep a redraw from counting as input. The other
        // controls need no such guard: their handlers hang on clicked and activated, which changes
        // made by code do not emit.
        const QSignalBlocker b1(ui_->Level1TrackBar);
        ui_->Level1TrackBar->setValue(v.Level);
        const QSignalBlocker b2(ui_->Level2TrackBar);
        ui_->Level2TrackBar->setValue(v.Val2Position);
    }
    for (QWidget *w : {static_cast<QWidget *>(ui_->Level1TrackBar), static_cast<QWidget *>(ui_->Level1LabelLabel),
                       static_cast<QWidget *>(ui_->Level1Label), static_cast<QWidget *>(ui_->Level1MinLabel),
                       static_cast<QWidget *>(ui_->Level1MaxLabel)})
        w->setEnabled(v.LevelEnabled);
    ui_->Level1Label->setText(v.LevelText);
    ui_->VAL2CheckBox->setEnabled(v.Val2BoxEnabled);
    ui_->VAL2CheckBox->setChecked(v.Val2BoxChecked);
    // The reduced level's controls are disabled rather than hidden while it is not used, so the
    // layout does not shift.
    for (QWidget *w : {static_cast<QWidget *>(ui_->Level2TrackBar), static_cast<QWidget *>(ui_->Level2LabelLabel),
                       static_cast<QWidget *>(ui_->Level2Label), static_cast<QWidget *>(ui_->Level2MinLabel),
                       static_cast<QWidget *>(ui_->Level2MaxLabel), static_cast<QWidget *>(ui_->Time2Label)})
        w->setEnabled(v.Val2Used);
    ui_->Level2Label->setText(v.Val2Text);
    ui_->DefaultRampRadioButton->setEnabled(v.DefaultRampEnabled);
    ui_->UserRampRadioButton->setEnabled(v.UserRampEnabled);
    // Of these two calls the one that checks a button makes the change, as Qt does not uncheck the
    // chosen button of an auto-exclusive pair.
    ui_->UserRampRadioButton->setChecked(v.UserRampChosen);
    ui_->DefaultRampRadioButton->setChecked(!v.UserRampChosen);
    for (QWidget *w : {static_cast<QWidget *>(ui_->RiseComboBox), static_cast<QWidget *>(ui_->DecayComboBox),
                       static_cast<QWidget *>(ui_->RiseLabel), static_cast<QWidget *>(ui_->DecayLabel)})
        w->setEnabled(v.RampCombosEnabled);
    ui_->RiseComboBox->setCurrentIndex(v.Rise);
    ui_->DecayComboBox->setCurrentIndex(v.Decay);
}

// The element stored in the record is preferred, and Prvek serves when it has none. Returns 1 for
// an accepted window and 2 for one closed otherwise.
int32_t TDimmSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TDimmSensForm form(TxRec.Prvek ? TxRec.Prvek : &Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
