// The communication setup window.
#include "app/ui/CommSetupForm.h"
#include "ui_CommSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Compatibility.h"
#include "link/ComKernelSignals.h"
#include "link/SerialDriver.h"
#include "model/AppSetup.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int kRescanMs = 1000;
constexpr int kProbeStepMs = 10;
// The longest wait for one port. Three silent ports can thus take about 15 seconds, plus the time
// for closing them.
constexpr uint32_t kProbeWaitMs = 5000;

// An entry without what an earlier probe wrote after it.
QString EntryBase(const QString &entry)
{
    // "COM3 - ?" gives "COM3", cut at the first separator; an entry without one is returned
    // unchanged.
    const qsizetype dash = entry.indexOf(QStringLiteral(" - "));
    return dash >= 0 ? entry.left(dash) : entry;
}

} // namespace

TComDrvSerialSetupForm::TComDrvSerialSetupForm(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TComDrvSerialSetupForm>())
{
    ui_->setupUi(this);
    ApplyTexts();
    connect(ui_->HistorieListBox, &QListWidget::itemDoubleClicked, this, &TComDrvSerialSetupForm::LoadHistoryEntry);
    connect(ui_->LocalDeviceRadioButton, &QRadioButton::clicked, this, &TComDrvSerialSetupForm::UpdatePanels);
    connect(ui_->IpDeviceRadioButton, &QRadioButton::clicked, this, &TComDrvSerialSetupForm::UpdatePanels);
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, &TComDrvSerialSetupForm::Advance);
    connect(ui_->AutoCFGICheckBox, &QCheckBox::toggled, this, &TComDrvSerialSetupForm::UpdatePanels);
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] {
        // A remote port the link cannot use is refused here, not reported later as a link that
        // cannot be established.
        if (ui_->IpDeviceRadioButton->isChecked() && !ComSetupTcpPortValid(ui_->TCPPortEdit->text())) {
            Prompt().Ask(TPromptKind::Warning, windowTitle(), LngText("CommSetup/BadPort"), TPromptAnswer::Ok);
            ui_->TCPPortEdit->setFocus();
            ui_->TCPPortEdit->selectAll();
            return;
        }
        accept();
    });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->RescanButton, &QPushButton::clicked, this, &TComDrvSerialSetupForm::StartProbe);
    // textEdited fires for the user's typing only, not for setText, so loading a stored entry does
    // not bring in the default port. A port already entered is kept.
    connect(ui_->TCPAddrEdit, &QLineEdit::textEdited, this, [this] {
        if (ui_->TCPPortEdit->text().isEmpty())
            ui_->TCPPortEdit->setText(QLatin1String(kComSetupDefaultTcpPort));
    });
    ui_->PortLabel->installEventFilter(this);

    // Keeps the list up to date while the window is open, so a device plugged in later appears
    // without a click. StartProbe stops this timer and ProbeFinish starts it again.
    rescanTimer_ = new QTimer(this);
    rescanTimer_->setInterval(kRescanMs);
    connect(rescanTimer_, &QTimer::timeout, this, &TComDrvSerialSetupForm::PortListRefresh);
    rescanTimer_->start();
    probeTimer_ = new QTimer(this);
    probeTimer_->setInterval(kProbeStepMs);
    connect(probeTimer_, &QTimer::timeout, this, &TComDrvSerialSetupForm::ProbeStep);

    // Compact: the local part only.
    ui_->IpDeviceRadioButton->hide();
    ui_->RemotePanel->hide();
    ui_->HistoriePanel->hide();
    ui_->CFGIPanel->hide();
    // Fills the list at once; the timer would do it only after its first second.
    PortListRefresh();
    UpdatePanels();
}

TComDrvSerialSetupForm::~TComDrvSerialSetupForm() = default;

void TComDrvSerialSetupForm::ApplyTexts()
{
    setWindowTitle(LngText("CommSetup/Title"));
    ui_->OKButton->setText(LngText("Buttons/OK"));
    ui_->CancelButton->setText(LngText("Buttons/Cancel"));
    ui_->AdvanceBitBtn->setText(LngText("Buttons/Advance"));
    ui_->LocalDeviceRadioButton->setText(LngText("CommSetup/Local") + QStringLiteral(" (K5 TR USB) "));
    ui_->PortLabel->setText(LngText("CommSetup/COMPort"));
    ui_->RescanButton->setText(LngText("CommSetup/Rescan"));
    // The probe writes to every port of the list: say so before the user starts it.
    ui_->RescanButton->setToolTip(LngText("CommSetup/RescanHint"));
    ui_->IpDeviceRadioButton->setText(LngText("CommSetup/TCPIP"));
    ui_->TCPAddrLabel->setText(LngText("CommSetup/IPAddr"));
    ui_->TCPPortLabel->setText(LngText("CommSetup/IPPort"));
    ui_->TCPNoteLabel->setText(LngText("InfoTab/ColNote"));
    ui_->HistorieLabel->setText(LngText("CommSetup/History"));
    ui_->AutoCFGICheckBox->setText(LngText("CommSetup/AutoCFGI"));
    ui_->CFGILabel->setText(LngText("CommSetup/CFGI"));
}

// Fills the window from a stored choice. The history goes in first, because the connection fields
// are then taken from one of its entries.
void TComDrvSerialSetupForm::LoadChoice(const TComSetupChoice &choice)
{
    ui_->HistorieListBox->clear();
    ui_->HistorieListBox->addItems(choice.History);
    // The field takes 1 to 255; a stored value outside that, such as 0 or 300, becomes 1.
    ui_->CFGIEdit->setValue(choice.CFGI >= 1 && choice.CFGI <= 255 ? choice.CFGI : 1);
    ui_->AutoCFGICheckBox->setChecked(choice.AutoCFGI);
    LoadHistoryEntry();
    // A remote entry belongs to controls that are hidden in the compact window, so the full window
    // is opened for it.
    if (ui_->IpDeviceRadioButton->isChecked() && !advanced_)
        Advance();
    UpdatePanels();
}

// Writes the window back into the choice. The history is rebuilt from the list in its shown order,
// after the fields were converted, so the list decides what it holds.
void TComDrvSerialSetupForm::StoreChoice(TComSetupChoice &choice) const
{
    ComSetupFieldsToChoice(Fields(), choice);
    choice.History.clear();
    for (int i = 0; i < ui_->HistorieListBox->count(); ++i)
        choice.History << ui_->HistorieListBox->item(i)->text();
    choice.CFGI = ui_->CFGIEdit->value();
    choice.AutoCFGI = ui_->AutoCFGICheckBox->isChecked();
}

// Collects the local and the remote values alike; the remote flag tells which apply. After a probe
// the port text can still carry the result behind the name.
TComSetupFields TComDrvSerialSetupForm::Fields() const
{
    TComSetupFields f;
    f.remote = ui_->IpDeviceRadioButton->isChecked();
    f.port = ui_->PortCombo->currentText();
    f.address = ui_->TCPAddrEdit->text();
    f.tcpPort = ui_->TCPPortEdit->text();
    f.note = ui_->TCPNoteEdit->text();
    return f;
}

// Sets the note and the fields of one kind of connection; those of the other kind keep their
// content. setChecked does not emit clicked, so the caller has to run UpdatePanels itself.
void TComDrvSerialSetupForm::SetFields(const TComSetupFields &f)
{
    ui_->TCPNoteEdit->setText(f.note);
    if (f.remote) {
        ui_->TCPPortEdit->setText(f.tcpPort);
        ui_->TCPAddrEdit->setText(f.address);
        ui_->IpDeviceRadioButton->setChecked(true);
    } else {
        // Sets the text without choosing an item, so a stored port that is not present now is
        // still shown.
        ui_->PortCombo->setEditText(f.port);
        ui_->LocalDeviceRadioButton->setChecked(true);
    }
}

// Loads the current history entry, which after a double click is the clicked one. With no current
// entry the first is used, and with an empty list the fields come from an empty text.
void TComDrvSerialSetupForm::LoadHistoryEntry()
{
    QListWidget *list = ui_->HistorieListBox;
    QListWidgetItem *item = list->currentItem();
    if (!item && list->count() > 0)
        item = list->item(0);
    SetFields(ComSetupFieldsFromEntry(item ? item->text() : QString()));
    UpdatePanels();
}

// Derives the enabled states from the radio buttons, the check box and the probe. It must be
// called after each change of these that does not emit a connected signal.
void TComDrvSerialSetupForm::UpdatePanels()
{
    const bool local = ui_->LocalDeviceRadioButton->isChecked();
    const bool remote = ui_->IpDeviceRadioButton->isChecked() && ui_->IpDeviceRadioButton->isEnabled();
    // The probe walks the port list by index and rewrites its texts, so neither the port nor OK
    // can be used until it has ended.
    ui_->LocalPanel->setEnabled(local && !Probing());
    ui_->RemotePanel->setEnabled(remote);
    const bool manual = !ui_->AutoCFGICheckBox->isChecked();
    ui_->CFGIEdit->setEnabled(manual);
    ui_->CFGILabel->setEnabled(manual);
    ui_->OKButton->setEnabled(!Probing());
}

// Opens the full window for good: the button hides itself and nothing here folds the panels again.
// The flag keeps LoadChoice from doing it twice.
void TComDrvSerialSetupForm::Advance()
{
    advanced_ = true;
    ui_->IpDeviceRadioButton->show();
    ui_->RemotePanel->show();
    ui_->HistoriePanel->show();
    ui_->CFGIPanel->show();
    ui_->AdvanceBitBtn->hide();
    UpdatePanels();
    adjustSize();
}

void TComDrvSerialSetupForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the window refreshes the ports without waiting for the timer.
    PortListRefresh();
    QDialog::mouseDoubleClickEvent(event);
}

bool TComDrvSerialSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only with the developer flag set does the label appear, where the status handler of a probe
    // then writes its state and error numbers.
    if (watched == ui_->PortLabel && event->type() == QEvent::MouseButtonDblClick &&
        (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER))
        ui_->DebugLabel->show();
    return QDialog::eventFilter(watched, event);
}

// Merges the ports now present into the combo. It does nothing during a probe, whose index would
// otherwise point at another entry.
void TComDrvSerialSetupForm::PortListRefresh()
{
    if (Probing())
        return;
    QStringList present;
    ListComPorts(present, DevRoot);
    QComboBox *combo = ui_->PortCombo;
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    const QStringList merged = ComSetupMergePorts(entries, present);
    // Most runs of the timer should end here: refilling an unchanged list each second would
    // disturb a user who is choosing from it.
    if (merged == entries)
        return;
    // clear() also empties the edit field, so what the user typed or chose is saved and put back.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(merged);
    combo->setEditText(text);
}

// ---------------------------------------------------------------------------------------------
// Port probe

void TComDrvSerialSetupForm::StartProbe()
{
    // Prepares a walk through the listed ports and returns at once; ProbeStep does the work on its
    // timer, so the window keeps reacting.
    if (Probing())
        return;
    PortListRefresh();
    // From here on the positions in the list must not change. The exit for an empty list has to
    // start the timer again.
    rescanTimer_->stop();
    QComboBox *combo = ui_->PortCombo;
    if (combo->count() == 0) {
        rescanTimer_->start();
        return;
    }
    // Override cursors are stacked, so this call is paired with the restore in ProbeFinish.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    probe_ = std::make_unique<TRF868ComKernel>();
    probe_->OnlyIdentifyDevice = true;
    probe_->GoSnifferMode = false;
    probeSignals_ = std::make_unique<TComKernelSignals>(*probe_);
    // Turns the kernel's status into a text for the current port. Any text in SearchKomInfoStr
    // tells ProbeStep that the waiting is over.
    connect(probeSignals_.get(), &TComKernelSignals::status, this, [this](int32_t state, int32_t err) {
        if (ui_->DebugLabel->isVisible())
            ui_->DebugLabel->setText(QStringLiteral("%1 / %2").arg(state).arg(err));
        if (state == dstOpened) {
            const int32_t id = probe_->GetDeviceID();
            // A device without an ID counts as valid and shows a dash. Otherwise the ID is written
            // with six hex digits: 0x1a2b appears as $001A2B. An incompatible device is named but
            // not marked valid.
            if (id <= 0 || IdIsRFSysCompatible(id)) {
                SearchKomInfoStr = probe_->GetPcbHwName() +
                                   (id <= 0 ? QStringLiteral(" (ID: -)")
                                            : QStringLiteral(" (ID: $%1)").arg(id, 6, 16, QLatin1Char('0')).toUpper());
                SearchKomValid = true;
            } else {
                SearchKomInfoStr = QStringLiteral("Incompatible RF device!");
            }
        } else if (state == dstError) {
            // An error also ends the wait but leaves SearchKomValid false, so such a port is not
            // chosen at the end.
            SearchKomInfoStr = err == -4                  ? QStringLiteral("Defend")
                               : err == -2                ? QStringLiteral("Lock")
                               : (err == -3 || err == -1) ? QStringLiteral("Unknown")
                                                          : QStringLiteral("Unknown!");
        }
    });
    // Marks each port as not yet probed and drops the result of an earlier probe.
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, EntryBase(combo->itemText(i)) + QStringLiteral(" - ?"));
    // The walk goes from the last entry down to the first.
    probeIndex_ = combo->count() - 1;
    probeValid_ = -1;
    probeOpening_ = probeClosing_ = false;
    UpdatePanels();
    probeTimer_->start();
}

// One short step per timer tick, with three phases for each port: start opening, wait for a result
// or the deadline, then wait until it is closed. The two flags hold the phase, and the index moves
// down only when the port is closed.
void TComDrvSerialSetupForm::ProbeStep()
{
    if (!probe_)
        return;
    QComboBox *combo = ui_->PortCombo;
    probe_->Tick();
    if (probeClosing_) {
        // One kernel serves all the ports, so the next may be opened only when the closing has
        // ended.
        if (probe_->Busy())
            return;
        probeClosing_ = false;
        --probeIndex_;
    }
    // An index of -1 after the first entry is the normal end.
    if (probeIndex_ < 0 || probeIndex_ >= combo->count()) {
        ProbeFinish();
        return;
    }
    // Starts a port with a cleared result, so that the answer of the one before is not taken for
    // this one. The kernel gets the bare port name without the question mark.
    if (!probeOpening_) {
        SearchKomInfoStr.clear();
        SearchKomValid = false;
        probe_->SetSetupString(EntryBase(combo->itemText(probeIndex_)));
        probeDeadline_ = Clock().msec() + kProbeWaitMs;
        probeOpening_ = true;
        // A refused opening leaves a text at once, so the next step moves on without waiting for
        // the deadline.
        if (probe_->BeginOpen(false) <= 0)
            SearchKomInfoStr = LngText(QStringLiteral("Messages/NoConnect"));
        return;
    }
    // The signed difference also works when the clock passes its 32-bit end. Started 2000 ms
    // before it, the deadline is 3000; 1000 ms later the difference is -4000, so the wait goes on.
    if (SearchKomInfoStr.isEmpty() && int32_t(Clock().msec() - probeDeadline_) < 0)
        return;
    // No status came before the deadline: the port is reported as not connected.
    if (SearchKomInfoStr.isEmpty())
        SearchKomInfoStr = LngText(QStringLiteral("Messages/NoConnect"));
    combo->setItemText(probeIndex_, EntryBase(combo->itemText(probeIndex_)) + QStringLiteral(" - ") + SearchKomInfoStr);
    combo->setCurrentIndex(probeIndex_);
    // Keeps the first valid port found, which is the one lowest in the list. With valid ports at 3
    // and 1, index 3 stays.
    if (SearchKomValid && probeValid_ < 0)
        probeValid_ = probeIndex_;
    probeOpening_ = false;
    probeClosing_ = true;
    // When there is no closing to wait for, the next port follows directly.
    if (probe_->BeginClose() <= 0)
        probeClosing_ = false, --probeIndex_;
}

void TComDrvSerialSetupForm::ProbeFinish()
{
    probeTimer_->stop();
    // The signal object was built on the kernel, so it is released before it.
    probeSignals_.reset();
    probe_.reset();
    // Ports that came or went during the probe are merged in now, as the refresh was held back
    // until here.
    PortListRefresh();
    rescanTimer_->start();
    // Without a valid port, or if the list became shorter than the index, the selection is left
    // alone.
    if (probeValid_ >= 0 && probeValid_ < ui_->PortCombo->count())
        ui_->PortCombo->setCurrentIndex(probeValid_);
    QApplication::restoreOverrideCursor();
    UpdatePanels();
}
