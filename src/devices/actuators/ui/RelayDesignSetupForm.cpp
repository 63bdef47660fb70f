/*
 * Edits a relay's names, power-on states and the functions of its own buttons, and switches its
 * outputs while online. The button functions are records shown one at a time: the tab bar picks
 * one through TabChanged, and the action, output and time controls then act on it. Each edit goes
 * to the model and then to Changed(), and updateWidgets copies the model back; times pass through
 * times_, which checks typed text. OkBlocker and WriteSettings both report a button function that
 * is not valid, and PollStates follows the outputs and renews the hint line.
 */
#include "devices/actuators/ui/RelayDesignSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devconfig/ui/LinkWindowBase.h"
#include "model/Element.h"
#include "model/SensPanelModel.h"
#include "ui_RelayDesignSetupForm.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QPixmap>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTimer>

namespace {
// An equal text is left alone, because setText would throw the cursor to the end at each refresh
// and make typing in the middle of a name impossible.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

TRelayDesignSetupForm::TRelayDesignSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TRelayDesignSetupForm>()),
      model_(std::make_unique<TRelayDesignSetupModel>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // The order counts. SetTexts adds the tabs before ConnectControls connects the tab bar, so the
    // currentChanged of the first tab does not reach TabChanged. BuildChoices and ConnectControls
    // create choices_ and times_, which updateWidgets needs.
    SetTexts();
    BuildChoices();
    ConnectControls();
    InitDialog();
    // Online: the outputs' states are read at once and followed.
    if (model_->Online()) {
        model_->RequestStates();
        StartStatePoll();
    }
}

TRelayDesignSetupForm::~TRelayDesignSetupForm() = default;

QString TRelayDesignSetupForm::InvalidButtonsText()
{
    // The device's own words when the language file has none.
    const QString t = LngText(nullptr, QStringLiteral("Config/DCInvalid"));
    return t.isEmpty() ? QStringLiteral("The function of the device's buttons is not valid.") : t;
}

// i counts from 0 and the names from 1, so Box("TxRele", 0) is TxRele1. Callers use the result
// unchecked: the form must hold MaxOutputs boxes for each row name.
QCheckBox *TRelayDesignSetupForm::Box(const char *row, int32_t i) const
{
    return findChild<QCheckBox *>(QLatin1String(row) + QString::number(i + 1));
}

void TRelayDesignSetupForm::SetTexts()
{
    auto t = [this](const QString &path) { return LngText(doc_, path); };
    auto l = [&t](const char *path) { return t(QLatin1String(path)); };
    ui_->StateBox->setTitle(l("Relay/Config/StateBox"));
    ui_->TxBox->setTitle(l("Config/TxBox"));
    ui_->PwrOnBox->setTitle(l("Relay/Config/PwrOnBox"));
    ui_->NamesGroup->setTitle(l("Relay/Config/Description"));
    ui_->ElementLabel->setText(l("Config/Element"));
    ui_->BaseGroups->Bind(&model_->Base, doc_, false);
    // All rows get their texts, whether the device has the output or not; updateWidgets hides the
    // ones it lacks.
    for (int32_t i = 0; i < TRelayDesignSetupModel::MaxOutputs; ++i) {
        const QString ch = t(QStringLiteral("Config/Channel%1").arg(i + 1));
        findChild<QLabel *>(QStringLiteral("Label%1").arg(i + 1))->setText(ch);
        Box("OutReleBox", i)->setText(ch);
        for (const char *row : {"CurReleBox", "PwrOnRele", "TxRele"})
            Box(row, i)->setText(ch);
    }
    ui_->TxButtonGroup->setTitle(l("Config/DCTitle"));
    // The position of a tab is the record number handed to ShowRecord: the first tab is record 0
    // and the second record 1.
    ui_->TxButtonTabControl->addTab(l("Config/DCFnc1"));
    ui_->TxButtonTabControl->addTab(l("Config/DCFnc2"));
    ui_->TxButtonInputGroup->setTitle(l("Config/DCInput"));
    ui_->TxButtonEnableBox->setText(l("Config/DCActive"));
    ui_->BSOn1Box->setText(l("Config/DCOnBtn"));
    ui_->BSOff1Box->setText(l("Config/DCOffBtn"));
    ui_->ActionGroup->setTitle(l("Relay/Control/Action/Title"));
    ui_->TimeGroup->setTitle(l("Relay/Control/TimeSettings/Title"));
    ui_->TxButtonOutGroup->setTitle(l("Relay/Control/Output/Title"));
    // The conversion of the inputs is the device's; the window shows it nowhere.
    ui_->BSConvertCombo->hide();
    // Hidden as a whole, though its boxes are still named, connected and filled like the others.
    ui_->TxBox->hide();
    if (TZRF8Element *e = model_->Prvek()) {
        setWindowTitle(SetupWindowTitle(*e));
        const QString file = TSensPanelModel::GetDefImgFile(e->ID, false, 0);
        if (!file.isEmpty() && QFileInfo::exists(file))
            ui_->Relay1Image->setPixmap(QPixmap(file).scaledToHeight(100, Qt::SmoothTransformation));
    }
}

void TRelayDesignSetupForm::BuildChoices()
{
    auto *group = new QButtonGroup(this);
    // The group serves to give each button a number. Were it exclusive, Qt would refuse to uncheck
    // the checked button, and updateWidgets could not show a record whose choice matches none of
    // them.
    group->setExclusive(false);
    for (int32_t i = 0; i < TRelayDesignSetupModel::Choices; ++i) {
        auto *rb = new QRadioButton(LngText(doc_, QStringLiteral("Action/A%1").arg(i)), ui_->ActionGroup);
        rb->setObjectName(QStringLiteral("ActionChoice%1").arg(i));
        rb->setAutoExclusive(false);
        ui_->ActionLayout->addWidget(rb);
        // The id equals the index in choices_ and the number that SelectChoice, ChoiceEnabled and
        // Choice() work with, so the three must stay in step.
        group->addButton(rb, i);
        choices_.push_back(rb);
    }
    ui_->ActionLayout->addStretch(1);
    // idClicked follows clicks and not setChecked, so marking the choice in updateWidgets does not
    // select it again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (StateInit())
            return;
        model_->SelectChoice(id);
        Changed();
    });
}

void TRelayDesignSetupForm::ConnectControls()
{
    // Every plain edit goes through this wrapper: dropped while StateInit() is true, else applied
    // to the model and followed by Changed(). The returned slot holds its own copy of apply, since
    // this function has long returned when the signal comes.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            apply(v...);
            Changed();
        };
    };
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            edited([this](const QString &s) { model_->SetDeviceName(s); }));
    for (int32_t i = 0; i < TRelayDesignSetupModel::MaxOutputs; ++i) {
        auto *edit = findChild<QLineEdit *>(QStringLiteral("LabelEdit%1").arg(i + 1));
        connect(edit, &QLineEdit::textEdited, this,
                edited([this, i](const QString &s) { model_->SetOutputName(i, s); }));
        // Unlike the other boxes of the row, this one asks for the output to be switched now.
        // PollStates may have returned true and ended the earlier poll, so it is started again to
        // follow the new command.
        connect(Box("CurReleBox", i), &QCheckBox::clicked, this, edited([this, i](bool on) {
                    model_->SwitchOutput(i, on);
                    StartStatePoll();
                }));
        connect(Box("PwrOnRele", i), &QCheckBox::clicked, this,
                edited([this, i](bool on) { model_->SetPwrOn(i, on); }));
        connect(Box("TxRele", i), &QCheckBox::clicked, this, edited([this, i](bool on) { model_->SetTxState(i, on); }));
        connect(Box("OutReleBox", i), &QCheckBox::clicked, this,
                edited([this, i](bool on) { model_->SetRecordOutput(i, on); }));
    }
    // The groups write into the model's Base they were bound to, so only the refresh is left to
    // do.
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, [this] {
        if (!StateInit())
            Changed();
    });

    connect(ui_->TxButtonEnableBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetActive(on); }));
    connect(ui_->BSOn1Box, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetOnButton(on); }));
    connect(ui_->BSOff1Box, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetOffButton(on); }));
    connect(ui_->TxButtonTabControl, &QTabBar::currentChanged, this, &TRelayDesignSetupForm::TabChanged);

    times_ = new TLinkTimeEdits(this);
    // times_ keeps the addresses of the model's Time and Delay, so model_ must not be replaced
    // while the window lives.
    times_->Add(ui_->TimeEdit, &model_->Time, ui_->TimeSpinButtonUp, ui_->TimeSpinButtonDown, ui_->TimeLabel);
    times_->Add(ui_->DelayEdit, &model_->Delay, ui_->DelaySpinButtonUp, ui_->DelaySpinButtonDown, ui_->DelayLabel);
    // A time beyond what its field holds is told on the hint line.
    connect(times_, &TLinkTimeEdits::noted, this, [this](const QString &note) {
        // Kept apart from the model's note because the hint line holds one text and each poll
        // rewrites it; ShowNotes puts the two together again.
        timesNote_ = note;
        ShowNotes();
    });
    connect(times_, &TLinkTimeEdits::changed, this, [this] {
        if (StateInit())
            return;
        // The values are already in Time and Delay when this signal comes; the model is told so
        // that it can act on them before the refresh.
        model_->TimesChanged();
        Changed();
    });
    connect(this, &QDialog::finished, this, [this] { times_->Timer1()->stop(); });
}

void TRelayDesignSetupForm::TabChanged(int index)
{
    // tabGuard_ is set while the code itself moves the tab, so that such a move is not taken for
    // the user's and does not change the record again.
    if (tabGuard_ || StateInit())
        return;
    // Typed times count for the record being left.
    times_->Timer1()->stop();
    // Has to come before ShowRecord, while the model still shows the record these times were typed
    // for. The result is not used: an unreadable time does not keep the user on the tab.
    times_->ValidateTimes();
    // When the model refuses, TxI() is still the old record and the tab is put back. Going from
    // tab 0 to tab 1, a refusal returns the bar to 0 under the guard, without a second pass
    // through this method.
    if (!model_->ShowRecord(index)) {
        tabGuard_ = true;
        ui_->TxButtonTabControl->setCurrentIndex(model_->TxI());
        tabGuard_ = false;
    }
    Changed();
}

void TRelayDesignSetupForm::updateWidgets()
{
    const TRelayDesignSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    for (int32_t i = 0; i < TRelayDesignSetupModel::MaxOutputs; ++i) {
        // Null means the device has no output i: its six widgets are hidden and the rest of the
        // pass is skipped, as there is nothing to read from.
        const TRelayDesignSetupModel::TOutput *o = m.Output(i);
        auto *edit = findChild<QLineEdit *>(QStringLiteral("LabelEdit%1").arg(i + 1));
        for (QWidget *w : {static_cast<QWidget *>(edit), findChild<QWidget *>(QStringLiteral("Label%1").arg(i + 1)),
                           static_cast<QWidget *>(Box("CurReleBox", i)), static_cast<QWidget *>(Box("PwrOnRele", i)),
                           static_cast<QWidget *>(Box("TxRele", i)), static_cast<QWidget *>(Box("OutReleBox", i))})
            w->setVisible(o);
        if (!o)
            continue;
        SetTextKept(edit, o->Name);
        Box("CurReleBox", i)->setChecked(o->On);
        Box("PwrOnRele", i)->setChecked(o->PwrOn);
        Box("TxRele", i)->setChecked(o->TxState);
        Box("OutReleBox", i)->setChecked(m.OutputChecked(i));
    }
    ui_->StateBox->setEnabled(m.Online());
    ui_->BaseGroups->Show();

    ui_->TxButtonGroup->setVisible(m.ButtonsAvailable());
    // Brings the tab bar in line when the model moved to another record by itself; the guard keeps
    // TabChanged from answering.
    if (ui_->TxButtonTabControl->currentIndex() != m.TxI()) {
        tabGuard_ = true;
        ui_->TxButtonTabControl->setCurrentIndex(m.TxI());
        tabGuard_ = false;
    }
    ui_->TxButtonEnableBox->setChecked(m.Input().Active);
    ui_->BSOn1Box->setChecked(m.Input().OnButton);
    ui_->BSOff1Box->setChecked(m.Input().OffButton);
    // At most one button matches Choice(); when none does, all are cleared.
    for (int32_t i = 0; i < int32_t(choices_.size()); ++i) {
        choices_[size_t(i)]->setEnabled(m.ChoiceEnabled(i));
        choices_[size_t(i)]->setChecked(m.Choice() == i);
    }
    for (QWidget *w : {static_cast<QWidget *>(ui_->TimeEdit), static_cast<QWidget *>(ui_->TimeLabel),
                       static_cast<QWidget *>(ui_->TimeSpinButton)})
        w->setEnabled(m.TimeOn());
    for (QWidget *w : {static_cast<QWidget *>(ui_->DelayEdit), static_cast<QWidget *>(ui_->DelayLabel),
                       static_cast<QWidget *>(ui_->DelaySpinButton)})
        w->setEnabled(m.DelayOn());
    ui_->TimeLabel->setText(LngText(doc_, m.TimeLabelPath()));
    ui_->DelayLabel->setText(LngText(doc_, m.DelayLabelPath()));
    // The times are rewritten only while neither edit has the focus, so a refresh from the poll
    // does not replace a half-typed number.
    if (!ui_->TimeEdit->hasFocus() && !ui_->DelayEdit->hasFocus())
        times_->ShowTimes();
}

QString TRelayDesignSetupForm::OkBlocker() const
{
    // A device without button functions is never held back here, whatever the shown record
    // contains. An empty text means no objection.
    return model_->ButtonsAvailable() && !model_->ShownValid() ? InvalidButtonsText() : QString();
}

QString TRelayDesignSetupForm::CheckInput()
{
    // The timer is stopped because the check below reads the texts itself, and a later reading
    // would come after the times were judged.
    times_->Timer1()->stop();
    return times_->ValidateTimes() ? QString() : LngText(doc_, QStringLiteral("Relay/Control/BadTime"));
}

QString TRelayDesignSetupForm::WriteSettings(const TWriteProgress &)
{
    // Apply() can still refuse although OkBlocker looked at the record shown, so its failure is
    // reported in the same words.
    return model_->Apply() ? QString() : InvalidButtonsText();
}

bool TRelayDesignSetupForm::PollStates()
{
    // The notes are renewed on each round, before the result is returned, so that a refusal found
    // in the last round is shown as well. The result is the model's own and tells whether polling
    // is done.
    const bool all = model_->PollStates();
    ShowNotes();
    return all;
}

void TRelayDesignSetupForm::ShowNotes()
{
    // A time not taken as typed, and an output's command or read that the device refused or did
    // not answer.
    QStringList notes;
    // Empty notes are left out, so a single note has no blank line beside it; with both empty,
    // SetNote gets an empty text and the old note goes.
    for (const QString &n : {timesNote_, model_->StateNote()})
        if (!n.isEmpty())
            notes << n;
    SetNote(notes.join(QLatin1Char('\n')));
}

int32_t TRelayDesignSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    // The form lives on the stack for the length of exec(), and Prvek must outlast it. Accepting
    // returns 1, anything else 2; outputs switched meanwhile are not undone by the 2.
    TRelayDesignSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
