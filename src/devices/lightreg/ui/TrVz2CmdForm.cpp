/*
 * Runs a modal dialog in which the user picks one command for a light regulator. The choices live
 * in model_: the handlers pass each action to it, and Update then redraws the controls from it.
 * The quick buttons and the dimming menu build their command and close the dialog at once, while
 * the mode, the times and the level are collected until the apply button is clicked. ShowModal
 * calls Prepare first, which loads the model and hides or disables what does not apply.
 */
#include "devices/lightreg/ui/TrVz2CmdForm.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_TrVz2CmdForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <array>

namespace {

QString lng(const char *path) { return LngText(QLatin1String(path)); }

// Returns the object it was given, so that it can be named in the expression that creates it.
template <class T>
T *named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// Refills the combo only if the number of items or a value differs; texts are not compared.
// Signals are blocked, so neither the refill nor the new index reaches the handlers. An index of
// -1 leaves nothing selected.
void fill(QComboBox *combo, const TRegliItems &items, int32_t index)
{
    const QSignalBlocker block(combo);
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemData(i).toInt() == items[size_t(i)].second;
    if (!same) {
        combo->clear();
        for (const auto &[text, value] : items)
            combo->addItem(text, value);
    }
    combo->setCurrentIndex(index);
}

} // namespace

TTRVZ2CmdForm::TTRVZ2CmdForm(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::TTRVZ2CmdForm>())
{
    ui_->setupUi(this);
    // The three arrays are indexed by the model's TTimeList values, so their order here must match
    // that type.
    timeLabel_ = {ui_->CmdLowTimeLabel, ui_->CmdNormalTimeLabel, ui_->CmdDimmTimeLabel};
    timeCombo_ = {ui_->CmdLowTimeCombo, ui_->CmdNormalTimeCombo, ui_->CmdDimmTimeCombo};
    timeButton_ = {ui_->CmdLowTimeBtn, ui_->CmdNormalTimeBtn, ui_->CmdDimmTimeBtn};
    modes_ = new QButtonGroup(this);
    const std::array<QRadioButton *, 6> modeItems = {ui_->CmdModeItem0, ui_->CmdModeItem1, ui_->CmdModeItem2,
                                                     ui_->CmdModeItem3, ui_->CmdModeItem4, ui_->CmdModeItem5};
    // A button's id is its position, 0 to 5. The same number goes to SetMode and comes back from
    // ModeIndex.
    for (size_t i = 0; i < modeItems.size(); ++i)
        modes_->addButton(modeItems[i], int(i));
    SetTexts();
    BindQuickButtons();
    Connect();
}

TTRVZ2CmdForm::~TTRVZ2CmdForm() = default;

void TTRVZ2CmdForm::SetTexts()
{
    setWindowTitle(lng("Regli/State/Control"));
    ui_->SetModeGroup->setTitle(lng("Regli/Control/RegliMode"));
    ui_->SetPirRegGroup->setTitle(lng("Regli/Control/PirAction"));
    ui_->SetOffsetGroup->setTitle(lng("Regli/Control/OutputOffset"));
    ui_->CmdGroup->setTitle(lng("Regli/State/Control"));
    ui_->CmdModeGroup->setTitle(lng("Regli/Control/RegliMode"));
    // Every mode of the model needs a button with its index, so the model's table may not outgrow
    // the six radio buttons.
    for (size_t i = 0; i < TTrVz2CmdModel::ModeItems().size(); ++i)
        modes_->button(int(i))->setText(lng(TTrVz2CmdModel::ModeItems()[i].first));
    ui_->CmdTimerGroup->setTitle(lng("Regli/Config/AutoTimes"));
    const char *labels[3] = {"Regli/Control/SetLowTime", "Regli/Control/SetHighTime", "Regli/Control/SetDimmTime"};
    for (size_t l = 0; l < 3; ++l)
        timeLabel_[l]->setText(lng(labels[l]));
    ui_->CmdSetPointGroup->setTitle(lng("Regli/Control/LevelTitle"));
    ui_->CmdSetPointDeviceBox->setText(lng("Regli/Control/SetXXXTime2"));
    ui_->CmdSetPointNewBox->setText(lng("Regli/Control/LightLevel"));
    ui_->CmdGoButton->setText(lng("Buttons/Apply"));
    ui_->CancelButton->setText(lng("Buttons/Cancel"));
}

// The quick buttons of the model's table, each in the group of its command: the mode (with the
// dimming levels in its pop-up), the motion coupling or the output offset.
void TTRVZ2CmdForm::BindQuickButtons()
{
    for (const TTrVz2CmdModel::TQuick &q : TTrVz2CmdModel::QuickButtons()) {
        // Buttons are found by object name, so each Name in the model's table has to match a
        // button of the form.
        auto *b = findChild<QAbstractButton *>(QLatin1String(q.Name));
        b->setText(lng(q.Caption));
        if (q.Hint)
            b->setToolTip(lng(q.Hint));
        // The tag is copied into the handler, which then does not depend on the loop's reference.
        // The command is built before the dialog closes, so it is ready in the model when
        // ShowModal returns.
        connect(b, &QAbstractButton::clicked, this, [this, tag = q.Tag] {
            model_.BuildQuick(tag);
            Chosen();
        });
        quick_.push_back(b);
    }
    auto *menu = named(new QMenu(ui_->SetModeDimmBtn), QStringLiteral("SetModeDimmPopupMenu"));
    for (const auto &[caption, level] : TTrVz2CmdModel::DimmItems()) {
        QAction *a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, [this, level = level] {
            model_.BuildDimm(level);
            Chosen();
        });
    }
    ui_->SetModeDimmBtn->setMenu(menu);
}

void TTRVZ2CmdForm::Connect()
{
    // idClicked comes from clicks and not from setChecked, so checking a button in Update does not
    // set the mode again.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        if (updating_)
            return;
        model_.SetMode(id);
        Update();
    });
    for (size_t l = 0; l < 3; ++l) {
        const auto list = TTrVz2CmdModel::TTimeList(l);
        connect(timeCombo_[l], &QComboBox::activated, this, [this, list](int i) {
            model_.SetTimeIndex(list, i);
            Update();
        });
        connect(timeButton_[l], &QPushButton::clicked, this, [this, list] {
            model_.StepTime(list);
            Update();
        });
    }
    for (QRadioButton *r : {ui_->CmdSetPointDeviceBox, ui_->CmdSetPointNewBox})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (updating_)
                return;
            model_.SetNewValue(ui_->CmdSetPointNewBox->isChecked());
            Update();
        });
    connect(ui_->CmdSetPointCombo, &QComboBox::activated, this, [this](int i) {
        model_.SetSetPointIndex(i);
        Update();
    });
    // Unlike clicked and activated, valueChanged is also emitted when Update sets the range or the
    // value. Without the updating_ test a redraw would feed the bar's position back into the model
    // and call Update again.
    connect(ui_->CmdSetPointBar, &QSlider::valueChanged, this, [this](int v) {
        if (updating_)
            return;
        model_.SetBarPos(v);
        Update();
    });
    connect(ui_->CmdGoButton, &QPushButton::clicked, this, [this] {
        model_.BuildGo();
        Chosen();
    });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TTRVZ2CmdForm::Prepare()
{
    // The model has to be loaded first, since all visibility and enabling below is read from it.
    model_.Show();
    TZRF8Object *k = model_.Kanal;
    // Replaces the general title from the constructor with the object's name; without an object or
    // its parent the general one stays.
    if (k && k->Parent)
        setWindowTitle(k->Parent->Nazev(k->Index, true, false, true));
    ui_->SetPirRegGroup->setVisible(model_.PirRegVisible());
    ui_->SetOffsetGroup->setVisible(model_.OffsetVisible());
    // The casts give the label, the combo and the button one common type, so that a single loop
    // can show or hide all three.
    for (QWidget *w : {static_cast<QWidget *>(timeLabel_[TTrVz2CmdModel::DimmTime]),
                       static_cast<QWidget *>(timeCombo_[TTrVz2CmdModel::DimmTime]),
                       static_cast<QWidget *>(timeButton_[TTrVz2CmdModel::DimmTime])})
        w->setVisible(model_.DimmTimeVisible());
    // A first-generation regulator takes none of these commands.
    for (QAbstractButton *b : quick_)
        b->setEnabled(model_.Enabled());
    ui_->CmdGroup->setEnabled(model_.Enabled());
    ui_->CmdGoButton->setEnabled(model_.Enabled());
    Update();
}

void TTRVZ2CmdForm::Update()
{
    // Held until the end, so that the handlers which test it ignore changes made by the redraw.
    updating_ = true;
    for (int l = 0; l < 3; ++l) {
        const auto list = TTrVz2CmdModel::TTimeList(l);
        fill(timeCombo_[size_t(l)], model_.TimeItems(list), model_.TimeIndex(list));
    }
    // An index without a button gives null, and the radio button checked before then stays
    // checked.
    if (QAbstractButton *b = modes_->button(model_.ModeIndex()))
        b->setChecked(true);
    ui_->CmdSetPointGroup->setVisible(model_.SetPointVisible());
    ui_->CmdSetPointNewBox->setVisible(model_.NewValueVisible());
    ui_->CmdSetPointNewBox->setChecked(model_.NewValueTicked());
    ui_->CmdSetPointDeviceBox->setChecked(!model_.NewValueTicked());
    const bool list = model_.NewValueTicked();
    ui_->CmdSetPointCombo->setVisible(list);
    ui_->CmdSetPointBar->setVisible(list);
    fill(ui_->CmdSetPointCombo, model_.SetPointItems(), model_.SetPointIndex());
    // The range is set before the value because a slider limits its value to the current range. A
    // negative BarMax is raised to 0, and with no level selected the bar stands at 0.
    ui_->CmdSetPointBar->setRange(0, std::max(0, model_.BarMax()));
    ui_->CmdSetPointBar->setValue(model_.SetPointIndex() < 0 ? 0 : model_.BarPos());
    updating_ = false;
}

void TTRVZ2CmdForm::Chosen() { done(QDialog::Accepted); }

int32_t TTRVZ2CmdForm::ShowModal()
{
    Prepare();
    // Returns 1 when a command was built, 2 when the dialog was cancelled or closed.
    return exec() == QDialog::Accepted ? 1 : 2;
}
