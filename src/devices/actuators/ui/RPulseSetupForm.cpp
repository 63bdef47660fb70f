/*
 * Edits a pulse relay's settings and shows its channels' states while the window is open. Names go
 * into the model with each keystroke, but pulse widths and delays wait in their edits until
 * ProcessTimerTimer reads all four, after two quiet seconds, on leaving an edit, before an arrow's
 * step or from CheckInput. updateWidgets refreshes everything except those time edits, which
 * ShowTimes fills, so code that changes a time must call it as well. WriteSettings applies the
 * model, whereas the test and read buttons call it straight away.
 */
#include "devices/actuators/ui/RPulseSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/SensPanelModel.h"
#include "ui_RPulseSetupForm.h"

#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

namespace {
// Setting a text moves the cursor to the end and drops the selection, even if the text is the
// same. Skipping equal texts lets the regular refresh run while the user is typing in the edit.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

TRPulseSetupForm::TRPulseSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TRPulseSetupForm>()),
      model_(std::make_unique<TRPulseSetupModel>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    processTimer_ = new QTimer(this);
    processTimer_->setObjectName(QStringLiteral("ProcessTimer"));
    processTimer_->setSingleShot(true);
    // Every keystroke starts the two seconds afresh: keys at 0 and 1.5 seconds lead to one reading
    // at 3.5.
    processTimer_->setInterval(2000);
    connect(processTimer_, &QTimer::timeout, this, [this] {
        ProcessTimerTimer();
        Changed();
    });
    SetTexts();
    ConnectControls();
    // updateWidgets leaves the time edits alone, so they get their first texts here.
    ShowTimes();
    InitDialog();
    // Offline there is no device to ask, so no read is requested; the poll below starts in both
    // cases.
    if (model_->Online())
        model_->ReadAllStates();
    // StateGrafikaTimer: the states shown and followed every 200 ms while the window is open.
    StartStatePoll(200);
}

TRPulseSetupForm::~TRPulseSetupForm() = default;

// ch counts from 0 and the widget names from 1: channel 0 with "DelayEdit" is Ch1DelayEdit. A name
// that does not exist gives null, which the callers do not test for.
QLineEdit *TRPulseSetupForm::Edit(int32_t ch, const char *what) const
{
    return findChild<QLineEdit *>(QStringLiteral("Ch%1").arg(ch + 1) + QLatin1String(what));
}

void TRPulseSetupForm::SetTexts()
{
    auto t = [this](const QString &path) { return LngText(doc_, path); };
    auto l = [&t](const char *path) { return t(QLatin1String(path)); };
    ui_->ElementBox->setTitle(l("Config/Element"));
    ui_->ElementLabel->setText(l("Config/Label"));
    // The groups get a pointer into the model and work on its Base directly, so the model must
    // stay the same object for as long as they are used.
    ui_->BaseGroups->Bind(&model_->Base, doc_, false);
    ui_->CH1CfgGroup->setTitle(l("RPulse/Config/CfgCh1"));
    ui_->CH2CfgGroup->setTitle(l("RPulse/Config/CfgCh2"));
    for (QLabel *label : {ui_->Ch1NameLabel, ui_->Ch2NameLabel})
        label->setText(l("Config/Label"));
    for (QLabel *label : {ui_->Ch1TimeLabel, ui_->Ch2TimeLabel})
        label->setText(l("RPulse/Config/PulseWidth"));
    for (QLabel *label : {ui_->Ch1DelayLabel, ui_->Ch2DelayLabel})
        label->setText(l("RPulse/Config/Delay"));
    ui_->StateGroup->setTitle(l("Config/StateControl"));
    ui_->StateCh1Label->setText(l("RPulse/State/ActualStateCh1"));
    ui_->StateCh2Label->setText(l("RPulse/State/ActualStateCh2"));
    for (QPushButton *b : {ui_->StateCh1TestBtn, ui_->StateCh2TestBtn}) {
        b->setText(l("RPulse/State/TestBtn"));
        b->setToolTip(l("RPulse/State/TestBtnHint"));
    }
    ui_->ReadAllStateButton->setText(l("Base/State/ReadBtn"));
    ui_->ReadAllStateButton->setToolTip(l("State/ReadBtnHint"));
    ui_->AdvanceBitBtn->setText(l("Buttons/Advance"));
    // The button that opens the diagnostic list is offered only with debug mode or debug functions
    // enabled.
    ui_->AdvanceBitBtn->setVisible(IsDbgModeEnabled() || IsDbgFcnEnabled());
    ui_->DebugCfgDataList->hide();
    if (TZRF8Element *e = model_->Prvek()) {
        setWindowTitle(SetupWindowTitle(*e));
        // The picture is optional: with no file name, or a file that is not there, the label keeps
        // what the form gave it.
        const QString file = TSensPanelModel::GetDefImgFile(e->ID, false, 0);
        if (!file.isEmpty() && QFileInfo::exists(file))
            ui_->Relay1Image->setPixmap(QPixmap(file).scaledToHeight(100, Qt::SmoothTransformation));
    }
}

void TRPulseSetupForm::ConnectControls()
{
    // Makes a slot out of a model change. While StateInit() is true the signal is dropped;
    // otherwise the change reaches the model before Changed() is called, so a refresh already sees
    // the new value.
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
    connect(ui_->Ch1NameEdit, &QLineEdit::textEdited, this,
            edited([this](const QString &s) { model_->SetChannelName(0, s); }));
    connect(ui_->Ch2NameEdit, &QLineEdit::textEdited, this,
            edited([this](const QString &s) { model_->SetChannelName(1, s); }));
    // Nothing is copied here because the groups were bound to the model's Base; the window only
    // has to hear of the change.
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, [this] {
        if (!StateInit())
            Changed();
    });

    // The time edits: typing restarts ProcessTimer; leaving an edit reads them at once.
    for (int32_t ch = 0; ch < TRPulseSetupModel::Channels; ++ch)
        for (const char *what : {"TimeEdit", "DelayEdit"}) {
            QLineEdit *e = Edit(ch, what);
            connect(e, &QLineEdit::textEdited, this, [this] {
                if (!showingTimes_)
                    processTimer_->start();
            });
            connect(e, &QLineEdit::editingFinished, this, [this] {
                // Leaving an edit nobody typed in does nothing. With a reading pending, it is made
                // now and the timer stopped, so the same text is not read twice.
                if (processTimer_->isActive()) {
                    processTimer_->stop();
                    ProcessTimerTimer();
                    Changed();
                }
            });
        }
    // The arrows: a pending reading first, then one tenth up or down.
    auto arrow = [this](int32_t ch, bool width, bool up) {
        // With 1.0 in the model and 2.0 just typed, the step starts from 2.0. A text that cannot
        // be read does not cancel the step, which then starts from the value the model kept.
        return [this, ch, width, up] {
            if (processTimer_->isActive()) {
                processTimer_->stop();
                ProcessTimerTimer();
            }
            if (width)
                model_->StepWidth(ch, up);
            else
                model_->StepDelay(ch, up);
            // Needed after the step because updateWidgets does not write the time edits; without
            // it the arrow would change the model and the window would still show the old time.
            ShowTimes();
            Changed();
        };
    };
    connect(ui_->Ch1TimeSpinUp, &QToolButton::clicked, this, arrow(0, true, true));
    connect(ui_->Ch1TimeSpinDown, &QToolButton::clicked, this, arrow(0, true, false));
    connect(ui_->Ch1DelaySpinUp, &QToolButton::clicked, this, arrow(0, false, true));
    connect(ui_->Ch1DelaySpinDown, &QToolButton::clicked, this, arrow(0, false, false));
    connect(ui_->Ch2TimeSpinUp, &QToolButton::clicked, this, arrow(1, true, true));
    connect(ui_->Ch2TimeSpinDown, &QToolButton::clicked, this, arrow(1, true, false));
    connect(ui_->Ch2DelaySpinUp, &QToolButton::clicked, this, arrow(1, false, true));
    connect(ui_->Ch2DelaySpinDown, &QToolButton::clicked, this, arrow(1, false, false));

    connect(ui_->StateCh1TestBtn, &QPushButton::clicked, this, [this] {
        model_->TestPulse(0);
        Changed();
    });
    connect(ui_->StateCh2TestBtn, &QPushButton::clicked, this, [this] {
        model_->TestPulse(1);
        Changed();
    });
    connect(ui_->ReadAllStateButton, &QPushButton::clicked, this, [this] {
        model_->ReadAllStates();
        Changed();
    });
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, [this] {
        // The list is shown before Changed(), since updateWidgets fills it only while it is
        // visible.
        Unfold();
        ui_->AdvanceBitBtn->hide();
        ui_->DebugCfgDataList->show();
        Changed();
    });
    // Keeps a pending reading from running after the window has closed.
    connect(this, &QDialog::finished, this, [this] { processTimer_->stop(); });
}

bool TRPulseSetupForm::ProcessTimerTimer()
{
    // Callers other than the timer come here too, so a reading still pending is cancelled and not
    // repeated later.
    processTimer_->stop();
    // Collected with &= and not &&, so that TakeTyped runs for each channel. If the first
    // channel's time is "abc", the second channel's times are still taken and the result is false.
    bool all = true;
    QStringList notes;
    for (int32_t ch = 0; ch < TRPulseSetupModel::Channels; ++ch)
        all &= model_->TakeTyped(ch, Edit(ch, "TimeEdit")->text(), Edit(ch, "DelayEdit")->text(), &notes);
    // Shows what the model now holds, which also replaces a text that could not be read with the
    // value kept.
    ShowTimes();
    // What was not taken as typed is told on the hint line, until the next reading.
    SetNote(notes.join(QLatin1Char('\n')));
    return all;
}

void TRPulseSetupForm::ShowTimes()
{
    // Marks the texts set below as the window's own, so the typing handler does not take them for
    // input and start the timer.
    showingTimes_ = true;
    for (int32_t ch = 0; ch < TRPulseSetupModel::Channels; ++ch) {
        SetTextKept(Edit(ch, "TimeEdit"), TRPulseSetupModel::TenthsText(model_->Width(ch)));
        SetTextKept(Edit(ch, "DelayEdit"), TRPulseSetupModel::TenthsText(model_->Delay(ch)));
    }
    showingTimes_ = false;
}

void TRPulseSetupForm::updateWidgets()
{
    const TRPulseSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    SetTextKept(ui_->Ch1NameEdit, m.Channel(0).Name);
    SetTextKept(ui_->Ch2NameEdit, m.Channel(1).Name);
    // A channel the device does not have loses its whole settings group; its test button is
    // disabled further down.
    ui_->CH1CfgGroup->setVisible(m.Channel(0).Present);
    ui_->CH2CfgGroup->setVisible(m.Channel(1).Present);
    for (int32_t ch = 0; ch < TRPulseSetupModel::Channels; ++ch) {
        // Runs with every refresh, so the label is touched only when its text differs.
        QLabel *state = ch == 0 ? ui_->StateCh1StateLabel : ui_->StateCh2StateLabel;
        const QString text = LngText(doc_, m.ChannelOn(ch) ? QStringLiteral("RPulse/State/StateOn")
                                                           : QStringLiteral("RPulse/State/StateOff"));
        if (state->text() != text)
            state->setText(text);
        (ch == 0 ? ui_->StateCh1TestBtn : ui_->StateCh2TestBtn)->setEnabled(m.Online() && m.Channel(ch).Present);
    }
    ui_->ReadAllStateButton->setEnabled(m.Online());
    ui_->BaseGroups->Show();
    // The diagnostic list: a line is replaced only when its text changed.
    if (ui_->DebugCfgDataList->isVisible()) {
        // Missing rows are added first, so item(i) exists for each line in the loop that follows.
        const QStringList lines = m.DiagnosticLines();
        while (ui_->DebugCfgDataList->count() < lines.size())
            ui_->DebugCfgDataList->addItem(QString());
        for (int i = 0; i < lines.size(); ++i)
            if (ui_->DebugCfgDataList->item(i)->text() != lines[i])
                ui_->DebugCfgDataList->item(i)->setText(lines[i]);
    }
}

QString TRPulseSetupForm::CheckInput()
{
    // With no reading pending, the edits already show the model's times and there is nothing to
    // check. After a failure the edits show the kept values again and the timer is idle, so the
    // next call passes with those values.
    if (processTimer_->isActive() && !ProcessTimerTimer())
        return LngText(doc_, QStringLiteral("Relay/Control/BadTime"));
    return QString();
}

QString TRPulseSetupForm::WriteSettings(const TWriteProgress &)
{
    // Times typed last must already be in the model, which is why CheckInput has to come before
    // this.
    model_->Apply();
    return QString();
}

bool TRPulseSetupForm::PollStates()
{
    model_->PollStates();
    return false; // followed for as long as the window shows
}

int32_t TRPulseSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    // Blocks until the window closes; Prvek is held by pointer and must live that long. The result
    // is 1 when accepted and 2 otherwise.
    TRPulseSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
