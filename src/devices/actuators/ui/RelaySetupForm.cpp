/*
 * Lets the user edit a relay module's names and per-output settings and switch its outputs while
 * the window is open. Settings gather in a TRelaySetupModel and are applied by WriteSettings,
 * whereas an output click goes to SwitchOutput at once and starts the state poll. Control handlers
 * pass through a StateInit check, so signals raised while the window is being filled do not count
 * as edits. PollStates asks the model for answers and notes the time of a completed read, which
 * updateWidgets then shows.
 */
#include "devices/actuators/ui/RelaySetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/SensPanelModel.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "ui_RelaySetupForm.h"

#include <QFileInfo>
#include <QPixmap>
#include <QTime>

namespace {
// QLineEdit::setText moves the cursor to the end and clears the selection and undo history. Text
// that already matches is left alone, so a refresh after a typed letter does not disturb typing in
// the middle of a name.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

// A StartObjIndex above 99 asks for a state read on opening: online with 100 it sends the read at
// once, while 99, or any value offline, merely starts the poll. Texts and connections come before
// InitDialog, and the states after it.
TRelaySetupForm::TRelaySetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TRelaySetupForm>()),
      model_(std::make_unique<TRelaySetupModel>(Prvek, Online, StartObjIndex)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    SetTexts();
    ConnectControls();
    InitDialog();

    // States: read at once for the state command, polled otherwise; offline only what is known.
    if (model_->Online() && StartObjIndex > 99)
        ReadStates();
    else
        StartStatePoll();
}

TRelaySetupForm::~TRelaySetupForm() = default;

// Turns a row name and a zero-based output into the box's object name: CurReleBox with 0 gives
// CurReleBox1, WdtReleBox with 0 gives WdtReleBox1, but WdtReleBox with 3 gives CheckBox4. An
// unknown name yields null, and the callers use the result unchecked, so the form's names must
// match.
QCheckBox *TRelaySetupForm::Box(const char *row, int32_t i) const
{
    QString name = QLatin1String(row) + QString::number(i + 1);
    // The watchdog row keeps the names its boxes were given: WdtReleBox1, CheckBox2..8.
    if (QLatin1String(row) == QLatin1String("WdtReleBox") && i > 0)
        name = QStringLiteral("CheckBox%1").arg(i + 1);
    return findChild<QCheckBox *>(name);
}

// Meant to run once, from the constructor: it adds entries to the watchdog type list, and a second
// call would add them again.
void TRelaySetupForm::SetTexts()
{
    const TRelaySetupModel &m = *model_;
    auto t = [this](const QString &path) { return LngText(doc_, path); };
    auto l = [&t](const char *path) { return t(QLatin1String(path)); };
    ui_->NamesGroup->setTitle(l("Relay/Config/Description"));
    ui_->ElementLabel->setText(l("Config/Element"));
    // Manual control only where the family has it; its bit is kept for the others.
    ui_->BaseGroups->Bind(&model_->Base, doc_, m.ManControlVisible());
    ui_->StateBox->setTitle(l("Relay/Config/StateBox"));
    ui_->PwrOnBox->setTitle(l("Relay/Config/PwrOnBox"));
    ui_->ReadStateButton->setText(l("Relay/Config/ReadState"));
    for (int32_t i = 1; i <= 8; ++i)
        findChild<QLabel *>(QStringLiteral("Label%1").arg(i))->setText(t(QStringLiteral("Config/Channel%1").arg(i)));
    ui_->WdtGroup->setTitle(l("Relay/Config/ObjWDTTitle") + QStringLiteral(" (") +
                            QString::number(TRelaySetupModel::OBJWDTTime) + QLatin1Char(' ') +
                            l("Config/TimeSettings/UnitMinutes5") + QLatin1Char(')'));
    ui_->WdtTypeLabel->setText(l("Relay/Config/ObjWDTType"));
    // The numbers 2 and 3 are the type values stored as item data. Both the handler and
    // updateWidgets go through that data, so a row's position has no meaning: row 0 stands for
    // type 2.
    ui_->WdtTypeCombo->addItem(l("Relay/Config/ObjWDTType2"), 2);
    ui_->WdtTypeCombo->addItem(l("Relay/Config/ObjWDTType3"), 3);
    // With one output the boxes of output 0 carry words of their own, and the minimum width gives
    // those words room.
    if (m.Outputs().size() == 1) {
        for (const char *row : {"CurReleBox", "WdtReleBox", "PwrOnRele"})
            Box(row, 0)->setMinimumWidth(100);
        Box("CurReleBox", 0)->setText(l("Relay/State/RelayOn"));
        Box("WdtReleBox", 0)->setText(l("Base/State/Enabled"));
        Box("PwrOnRele", 0)->setText(l("Base/State/Enabled"));
    }
    if (TZRF8Element *e = m.Prvek()) {
        setWindowTitle(SetupWindowTitle(*e));
        // The device picture, when there is one (variant: base byte 13).
        const int32_t variant = e->MemBase.Mem.size() >= 14 ? e->MemBase.Mem[13] : 0;
        // Byte 13 exists only when the base memory holds at least 14 bytes; a shorter one counts
        // as variant 0. The picture is set only if its file exists, scaled to a height of 100 with
        // its proportions kept.
        const QString file = TSensPanelModel::GetDefImgFile(e->ID, false, variant);
        if (!file.isEmpty() && QFileInfo::exists(file))
            ui_->Relay1Image->setPixmap(QPixmap(file).scaledToHeight(100, Qt::SmoothTransformation));
    }
}

void TRelaySetupForm::ConnectControls()
{
    // Wraps a model call into a slot: nothing happens while StateInit holds, otherwise the call is
    // made and Changed follows. The inner function is captured by value because the slot outlives
    // this method, and the open parameter list lets one wrapper serve text, check and index
    // signals.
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
    // All rows are connected, including those beyond the device's outputs; updateWidgets hides
    // those, so they cannot be clicked.
    for (int32_t i = 0; i < TRelaySetupModel::MaxOutputs; ++i) {
        QCheckBox *state = Box("CurReleBox", i), *pwr = Box("PwrOnRele", i), *wdt = Box("WdtReleBox", i);
        auto *edit = findChild<QLineEdit *>(QStringLiteral("LabelEdit%1").arg(i + 1));
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(state), static_cast<QWidget *>(pwr),
                           static_cast<QWidget *>(wdt)})
            w->setProperty("tag", i);
        findChild<QLabel *>(QStringLiteral("Label%1").arg(i + 1))->setProperty("tag", i);
        connect(edit, &QLineEdit::textEdited, this,
                edited([this, i](const QString &s) { model_->SetOutputName(i, s); }));
        // CurReleBoxClick: the output is switched at once, and its answer polled.
        connect(state, &QCheckBox::clicked, this, edited([this, i](bool on) {
                    model_->SwitchOutput(i, on);
                    StartStatePoll();
                }));
        connect(pwr, &QCheckBox::clicked, this, edited([this, i](bool on) { model_->SetPwrOn(i, on); }));
        connect(wdt, &QCheckBox::clicked, this, edited([this, i](bool on) { model_->SetWdt(i, on); }));
    }
    // QComboBox::activated is sent for a user's choice only, so the setCurrentIndex in
    // updateWidgets does not return as an edit.
    connect(ui_->WdtTypeCombo, &QComboBox::activated, this,
            edited([this](int index) { model_->SetWdtType(ui_->WdtTypeCombo->itemData(index).toInt()); }));
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, [this] {
        if (!StateInit())
            Changed();
    });
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, &TRelaySetupForm::ReadStates);
}

void TRelaySetupForm::updateWidgets()
{
    const TRelaySetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    for (int32_t i = 0; i < TRelaySetupModel::MaxOutputs; ++i) {
        // Null means the device has no such output. On a module with two outputs the rows 2 to 7
        // give null, so their five widgets are hidden and the rest of the loop is skipped, which
        // would otherwise read through the null pointer.
        const TRelaySetupModel::TOutput *o = m.Output(i);
        auto *edit = findChild<QLineEdit *>(QStringLiteral("LabelEdit%1").arg(i + 1));
        QCheckBox *state = Box("CurReleBox", i), *pwr = Box("PwrOnRele", i), *wdt = Box("WdtReleBox", i);
        for (QWidget *w : {static_cast<QWidget *>(edit), findChild<QWidget *>(QStringLiteral("Label%1").arg(i + 1)),
                           static_cast<QWidget *>(state), static_cast<QWidget *>(pwr), static_cast<QWidget *>(wdt)})
            w->setVisible(o);
        if (!o)
            continue;
        SetTextKept(edit, o->Name);
        state->setChecked(o->On);
        // The power-loss and watchdog boxes of a disabled channel show their values, unchangeable.
        pwr->setChecked(o->PwrOn);
        pwr->setEnabled(o->Enabled);
        wdt->setChecked(o->Wdt);
        wdt->setEnabled(o->Enabled);
    }
    ui_->StateBox->setEnabled(m.Online());
    ui_->ReadStateButton->setVisible(m.Online() && m.ReadButtonVisible());
    const QString power = m.PowerText();
    ui_->StatePowerMeasLabel->setText(power);
    ui_->StatePowerMeasLabel->setVisible(!power.isEmpty());
    // What the last read brought: the states when they came, that the device refused them, or
    // why a command or read was not answered.
    QString read;
    // The text stays empty when nothing was read, and the label is hidden on that account below. A
    // completed read is shown with the time PollStates noted; for an unanswered read or a refused
    // command the model supplies the wording.
    switch (m.StateRead()) {
    case TRelaySetupModel::TStateRead::None:
        break;
    case TRelaySetupModel::TStateRead::Reading:
        read = LngText(doc_, QStringLiteral("Relay/Config/StateReading"));
        break;
    case TRelaySetupModel::TStateRead::Read:
        read =
            LngText(doc_, QStringLiteral("Relay/Config/StateRead")).arg(readAt_.toString(QStringLiteral("HH:mm:ss")));
        break;
    case TRelaySetupModel::TStateRead::Refused:
        read = LngText(doc_, QStringLiteral("Relay/Config/StateRefused"));
        break;
    case TRelaySetupModel::TStateRead::NotAnswered:
    case TRelaySetupModel::TStateRead::CommandRefused:
        read = m.StateNote();
        break;
    }
    ui_->StateReadLabel->setText(read);
    ui_->StateReadLabel->setVisible(!read.isEmpty());

    ui_->WdtGroup->setVisible(m.OBJWDTAble());
    ui_->WdtTypeLabel->setVisible(m.WdtTypeVisible());
    ui_->WdtTypeCombo->setVisible(m.WdtTypeVisible());
    // A type that is not in the list makes findData return -1, which leaves the combo box without
    // a selection instead of showing a wrong type.
    ui_->WdtTypeCombo->setCurrentIndex(ui_->WdtTypeCombo->findData(m.WdtType()));

    ui_->BaseGroups->Show();
}

// The request goes out before polling starts, and Changed comes last so that the window shows the
// state the request has left in the model.
void TRelaySetupForm::ReadStates()
{
    model_->RequestStates();
    StartStatePoll();
    Changed();
}

// Compares the read state before and after the model's poll, so the time is taken only at the step
// into Read. If the states came in at 10:15:02, later polls that still find Read keep that time; a
// new request has to leave Read before it can change.
bool TRelaySetupForm::PollStates()
{
    const bool wasRead = model_->StateRead() == TRelaySetupModel::TStateRead::Read;
    const bool all = model_->PollStates();
    if (!wasRead && model_->StateRead() == TRelaySetupModel::TStateRead::Read)
        readAt_ = QTime::currentTime();
    return all;
}

// The model's Apply reports no failure, so there is never a message to return, and the progress
// argument is not needed.
QString TRelaySetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

// Gives 1 for an accepted dialog and 2 for anything else.
int32_t TRelaySetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TRelaySetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
