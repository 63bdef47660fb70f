/*
 * Puts a roller drive's settings, held by a TRollSetupModel, on screen and carries the user's
 * input back into it. Names, check boxes, combos and bars go to the model at once, while typed
 * numbers first wait for a pause of 3 seconds in one of two single-shot timers, each with a tag
 * that names the waiting edit. A running timer thus means that an edit holds text the model does
 * not have yet. TakePending hands such text over before a tab change, a step, a move or the OK
 * check acts on the model. updateWidgets goes the other way and leaves the waiting edit alone.
 */
#include "devices/actuators/ui/RollSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devices/actuators/RollCoding.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "ui_RollSetupForm.h"

#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {
// QLineEdit::setText moves the cursor to the end and drops the selection even when the text is the
// same. The comparison keeps the cursor in place while a name is typed, since the letters just
// stored in the model come straight back here.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
// In milliseconds. Both StartStatePoll and the model's Poll are given this figure, so the two have
// to stay equal.
constexpr int32_t kPollMs = 150;
} // namespace

// Prvek may be null, in which case doc_ is null too. The order of the body matters: setupUi makes
// the widgets, and the timers must exist before ConnectControls, which connects the edits to them.
TRollSetupForm::TRollSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TRollSetupForm>()),
      model_(std::make_unique<TRollSetupModel>(Prvek, Online, StartObjIndex)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    processTimer_ = new QTimer(this);
    processTimer_->setObjectName(QStringLiteral("ProcessTimer"));
    processTimer_->setSingleShot(true);
    processTimer_->setInterval(3000);
    actProcessTimer_ = new QTimer(this);
    actProcessTimer_->setObjectName(QStringLiteral("ActProcessTimer"));
    actProcessTimer_->setSingleShot(true);
    actProcessTimer_->setInterval(3000);
    // The end of a pause lands here directly: a single-shot timer is no longer active then.
    connect(processTimer_, &QTimer::timeout, this, [this] {
        TakeCfg();
        Changed();
    });
    connect(actProcessTimer_, &QTimer::timeout, this, [this] {
        TakeAct();
        Changed();
    });
    // The tabs and combo entries are filled in before any handler is connected, so filling them
    // does not count as input from the user.
    SetTexts();
    ConnectControls();
    InitDialog();
    if (model_->Online()) {
        model_->ReadAllStates();
        StartStatePoll(kPollMs);
    }
}

TRollSetupForm::~TRollSetupForm() = default;

// The default branch serves TagStepMax and also any tag without a case of its own, so a new tag
// needs its case here or its text ends up in StepMaxEdit.
QLineEdit *TRollSetupForm::CfgEdit(int32_t tag) const
{
    switch (tag) {
    case TRollSetupModel::TagHyst:
        return ui_->InclHystEdit;
    case TRollSetupModel::TagInclScale:
        return ui_->InclScaleEdit;
    case TRollSetupModel::TagPosScale:
        return ui_->PosScaleEdit;
    case TRollSetupModel::TagStepOn:
        return ui_->StepOnTimeEdit;
    case TRollSetupModel::TagStepOff:
        return ui_->StepOffTimeEdit;
    default:
        return ui_->StepMaxEdit;
    }
}

// As in CfgEdit, the last choice takes whatever is left: a tag other than TagGoTime and TagActPos
// gives the tilt edit.
QLineEdit *TRollSetupForm::ActEdit(int32_t tag) const
{
    return tag == TRollSetupModel::TagGoTime   ? ui_->GoTimeEdit
           : tag == TRollSetupModel::TagActPos ? ui_->ActPosEdit
                                               : ui_->ActInclEdit;
}

// Meant to run once per window: addItem and addTab append, so a second call would double the combo
// entries and the tabs.
void TRollSetupForm::SetTexts()
{
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    ui_->ElementBox->setTitle(l("Config/Element"));
    ui_->ElementLabel->setText(l("Config/Label"));
    ui_->ChannelGroup->setTitle(l("Config/Setting"));
    ui_->ChannelLabel->setText(l("Config/Label"));
    ui_->PosScaleLabel->setText(l("Roll/Config/PosScale"));
    ui_->InclScaleLabel->setText(l("Roll/Config/InclScale"));
    ui_->InclHystLabel->setText(l("Roll/Config/InclHyst"));
    ui_->StepOnTimeLabel->setText(l("Roll/Config/StepOnTime"));
    ui_->StepOffTimeLabel->setText(l("Roll/Config/StepOffTime"));
    ui_->StepMaxLabel->setText(l("Roll/Config/StepMax"));
    ui_->ReverseModeBox->setText(l("Roll/Config/SwapRelays"));
    ui_->POnGroup->setTitle(l("Roll/Config/PowerOn"));
    ui_->POnPOCLabel->setText(l("Roll/Config/PowerOnAct"));
    // The item data, not the position, is what SetPowerOn receives and what updateWidgets looks
    // up. An action without an entry, 0x10 for example, is not found and leaves the combo without
    // a selection.
    ui_->POnPOCCombo->addItem(l("Roll/Config/PowerOnAct0"), 0x00);
    ui_->POnPOCCombo->addItem(l("Roll/Config/PowerOnAct2"), 0x20);
    ui_->POnPOCCombo->addItem(l("Roll/Config/PowerOnAct3"), 0x30);
    ui_->POnPrLabel->setText(l("Roll/Config/PowerOnPr"));
    // Entry v stands at position v, which lets updateWidgets use the priority value directly as
    // the index.
    for (int32_t v = 0; v < 64; ++v)
        ui_->POnPrValue->addItem(QString::number(v), v);
    ui_->StateControlGroup->setTitle(l("Config/StateControl"));
    ui_->PosLabel->setText(l("Roll/Config/Position"));
    ui_->Pos2Label->setText(l("Roll/Config/Pos"));
    ui_->InclLabel->setText(l("Roll/Config/Inclination"));
    ui_->Incl2Label->setText(l("Roll/Config/Incl"));
    ui_->GoTimeLabel->setText(l("Roll/Config/GoTime"));
    ui_->GoUpButton->setText(l("Roll/Config/GoUp"));
    ui_->GoDownButton->setText(l("Roll/Config/GoDown"));
    ui_->GoStopButton->setText(l("Roll/Config/GoStop"));
    ui_->StepUpButton->setText(l("Roll/Config/StepUp"));
    ui_->StepDownButton->setText(l("Roll/Config/StepDown"));
    ui_->GoPosButton->setToolTip(l("Roll/Config/GoPos"));
    ui_->ReadStateButton->setToolTip(l("Base/State/ReadBtn"));
    ui_->ReadAllStateButton->setText(l("Base/State/ReadBtn"));
    ui_->DebugPosTimeLabel->setVisible(IsDbgModeEnabled());
    ui_->BaseGroups->Bind(&model_->Base, doc_, model_->ManControlVisible());
    // One tab per enabled channel; the tab carries its channel index.
    const QSignalBlocker block(ui_->KanalTabControl);
    ui_->KanalTabControl->setUsesScrollButtons(false); // four tabs at most: all of them in sight
    for (size_t t = 0; t < model_->Tabs().size(); ++t) {
        const int i = ui_->KanalTabControl->addTab(QString());
        ui_->KanalTabControl->setTabData(i, model_->Tabs()[t]);
        // Shown() is compared with the channel a tab stands for, not with the tab's position. With
        // channels 0 and 2 enabled, showing channel 2 selects the tab at position 1.
        if (model_->Tabs()[t] == model_->Shown())
            ui_->KanalTabControl->setCurrentIndex(i);
    }
    if (TZRF8Element *e = model_->Prvek())
        setWindowTitle(SetupWindowTitle(*e));
    if (!model_->Online())
        ui_->StateControlGroup->setEnabled(false);
}

// textEdited, clicked and activated report the user's actions and not changes made by the program,
// so what updateWidgets writes into those widgets does not come back as input.
void TRollSetupForm::ConnectControls()
{
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            Edited([this](const QString &s) { model_->SetDeviceName(s); }));
    connect(ui_->ChannelLabelEdit, &QLineEdit::textEdited, this,
            Edited([this](const QString &s) { model_->SetChannelName(s); }));
    connect(ui_->KanalTabControl, &QTabBar::currentChanged, this, Edited([this](int i) {
                // The typed value belongs to the channel still shown. CommitCfg and CommitAct are
                // given no channel, so the value has to be taken before ShowTab switches to
                // another one.
                TakePending();
                const QVariant ch = ui_->KanalTabControl->tabData(i);
                // ShowTab wants a position in Tabs(), so the channel stored with the tab is looked
                // up again. With Tabs() holding 0 and 2, the second tab carries 2 and gives
                // position 1; -1 remains when there is no match or the tab has no data.
                int32_t tab = -1;
                for (size_t t = 0; t < model_->Tabs().size(); ++t)
                    if (ch.isValid() && model_->Tabs()[t] == ch.toInt())
                        tab = int32_t(t);
                model_->ShowTab(tab);
            }));
    // Nothing is copied here, because Bind already gave the groups the address of model_->Base.
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, Edited([] {}));

    // Configuration edits: typing restarts ProcessTimer for the edit, leaving it takes it over.
    ConnectTypedEdits({{TRollSetupModel::TagHyst, ui_->InclHystSpinButtonUp, ui_->InclHystSpinButtonDown},
                       {TRollSetupModel::TagInclScale, ui_->InclScaleSpinButtonUp, ui_->InclScaleSpinButtonDown},
                       {TRollSetupModel::TagPosScale, ui_->PosScaleSpinButtonUp, ui_->PosScaleSpinButtonDown},
                       {TRollSetupModel::TagStepOn, ui_->StepOnTimeSpinButtonUp, ui_->StepOnTimeSpinButtonDown},
                       {TRollSetupModel::TagStepOff, ui_->StepOffTimeSpinButtonUp, ui_->StepOffTimeSpinButtonDown},
                       {TRollSetupModel::TagStepMax, ui_->StepMaxSpinButtonUp, ui_->StepMaxSpinButtonDown}},
                      processTimer_, processTag_, &TRollSetupForm::CfgEdit, &TRollSetupModel::StepCfg);
    connect(ui_->ReverseModeBox, &QCheckBox::clicked, this, Edited([this](bool on) { model_->SetReverse(on); }));
    // The three combos describe one setting and are passed together whichever of them was changed.
    // A missing selection goes in as -1 for the first two and as 0 for the value.
    auto powerOn = Edited([this] {
        model_->SetPowerOn(ui_->POnPOCCombo->currentData().isValid() ? ui_->POnPOCCombo->currentData().toInt() : -1,
                           ui_->POnPrCombo->currentData().isValid() ? ui_->POnPrCombo->currentData().toInt() : -1,
                           ui_->POnPrValue->currentData().toInt());
    });
    for (QComboBox *b : {ui_->POnPOCCombo, ui_->POnPrCombo, ui_->POnPrValue})
        connect(b, &QComboBox::activated, this, [powerOn](int) { powerOn(); });

    // Run time, position and tilt: typing restarts ActProcessTimer, leaving the edit takes it over.
    ConnectTypedEdits({{TRollSetupModel::TagGoTime, ui_->GoTimeSpinButtonUp, ui_->GoTimeSpinButtonDown},
                       {TRollSetupModel::TagActPos, ui_->ActPosSpinButtonUp, ui_->ActPosSpinButtonDown},
                       {TRollSetupModel::TagActIncl, ui_->ActInclSpinButtonUp, ui_->ActInclSpinButtonDown}},
                      actProcessTimer_, actProcessTag_, &TRollSetupForm::ActEdit, &TRollSetupModel::StepAct);
    connect(ui_->ActPosBar, &QSlider::valueChanged, this,
            Edited([this](int v) { model_->SetActFromBar(TRollSetupModel::TagActPos, v); }));
    connect(ui_->ActInclBar, &QSlider::valueChanged, this,
            Edited([this](int v) { model_->SetActFromBar(TRollSetupModel::TagActIncl, v); }));
    ConnectMoves();
    // Once the window is closed no pause may end in a commit to the model; a value still waiting
    // then is dropped.
    connect(this, &QDialog::finished, this, [this] {
        processTimer_->stop();
        actProcessTimer_->stop();
    });
}

// The handlers keep pendingTag by reference and write it long after this call has returned, so it
// must be a member of the form and not a local of the caller. One timer serves a whole group of
// edits, hence one edit of a group can wait at a time.
void TRollSetupForm::ConnectTypedEdits(std::initializer_list<TTypedEdit> edits, QTimer *timer, int32_t &pendingTag,
                                       QLineEdit *(TRollSetupForm::*editOf)(int32_t) const,
                                       void (TRollSetupModel::*step)(int32_t, bool))
{
    for (const TTypedEdit &c : edits) {
        const int32_t tag = c.tag;
        QLineEdit *e = (this->*editOf)(tag);
        connect(e, &QLineEdit::textEdited, this, [this, tag, timer, &pendingTag] {
            // Typing in a second edit must not take over the tag while the first still waits. If
            // InclHystEdit is pending and StepMaxEdit is typed in, the hysteresis is committed
            // under its own tag first, and then the tag changes.
            if (timer->isActive() && pendingTag != tag)
                TakePending();
            pendingTag = tag;
            // Starting a running timer begins its interval anew, so the 3000 ms count from the
            // last keystroke.
            timer->start();
        });
        // QLineEdit sends this on Enter and again when the focus leaves, also without a change.
        // The timer test lets through just the first one after typing.
        connect(e, &QLineEdit::editingFinished, this, [this, timer] {
            if (timer->isActive()) {
                TakePending();
                Changed();
            }
        });
        for (const bool up : {true, false})
            connect(up ? c.up : c.down, &QToolButton::clicked, this, [this, tag, up, e, step] {
                // Taking the typed text first makes the step start from it: with 50 typed and not
                // yet taken, the arrow steps from what the model made of 50, not from the older
                // value.
                TakePending();
                (*model_.*step)(tag, up);
                Changed();
                // With the whole text selected again, the next key typed replaces the stepped
                // value.
                e->setFocus();
                e->selectAll();
            });
    }
}

// The movement buttons and the state reads; each follows the state for a while.
void TRollSetupForm::ConnectMoves()
{
    const struct {
        QPushButton *button;
        TRollSetupModel::TMove move;
    } moves[] = {
        {ui_->GoStopButton, TRollSetupModel::TMove::Stop},   {ui_->StepDownButton, TRollSetupModel::TMove::StepDown},
        {ui_->StepUpButton, TRollSetupModel::TMove::StepUp}, {ui_->GoDownButton, TRollSetupModel::TMove::RunDown},
        {ui_->GoUpButton, TRollSetupModel::TMove::RunUp},    {ui_->GoPosButton, TRollSetupModel::TMove::GoTo},
    };
    // The move is copied into the handler because the table is a local and is gone when a button
    // is clicked.
    for (const auto &m : moves)
        connect(m.button, &QPushButton::clicked, this, [this, mv = m.move] {
            // A run time or target typed just before the click has to be in the model before Move
            // is called. Polling is started if Move returns true.
            TakePending();
            if (model_->Move(mv))
                StartStatePoll(kPollMs);
            Changed();
        });
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, [this] {
        model_->ReadState();
        StartStatePoll(kPollMs);
        Changed();
    });
    connect(ui_->ReadAllStateButton, &QPushButton::clicked, this, [this] {
        model_->ReadAllStates();
        StartStatePoll(kPollMs);
        Changed();
    });
}

// The timer is stopped before the value is taken, since updateWidgets skips an edit whose timer
// runs and would not show the value the model settled on. Changed() is left to the callers.
void TRollSetupForm::TakePending()
{
    if (processTimer_->isActive()) {
        processTimer_->stop();
        TakeCfg();
    }
    if (actProcessTimer_->isActive()) {
        actProcessTimer_->stop();
        TakeAct();
    }
}

// A value set to the nearest the device allows is told on the hint line, until the next typed
// value is taken.
void TRollSetupForm::TakeCfg()
{
    QString note;
    // The tag picks both the edit that is read and the value that is set, so it may change only
    // after waiting text has been taken.
    model_->CommitCfg(processTag_, CfgEdit(processTag_)->text(), &note);
    SetNote(note);
}

void TRollSetupForm::TakeAct()
{
    QString note;
    model_->CommitAct(actProcessTag_, ActEdit(actProcessTag_)->text(), &note);
    SetNote(note);
}

void TRollSetupForm::updateWidgets()
{
    const TRollSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    const QString channelWord = LngText(doc_, QStringLiteral("Config/Channel"));
    for (int t = 0; t < ui_->KanalTabControl->count(); ++t) {
        const QString caption = m.TabCaption(t, channelWord);
        if (ui_->KanalTabControl->tabText(t) != caption)
            ui_->KanalTabControl->setTabText(t, caption);
    }
    // Without a shown channel the channel group is hidden, and the button that reads all states
    // appears if the window is online. The block below reads through c and is skipped.
    const TRollSetupModel::TChannel *c = m.ShownChannel();
    ui_->ChannelGroup->setVisible(c != nullptr);
    ui_->ReadAllStateButton->setVisible(c == nullptr && m.Online());
    if (c) {
        SetTextKept(ui_->ChannelLabelEdit, c->Name);
        // This walks the tag numbers from TagHyst to TagStepMax, so the configuration tags have to
        // stay consecutive. The edit being typed in is left out, while the others of its group are
        // refreshed.
        for (int32_t tag = TRollSetupModel::TagHyst; tag <= TRollSetupModel::TagStepMax; ++tag)
            if (!(processTimer_->isActive() && processTag_ == tag))
                SetTextKept(CfgEdit(tag), m.CfgText(tag));
        ui_->ReverseModeBox->setVisible(m.ReverseVisible());
        ui_->ReverseModeBox->setChecked(m.Reverse());
        ui_->POnGroup->setVisible(m.PowerOnVisible());
        if (m.PowerOnVisible()) {
            ui_->POnPOCCombo->setCurrentIndex(ui_->POnPOCCombo->findData(m.PowerOnAction()));
            // The number of priority modes can change, so entries are cut from the end or appended
            // until it fits: going from 3 to 5 adds entries 3 and 4. Position and data stay equal,
            // which the index set below relies on.
            while (ui_->POnPrCombo->count() > m.PriorityModes())
                ui_->POnPrCombo->removeItem(ui_->POnPrCombo->count() - 1);
            while (ui_->POnPrCombo->count() < m.PriorityModes()) {
                const int i = ui_->POnPrCombo->count();
                ui_->POnPrCombo->addItem(LngText(doc_, QStringLiteral("Roll/Config/PowerOnPr%1").arg(i)), i);
            }
            ui_->POnPrCombo->setCurrentIndex(m.PriorityMode());
            ui_->POnPrValue->setVisible(m.PriorityValueVisible());
            ui_->POnPrValue->setCurrentIndex(m.PriorityValue());
        }
        for (int32_t tag : {TRollSetupModel::TagGoTime, TRollSetupModel::TagActPos, TRollSetupModel::TagActIncl})
            if (!(actProcessTimer_->isActive() && actProcessTag_ == tag))
                SetTextKept(ActEdit(tag), m.ActText(tag));
        // The bars stop at 200: 137 shows as 137, 255 as 200. The tooltips come from StatePos and
        // StateIncl, other fields than the ones the bars show, so the two can differ.
        ui_->ActPosBar->setValue(std::min<int>(c->ActPos, 200));
        ui_->ActInclBar->setValue(std::min<int>(c->ActIncl, 200));
        ui_->ActPosBar->setToolTip(RollCoding::HalfPercentText(c->StatePos));
        ui_->ActInclBar->setToolTip(RollCoding::HalfPercentText(c->StateIncl));
        // At rest both arrows are dimmed; in motion one of them is lit.
        ui_->Up1Label->setEnabled(c->Moving && c->MovingUp);
        ui_->Down1Label->setEnabled(c->Moving && !c->MovingUp);
        ui_->DebugPosTimeLabel->setText(c->Counters);
    }
    ui_->BaseGroups->Show();
}

// Nothing is refused here: a waiting value is handed to the model, which sets it to one the device
// allows, and the empty string means no objection.
QString TRollSetupForm::CheckInput()
{
    TakePending();
    return QString();
}

// Apply works from the model and does not look at the edits, so CheckInput has to have run before.
QString TRollSetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

bool TRollSetupForm::PollStates()
{
    model_->Poll(kPollMs);
    return false; // followed for as long as the window shows
}

// Gives 1 for OK and 2 for any other way of closing. The form and its model live on the stack and
// end with this call.
int32_t TRollSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TRollSetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
