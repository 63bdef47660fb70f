/*
 * Shows a tree setup as check boxes and writes the choice back on OK. The constructor connects the
 * signals and then fills the form, so filling it already runs the same handlers as a click. The
 * place mode travels in the "tag" property of SectionBox: FormShow and the combo write it, and
 * OKButtonClick reads it. Cancel leaves the setup untouched.
 */
#include "trees/ui/TreeLayoutForm.h"
#include "ui_TreeLayoutForm.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "trees/TreeSetup.h"

TTreeViewsetupForm::TTreeViewsetupForm(TZRF8TreeSetup &setup, QWidget *parent)
    : QDialog(parent), ASetup(&setup), ui_(std::make_unique<Ui::TTreeViewsetupForm>())
{
    ui_->setupUi(this);
    connect(ui_->SectionBox, &QCheckBox::toggled, this, &TTreeViewsetupForm::UpdateControls);
    connect(ui_->FloorBox, &QCheckBox::toggled, this, &TTreeViewsetupForm::UpdateControls);
    // An index of -1 (nothing selected) is stored as mode 0.
    connect(ui_->LevelPlaceDynamicCombo, &QComboBox::currentIndexChanged, this,
            [this](int i) { ui_->SectionBox->setProperty("tag", std::max(i, 0)); });
    connect(ui_->OKButton, &QPushButton::clicked, this, &TTreeViewsetupForm::OKButtonClick);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

TTreeViewsetupForm::~TTreeViewsetupForm() = default;

void TTreeViewsetupForm::FormShow()
{
    setWindowTitle(LngText("TreeViewSetup/Title"));
    const QString level = LngText("PlaceSetup/Level");
    ui_->GroupBox1->setTitle(level + QStringLiteral(" 1"));
    ui_->GroupBox2->setTitle(level + QStringLiteral(" 2"));
    ui_->GroupBox3->setTitle(level + QStringLiteral(" 3"));
    ui_->DGBox->setText(LngText("PlaceSetup/DeviceGroup"));
    ui_->SectionBox->setText(LngText("PlaceSetup/Section"));
    ui_->FloorBox->setText(LngText("PlaceSetup/Floor"));
    ui_->RoomBox->setText(LngText("PlaceSetup/Room") + QStringLiteral(" / ") + LngText("PlaceSetup/Cabinet"));
    ui_->FCBox->setText(LngText("PlaceSetup/FC"));
    ui_->ObjTypeBox->setText(LngText("PlaceSetup/ObjType"));
    ui_->DeviceBox->setText(LngText("PlaceSetup/Device"));
    ui_->OKButton->setText(LngText("Buttons/OK"));
    ui_->CancelButton->setText(LngText("Buttons/Cancel"));

    const TZRF8TreeSetup &s = *ASetup;
    ui_->DGBox->setChecked(s.DeviceGroup());
    ui_->SectionBox->setChecked(s.Section());
    ui_->FloorBox->setChecked(s.Floor());
    ui_->RoomBox->setChecked(s.Room());
    ui_->FCBox->setChecked(s.FC());
    ui_->ObjTypeBox->setChecked(s.ObjectType());
    ui_->DeviceBox->setChecked(s.DeviceBranch);
    ui_->DefGroupBox->setChecked(false);
    ui_->DefGroupBox->hide();
    // Set directly as well, because the combo signals only a changed index; if it already stands
    // at the wanted one, its handler does not run.
    ui_->SectionBox->setProperty("tag", int(s.LevelPlaceDynamic & 3));
    ui_->LevelPlaceDynamicCombo->setCurrentIndex(s.LevelPlaceDynamic & 3);
    // A setup that already uses a mode above 0 keeps the combo visible even without the beta or
    // debug functions.
    ui_->LevelPlaceDynamicCombo->setVisible((s.LevelPlaceDynamic & 3) > 0 || IsBetaFcnEnabled() || IsDbgFcnEnabled());
    UpdateControls();
}

void TTreeViewsetupForm::UpdateControls()
{
    // Only the enabled state changes; a tick stays in a disabled box.
    ui_->FloorBox->setEnabled(ui_->SectionBox->isChecked());
    ui_->RoomBox->setEnabled(ui_->SectionBox->isChecked() && ui_->FloorBox->isChecked());
}

void TTreeViewsetupForm::OKButtonClick()
{
    // The argument order differs from the order on the form, and swapped bools would still
    // compile.
    ASetup->LoadFromCheckBoxes(ui_->DGBox->isChecked(), ui_->SectionBox->isChecked(), ui_->DeviceBox->isChecked(),
                               ui_->ObjTypeBox->isChecked(), ui_->FCBox->isChecked(), ui_->RoomBox->isChecked(),
                               ui_->FloorBox->isChecked(), ui_->SectionBox->property("tag").toInt() & 3);
    accept();
}
