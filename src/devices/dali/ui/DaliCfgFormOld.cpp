/*
 * Ties the widgets of one window to one TDaliOldMachine, which holds the lamp records, the log and
 * the progress. Buttons and pages change the machine, rebuild the lists where records changed, and
 * call Changed(); the timer steps the machine between these actions. updateWidgets derives
 * visibility, progress and log from the machine's state instead of keeping its own copy. Online,
 * closing takes several ticks: done() stores the result and starts the release, and
 * AutomatTimerTimer ends the dialog once CloseStep agrees. The constructor's order matters,
 * because the pages must exist before they are connected, filled or refreshed.
 */
#include "devices/dali/ui/DaliCfgFormOld.h"

#include "ui_DaliCfgFormOld.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dali/DaliOldMachine.h"
#include "devices/dali/DaliTexts.h"
#include "devices/dali/ui/DaliBusTreeTab.h"
#include "devices/dali/ui/DaliGroupsTab.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/WindowTitle.h"

#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

} // namespace

TDaliCfgFormOld::TDaliCfgFormOld(TZRF8Element *element, bool online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TDaliCfgFormOld>()),
      machine_(std::make_unique<TDaliOldMachine>(element, online)), element_(element), online_(online)
{
    RunDialog = [](QDialog &d) { return d.exec(); };
    ui_->setupUi(this);
    ui_->SensPanel->setVisible(online);
    QPalette sky = ui_->SensPanel->palette();
    sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    ui_->SensPanel->setPalette(sky);
    ui_->DebugStateLabel->hide();
    ui_->SearchWithDrawBox->hide();
    addPages();
    connectPages();
    ui_->BtnsPanel->installEventFilter(this);
    ui_->logMemo->installEventFilter(this);
    // Mouse events in a scrolling text box arrive at its viewport, so the double click that clears
    // the log is watched there as well as on the box.
    ui_->logMemo->viewport()->installEventFilter(this);
    applyTexts();
    connectButtons();
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("AutomatTimer"));
    timer_->setInterval(TDaliOldMachine::TickMs);
    connect(timer_, &QTimer::timeout, this, &TDaliCfgFormOld::AutomatTimerTimer);
    groupListsUpdate();
    InitDialog();
    // The timer runs offline too, so the machine is stepped and the widgets are refreshed whether
    // or not there is a bus.
    timer_->start();
}

void TDaliCfgFormOld::addPages()
{
    TDALISEARCH &bus = machine_->Bus;
    groupsTab_ = new TDaliGroupsTab(bus, online_, ui_->PageControl);
    TDaliGroupsModel &groups = groupsTab_->Model();
    groups.Older = true;
    // The groups model takes its own copy of the channel words here; the captions below are built
    // from that copy.
    groups.OlderChannelDA = machine_->ChannelDA;
    groups.OlderHidesUnaddressed = element_ && element_->GetFC(0xFF8000) == 0x380000;
    // The bus tab in its older variant: groups named by the channels that drive them.
    busTab_ = new TDaliBusTreeTab(bus, nullptr, ui_->PageControl);
    TDaliBusTreeModel &tree = busTab_->Model();
    tree.Older = true;
    tree.OlderChannelDA = machine_->ChannelDA;
    // The channels' captions: channel number, its group and the channel's name.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t w = groups.OlderChannelDA[size_t(i)];
        QString text = LngText(QStringLiteral("Config/Channel%1").arg(i + 1));
        // The word must have 10 in its top two bits (of the low byte) and bit 0 set to name a
        // group. For example 0x87 passes, and 0x87 >> 1 & 0x0F gives 3, so the caption gains "
        // (G3)"; 0x86 fails on bit 0 and adds nothing.
        if ((w & 0xC0) == 0x80 && (w & 1))
            text += QStringLiteral(" (G%1)").arg(w >> 1 & 0x0F);
        // A channel without an object keeps the caption built so far, and its name in the tree is
        // left untouched.
        if (TZRF8Object *o = element_ ? element_->ObjectOfIndex(i) : nullptr) {
            text += QStringLiteral(" - ") + o->Nazev(false);
            tree.OlderChannelName[size_t(i)] = o->Nazev(false);
        }
        groups.OlderChannelText[size_t(i)] = text;
    }
    ui_->PageControl->addTab(groupsTab_, T("DALIConfig/tsGroup"));
    ui_->PageControl->addTab(busTab_, T("DALIConfig/tsLamp"));
    // The command page of this window holds nothing; it is shown only with the developer's
    // double click on the button panel, as the newer window's console is.
    cmdPage_ = new QWidget(ui_->PageControl);
    cmdPage_->setObjectName(QStringLiteral("tsDaliCmd"));
    // addTab returns the new page's index, which goes straight into setTabVisible, so the page
    // starts hidden.
    ui_->PageControl->setTabVisible(ui_->PageControl->addTab(cmdPage_, T("DALIConfig/tsDaliCmd")), false);
    // The bus tab is a service view: debug mode or the DALI beta functions show it.
    ui_->PageControl->setTabVisible(ui_->PageControl->indexOf(busTab_),
                                    AppSetup.DbgMode || (AppSetup.DbgFcnEn & DBGFCN_DALI_BETA));
}

// What the pages' actions do in this window: the lists refreshed, a value asked in a box, a
// lamp renamed.
void TDaliCfgFormOld::connectPages()
{
    busTab_->Changed = [this] {
        groupListsUpdate();
        Changed();
    };
    // Its preset buttons show level texts: room for the widest from the start, when it shows.
    for (QToolButton *b : busTab_->findChildren<QToolButton *>()) {
        // Only a bus tab that is already visible gets the room, so addPages must have set the
        // visibility before this runs. The names are compared as text: "LampEditUniButton2"
        // passes, while "LampEditUniButton1" and also "LampEditUniButton10" sort below it and are
        // skipped.
        if (!ui_->PageControl->isTabVisible(ui_->PageControl->indexOf(busTab_)) ||
            !b->objectName().startsWith(QLatin1String("LampEditUniButton")) ||
            b->objectName() < QLatin1String("LampEditUniButton2"))
            continue;
        // sizeHint follows the current text, so the text for 254 is put in just long enough to be
        // measured and then removed; the minimum width remains.
        b->setText(DaliLevelToStrOld(254, false));
        b->setMinimumWidth(b->sizeHint().width());
        b->setText(QString());
    }
    busTab_->AskValue = [this](const QString &caption, const QString &prompt) -> std::optional<QString> {
        QInputDialog box(this);
        box.setObjectName(QStringLiteral("InputNewValueBox"));
        box.setWindowTitle(caption);
        box.setLabelText(prompt);
        box.setInputMode(QInputDialog::TextInput);
        // A cancelled box gives nullopt, which the caller can tell apart from an accepted but
        // empty text. RunDialog is read at the moment of the call, so a replacement set after
        // construction works here too.
        if (RunDialog(box) != QDialog::Accepted)
            return std::nullopt;
        return box.textValue();
    };
    groupsTab_->Changed = [this] {
        groupListsUpdate();
        Changed();
    };
    // The command is ignored: in this window a lamp command leads to the rename box whatever it
    // was.
    groupsTab_->OpenLampEdit = [this](int32_t slot, uint32_t) { renameLamp(slot); };
    if (QLabel *x = groupsTab_->findChild<QLabel *>(QStringLiteral("GroupXLabel")))
        x->installEventFilter(this);
}

// Discarding changes and removing lost lamps alter the records at once, so they rebuild the lists.
// Stop and Write do not; lamps that change later reach the lists through LampsChanged in the tick.
void TDaliCfgFormOld::connectButtons()
{
    connect(ui_->SearchStartBtn, &QPushButton::clicked, this, &TDaliCfgFormOld::searchStartBtnClick);
    connect(ui_->SearchStopBtn, &QPushButton::clicked, this, [this] {
        machine_->Stop();
        Changed();
    });
    connect(ui_->WritechangesBtn, &QPushButton::clicked, this, [this] {
        machine_->WriteChanges();
        Changed();
    });
    connect(ui_->EraseChangesBtn, &QPushButton::clicked, this, [this] {
        machine_->EraseChanges();
        groupListsUpdate();
        Changed();
    });
    connect(ui_->EraseLostLampsBtn, &QPushButton::clicked, this, [this] {
        machine_->EraseLostLamps();
        groupListsUpdate();
        Changed();
    });
    connect(ui_->LogBox, &QCheckBox::toggled, this, [this](bool on) { machine_->LogEnabled = on; });
    // Two minutes without a reply: said once the tick is over, with the timer paused.
    connect(&machine_->Signals, &TDaliOldSignals::CmdError, this, [this] {
        // A prompt runs its own event loop, which must not happen inside Step. The zero timer
        // moves it past the tick, by which time AutomatTimerTimer has started the timer again, so
        // it is stopped here and resumed only if it was running. With this as context, the call is
        // dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            const bool running = timer_->isActive();
            timer_->stop();
            Prompt().Ask(TPromptKind::Error, windowTitle(), T("DALIConfig/CmdError"), TPromptAnswer::Ok);
            if (running)
                timer_->start();
        });
    });
}

// Defined here because the unique_ptr members need the complete types of the form and the machine,
// which the header only declares.
TDaliCfgFormOld::~TDaliCfgFormOld() = default;

void TDaliCfgFormOld::applyTexts()
{
    setWindowTitle(element_ ? DeviceWindowTitle(*element_, T("DALIConfig/Title")) : T("DALIConfig/Title"));
    ui_->SearchGroup->setTitle(QStringLiteral(" ") + T("DALIConfig/Search") + QStringLiteral(" "));
    ui_->SearchShortRadio->setText(T("DALIConfig/SShort"));
    ui_->SearchNewRadio->setText(T("DALIConfig/SNew"));
    ui_->SearchAllRadio->setText(T("DALIConfig/SReAddress"));
    ui_->SearchStartBtn->setText(T("DALIConfig/StartBt"));
    ui_->SearchStopBtn->setText(T("DALIConfig/StopBt"));
    ui_->WritechangesBtn->setText(T("DALIConfig/WriteGroupChangesBtn"));
    ui_->WritechangesBtn->setToolTip(T("DALIConfig/WriteGroupChangesHint"));
    ui_->EraseChangesBtn->setText(T("DALIConfig/DiscardGroupChangesBtn"));
    ui_->EraseChangesBtn->setToolTip(T("DALIConfig/DiscardGroupChangesHint"));
    ui_->EraseLostLampsBtn->setText(T("DALIConfig/RemoveLampsBtn"));
    ui_->EraseLostLampsBtn->setToolTip(T("DALIConfig/RemoveLampsHint"));
    ui_->LogBox->setText(T("DALIConfig/LogBox"));
}

// Both tabs show the same bus records, so a change made in either of them has to rebuild both.
void TDaliCfgFormOld::groupListsUpdate()
{
    groupsTab_->ListsUpdate();
    busTab_->LampTreeUpdate();
    groupsTab_->ControlsUpdate();
}

void TDaliCfgFormOld::searchStartBtnClick()
{
    using S = TDaliOldMachine::TScan;
    // Readdress is tested first, then New; Short is also the result when no radio button is
    // checked.
    const S kind = ui_->SearchAllRadio->isChecked()   ? S::Readdress
                   : ui_->SearchNewRadio->isChecked() ? S::New
                                                      : S::Short;
    machine_->StartScan(kind, ui_->SearchWithDrawBox->isChecked());
    groupListsUpdate();
    Changed();
}

void TDaliCfgFormOld::renameLamp(int32_t slot)
{
    // Slots from DaliSlot::Group0 upwards are not single lamps and cannot be renamed here, nor can
    // a negative slot.
    if (slot < 0 || slot >= DaliSlot::Group0)
        return;
    TDaliLamp &l = machine_->Bus.Lamps[size_t(slot)];
    QInputDialog d(this);
    d.setObjectName(QStringLiteral("LampNameDialog"));
    d.setWindowTitle(T("DALIConfig/LampNo") + QStringLiteral(" %1").arg(slot));
    d.setLabelText(T("DALIConfig/NewLampName"));
    d.setTextValue(l.Name);
    if (RunDialog(d) != QDialog::Accepted)
        return;
    // The name changes only in the machine's record; the project receives it when WriteSettings
    // saves the records. An empty name is accepted as typed.
    l.Name = d.textValue();
    groupListsUpdate();
}

void TDaliCfgFormOld::groupXLabelDblClick()
{
    // Test lamps overwrite the project's records on OK: a developer's function, asked first.
    if (!IsDbgFcnEnabled())
        return;
    if (Prompt().Ask(TPromptKind::Question, windowTitle(), T("DALIConfig/FillTestLampsAsk"), TPromptAnswer::No) !=
        TPromptAnswer::Yes)
        return;
    machine_->FillTestLamps();
    groupListsUpdate();
    Changed();
}

void TDaliCfgFormOld::btnsPanelDblClick()
{
    groupListsUpdate();
    // Either flag is enough. Without them the double click only refreshes the lists.
    if (AppSetup.DbgFcnEn & (DBGFCN_ADVANCED | DBGFCN_DALI_BETA)) {
        // The window only ever grows: a width of 700 becomes 900, a width of 1100 stays.
        resize(std::max(width(), 900), height());
        ui_->DebugStateLabel->show();
        ui_->SearchWithDrawBox->show();
        ui_->PageControl->setTabVisible(ui_->PageControl->indexOf(groupsTab_), true);
        ui_->PageControl->setTabVisible(ui_->PageControl->indexOf(cmdPage_), true);
    }
}

bool TDaliCfgFormOld::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // This label belongs to the groups tab and not to this form's ui_, so it is recognised by
        // its object name.
        if (watched->objectName() == QLatin1String("GroupXLabel")) {
            groupXLabelDblClick();
            return true;
        }
        if (watched == ui_->BtnsPanel) {
            btnsPanelDblClick();
            return true;
        }
        if (watched == ui_->logMemo || watched == ui_->logMemo->viewport()) {
            ui_->logMemo->clear();
            machine_->Log.clear();
            // The count must return to zero together with the log, or updateWidgets would skip the
            // first new lines.
            logShown_ = 0;
            return true;
        }
    }
    return TDeviceDialog::eventFilter(watched, event);
}

void TDaliCfgFormOld::AutomatTimerTimer()
{
    // Stopped for the length of the tick, so that an event loop run inside it cannot start a
    // second one. The interval therefore counts from the end of one tick to the next.
    timer_->stop();
    machine_->Step();
    if (releasing_) {
        // CloseStep gets the milliseconds since done() began the release. Once it returns true,
        // the base class's done() is called directly, since this class's own would start another
        // release, and the timer stays stopped.
        if (machine_->CloseStep(int32_t(releaseClock_.elapsed()))) {
            releasing_ = false;
            TDeviceDialog::done(releaseResult_);
            return;
        }
        Changed();
        timer_->start();
        return;
    }
    if (machine_->Bus.LampsChanged) {
        // Cleared before the rebuild, so a change flagged during it is picked up by the next tick.
        machine_->Bus.LampsChanged = false;
        groupListsUpdate();
    }
    Changed();
    timer_->start();
}

void TDaliCfgFormOld::updateWidgets()
{
    TDaliOldMachine &m = *machine_;
    const int32_t changes = m.ChangedCount(), lost = m.LostCount();
    // A running release counts as busy, which hides the action buttons; Stop is hidden then as
    // well. With an idle machine and two changed lamps, Start and the radio buttons give way to
    // Write and Discard.
    const bool busy = m.Busy() || releasing_;
    ui_->SearchStartBtn->setVisible(!busy && changes == 0);
    ui_->SearchStopBtn->setVisible(busy && !releasing_);
    for (QWidget *r : {ui_->SearchShortRadio, ui_->SearchNewRadio, ui_->SearchAllRadio}) {
        r->setEnabled(!busy);
        r->setVisible(changes == 0);
    }
    ui_->WritechangesBtn->setVisible(!busy && changes > 0);
    ui_->EraseChangesBtn->setVisible(!busy && changes > 0);
    ui_->EraseLostLampsBtn->setVisible(!busy && lost > 0);
    ui_->SensPanel->setEnabled(!releasing_);
    ui_->DebugStateLabel->setText(m.DebugStateText());
    const TDALISEARCH::Progress &p = m.Bus.SearchProgress;
    ui_->SearchProgress->setVisible(p.visible);
    ui_->SearchProgressLAbel->setVisible(p.visible);
    ui_->SearchProgress->setRange(p.minimum, p.maximum);
    // The range is set first because a progress bar ignores a value outside it. The clamp shows a
    // position of 120 in a range of 0 to 100 as 100.
    ui_->SearchProgress->setValue(std::clamp(p.position, p.minimum, p.maximum));
    // The error state (a release not confirmed, no reply for long while busy) shows in red; the
    // style is set again only when the state changes.
    if (ui_->SearchProgress->property("error").toBool() != p.error) {
        ui_->SearchProgress->setProperty("error", p.error);
        ui_->SearchProgress->setStyleSheet(p.error ? QStringLiteral("QProgressBar::chunk { background: red; }")
                                                   : QString());
    }
    ui_->SearchProgressLAbel->setText(p.label);
    setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
    // The log shows what came since the last look.
    if (m.Log.size() < logShown_)
        logShown_ = 0;
    for (; logShown_ < m.Log.size(); ++logShown_)
        ui_->logMemo->appendPlainText(m.Log[logShown_]);
    groupsTab_->ControlsUpdate();
    busTab_->LampStateGridUpdate();
}

QString TDaliCfgFormOld::OkBlocker() const
{
    // The records keep the groups read from the gear: changes are written or discarded first.
    if (machine_->ChangedCount() > 0)
        return T("DALIConfig/WriteGroupChangesHint");
    return QString();
}

QString TDaliCfgFormOld::WriteSettings(const TWriteProgress &)
{
    machine_->SaveRecords();
    return QString();
}

// QDialog's accept, reject and the window's close button all end here. The first result is kept,
// and further attempts during the release are ignored.
void TDaliCfgFormOld::done(int r)
{
    if (releasing_)
        return;
    if (online_) {
        // The bus is released first; the window closes once the driver confirms or the wait ends.
        releasing_ = true;
        releaseResult_ = r;
        releaseClock_.start();
        machine_->BeginClose();
        ui_->SensPanel->setEnabled(false);
        ui_->BtnsPanel->setEnabled(false);
        // The ticks carry the release to its end, so the timer must be running from here on.
        if (!timer_->isActive())
            timer_->start();
        return;
    }
    timer_->stop();
    TDeviceDialog::done(r);
}

// Gives -1 without an element. When online, exec() returns only after the release has ended.
int32_t ShowDaliCfgFormOld(TZRF8Element *element, bool online, QWidget *owner)
{
    if (!element)
        return -1;
    TDaliCfgFormOld form(element, online, owner);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
