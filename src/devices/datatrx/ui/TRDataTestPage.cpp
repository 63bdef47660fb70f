/*
 * Turns clicks and typing into calls on the model's TTrDataCommands and shows that object's state
 * in the widgets. Handlers wrapped by Act run the command, lower idle_ if the device has become
 * busy, emit CommandSent and ask the host to map the controls again. Show is the way back: it
 * reads the commands object anew and sets the buttons from the connection, idle_ and the range
 * check. Besides its widgets and references the page keeps just two flags, idle_ and listsFilled_;
 * idle_ returns to true through SetIdle.
 */
#include "devices/datatrx/ui/TRDataTestPage.h"

#include "base/LanguageTexts.h"
#include "devices/datatrx/TRDataFrames.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_TRDataTestPage.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>

using namespace TrDataPage;

// The model may have no element; doc_ is then null and is passed on like that to the text lookups.
TTRDataTestPage::TTRDataTestPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTRDataTestPage>()), m_(model), host_(host),
      doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    // Creates the widgets that SetTexts and Connect dereference, so it has to come first.
    ui_->setupUi(this);
    SetTexts();
    Connect();
}

TTRDataTestPage::~TTRDataTestPage() = default;

QString TTRDataTestPage::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// Captions that stay the same for the life of the page, set once from the constructor. Texts that
// depend on the device, such as the relay names and values, are set by the Show methods.
void TTRDataTestPage::SetTexts()
{
    ui_->VarGroup->setTitle(L("ObjData/Control/SetValue"));
    ui_->VarIndexLabel->setText(L("ObjData/Control/ValueIndex"));
    ui_->ReadValueLabel->setText(L("ObjData/Control/ReadValue"));
    ui_->NewValueLabel->setText(L("ObjData/Control/NewValue"));
    ui_->ReadVarButton->setText(L("State/ReadBtn"));
    ui_->WriteVarButton->setText(L("Buttons/Apply"));
    ui_->ReadAllGroup->setTitle(L("TRDATA/ObjData/Control/ReadAllGroup"));
    // Column 0 takes a row's Key and column 1 its Value, as ShowReadAll fills them.
    ui_->ReadAllList->setColumnCount(2);
    ui_->ReadAllList->horizontalHeader()->setStretchLastSection(true);
    ui_->ReadAllList->horizontalHeader()->hide();
    ui_->ReadAllList->verticalHeader()->hide();
    ui_->ReadAllList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_->ReadAllList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_->MsgGroup->setTitle(L("ObjData/Control/MsgSendSel"));
    ui_->MsgLabel->setText(L("ObjData/Control/MsgSend"));
    ui_->DelayLabel->setText(TrDataTxParamText(doc_, 2, -1, true));
    ui_->CountLabel->setText(TrDataTxParamText(doc_, 3, -1, true));
    ui_->RepeatLabel->setText(TrDataTxParamText(doc_, 4, -1, true));
    ui_->FrameLabel->setText(L("ObjData/Control/Frame"));
    ui_->SendMsgButton->setText(L("ObjData/Control/SendBtn"));
    ui_->StatGroup->setTitle(L("TRDATA/ObjData/State/StatGroup"));
    ui_->StatSendedLabel->setText(L("TRDATA/ObjData/State/StatSendedB"));
    ui_->StatReceivedLabel->setText(L("TRDATA/ObjData/State/StatReceivedB"));
    ui_->StatLastSendedLabel->setText(L("TRDATA/ObjData/State/StatLastSendedMsg"));
    ui_->StatLastReceivedLabel->setText(L("TRDATA/ObjData/State/StatLastReceivedMsg"));
    ui_->StatSendLockLabel->setText(L("TRDATA/ObjData/State/StatSendLock"));
    ui_->StatValidLabel->setText(L("TRDATA/ObjData/State/StatValid"));
    ui_->ResetCounterButton->setText(L("TRDATA/ObjData/State/ResetCounter"));
    ui_->StopAllSendingButton->setText(L("TRDATA/ObjData/State/StopAllSending"));
    ui_->StatReadButton->setText(L("State/ReadBtn"));
    ui_->RelayGroup->setTitle(L("ObjData/State/RelayState"));
    ui_->RelayReadButton->setText(L("State/ReadBtn"));
    // Both relays share these captions; what tells them apart is the label beside them, which
    // ShowRelays sets.
    for (QPushButton *b : {ui_->Relay1OnButton, ui_->Relay2OnButton})
        b->setText(L("Relay/State/SwitchOn"));
    for (QPushButton *b : {ui_->Relay1OffButton, ui_->Relay2OffButton})
        b->setText(L("Relay/State/SwitchOff"));
    ui_->DifferentSettingsPanel->setText(L("ObjData/State/DifferentSettings"));
    ui_->DifferentSettingsPanel->setStyleSheet(QStringLiteral("QLabel { background: #FFFF80; padding: 3px; }"));
}

namespace {

// A command of the page: not while the window loads; a command sent makes the device busy, so the
// buttons wait for the next idle tick.
template <typename F>
auto Act(TTRDataTestPage *page, TTRDataPageHost &host, bool &idle, TTrDataCommands &c, F apply)
{
    // The returned handler outlives this call. It keeps references to the host, the commands
    // object and the page's own idle_, and a copy of apply. The references stay good because the
    // connections have the page as context and end with it. The open argument list accepts what a
    // signal sends, and CallWith drops it for an apply that takes none, such as the checked flag
    // of clicked.
    return [page, &host, &idle, &c, apply](auto... v) {
        if (host.PageLoading())
            return;
        CallWith(apply, v...);
        // A command can lower the flag but not raise it: if the last poll found the device busy,
        // it stays busy here even when Idle() answers true. This comes before PageEdited, so that
        // a Show called from there already finds the buttons to be disabled.
        idle = idle && c.Idle();
        emit page->CommandSent();
        host.PageEdited();
    };
}

} // namespace

void TTRDataTestPage::Connect()
{
    ConnectVariable();
    ConnectSending();
}

void TTRDataTestPage::ConnectVariable()
{
    // The handlers below keep this reference, so Commands() must go on returning the same object
    // for as long as the page lives.
    TTrDataCommands &c = m_.Commands();
    auto act = [this, &c](auto apply) { return Act(this, host_, idle_, c, apply); };
    // The variable's number comes from the entry's data, because the position in the list need not
    // equal it.
    connect(ui_->VarIndexCombo, &QComboBox::activated, this,
            act([this, &c](int) { c.SelectVar(ui_->VarIndexCombo->currentData().toInt()); }));
    // textEdited reports the user's typing and not setText, so the text Show writes into the edit
    // does not come back as a command.
    connect(ui_->NewValueEdit, &QLineEdit::textEdited, this, act([&c](const QString &s) { c.SetNewValueText(s); }));
    // Return goes through the button instead of calling WriteVar. click() does nothing on a
    // disabled button, so the idle and range conditions from EnableCommands hold here too. The
    // text is then selected so that the next value can be typed over it.
    connect(ui_->NewValueEdit, &QLineEdit::returnPressed, this, [this] {
        ui_->WriteVarButton->click();
        ui_->NewValueEdit->selectAll();
    });
    // The read value is for reading: entering it goes on to the new value.
    ui_->ReadValueEdit->installEventFilter(this);
    connect(ui_->ReadVarButton, &QPushButton::clicked, this, act([&c] { c.ReadVar(); }));
    connect(ui_->WriteVarButton, &QPushButton::clicked, this, act([&c] { c.WriteVar(); }));
    connect(ui_->ReadAllButton, &QPushButton::clicked, this, act([&c] { c.StartReadAll(); }));
    connect(ui_->ReadAllStopButton, &QPushButton::clicked, this, act([&c] { c.StopReadAll(); }));
    connect(ui_->ReadSelButton, &QPushButton::clicked, this, act([this, &c] {
                // currentRow is -1 with no row chosen, and the rows belong to the commands object
                // and may be fewer than the table still shows, so both ends are checked.
                const int row = ui_->ReadAllList->currentRow();
                if (row >= 0 && row < int(c.ReadAllRows().size())) {
                    // ReadVar takes no variable of its own, so the row's variable has to be
                    // selected first.
                    c.SelectVar(c.ReadAllRows()[size_t(row)].Index);
                    c.ReadVar();
                }
            }));
    // A double click selects the variable without reading it, so unlike the ReadSelButton it needs
    // no idle device.
    connect(ui_->ReadAllList, &QTableWidget::cellDoubleClicked, this, act([&c](int row, int) {
                if (row >= 0 && row < int(c.ReadAllRows().size()))
                    c.SelectVar(c.ReadAllRows()[size_t(row)].Index);
            }));
}

void TTRDataTestPage::ConnectSending()
{
    TTrDataCommands &c = m_.Commands();
    auto act = [this, &c](auto apply) { return Act(this, host_, idle_, c, apply); };
    connect(ui_->MsgCombo, &QComboBox::activated, this,
            act([this, &c](int) { c.SelectMsg(ui_->MsgCombo->currentData().toInt()); }));
    // SetSendParams takes the three values together, so a change in one combo sends the current
    // values of all three.
    for (QComboBox *b : {ui_->DelayCombo, ui_->CountCombo, ui_->RepeatCombo})
        connect(b, &QComboBox::activated, this, act([this, &c](int) {
                    c.SetSendParams(ui_->DelayCombo->currentData().toInt(), ui_->CountCombo->currentData().toInt(),
                                    ui_->RepeatCombo->currentData().toInt());
                }));
    // The frame's text is handed over at every keystroke, which lets ShowSending follow with its
    // hex form while the user types.
    connect(ui_->FrameEdit, &QLineEdit::textEdited, this, act([&c](const QString &s) { c.SetFrameText(s); }));
    connect(ui_->SendMsgButton, &QPushButton::clicked, this, act([&c] { c.SendMsg(); }));
    connect(ui_->ResetCounterButton, &QPushButton::clicked, this,
            act([&c] { c.Control(TrDataControl::ResetCounters); }));
    connect(ui_->StopAllSendingButton, &QPushButton::clicked, this,
            act([&c] { c.Control(TrDataControl::StopAllSending); }));
    connect(ui_->FlushButton, &QPushButton::clicked, this, act([&c] { c.Control(TrDataControl::Flush); }));
    connect(ui_->StatReadButton, &QPushButton::clicked, this, act([&c] { c.QueryDataState(); }));
    connect(ui_->RelayReadButton, &QPushButton::clicked, this, act([&c] { c.QueryRelayStates(); }));
    // The number is the relay's index from 0, the same one that ShowRelays uses for its shapes and
    // names.
    const struct {
        QPushButton *button;
        int which;
        bool on;
    } relays[] = {{ui_->Relay1OnButton, 0, true},
                  {ui_->Relay1OffButton, 0, false},
                  {ui_->Relay2OnButton, 1, true},
                  {ui_->Relay2OffButton, 1, false}};
    // The index and the state are copied into the handler: the table is local and gone when a
    // button is clicked.
    for (const auto &r : relays)
        connect(r.button, &QPushButton::clicked, this,
                act([&c, which = r.which, on = r.on] { c.SwitchRelay(which, on); }));
}

bool TTRDataTestPage::eventFilter(QObject *watched, QEvent *event)
{
    // With the new value hidden, as for a variable that is not defined, there is nowhere to go on
    // to and the read value keeps the focus. Returning true keeps the read edit from handling the
    // focus event after the focus has moved on.
    if (watched == ui_->ReadValueEdit && event->type() == QEvent::FocusIn && ui_->NewValueEdit->isVisible()) {
        ui_->NewValueEdit->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// May be called as often as the state changes: the helpers leave a widget alone when it already
// shows the right thing, so repeated calls do not flicker or disturb the user.
void TTRDataTestPage::Show()
{
    const TTrDataCommands &c = m_.Commands();
    // These three lists are filled on the first call and then left as the user sets them. The
    // variable and message lists below are compared again on each call.
    if (!listsFilled_) {
        listsFilled_ = true;
        FillCombo(ui_->DelayCombo, c.DelayEntries(), c.Delay());
        FillCombo(ui_->CountCombo, c.CountEntries(), c.Count());
        FillCombo(ui_->RepeatCombo, c.RepeatEntries(), c.Repeat());
    }
    FillCombo(ui_->VarIndexCombo, c.VarEntries(), c.SelectedVar());
    FillCombo(ui_->MsgCombo, c.MsgEntries(), c.SelectedMsg());
    SetVisibleKept(ui_->DifferentSettingsPanel, m_.DifferentSettings());
    ShowVariable();
    ShowReadAll();
    ShowSending();
    ShowStatistics();
    ShowRelays();
    EnableCommands();
}

void TTRDataTestPage::ShowVariable()
{
    const TTrDataCommands &c = m_.Commands();
    SetVisibleKept(ui_->NewValueEdit, c.VarDefined());
    SetVisibleKept(ui_->NewValueLabel, c.VarDefined());
    // While the user is in the edit its text stays as typed, even if the commands object holds
    // another form of it.
    if (!ui_->NewValueEdit->hasFocus())
        SetTextKept(ui_->NewValueEdit, c.NewValueText());
    // A value the variable does not allow is not written: the line under the edit says why.
    SetLabelKept(ui_->NewValueHexLabel, c.RangeError().isEmpty() ? c.NewValueHex() : c.RangeError());
    // The normal colour comes from the page and not from the label, whose own palette may still
    // hold the red of an earlier error. When the error goes, the comparison below finds red
    // against the page's colour and sets the label back.
    const QColor valueLine =
        c.RangeError().isEmpty() ? palette().color(QPalette::WindowText) : QColor(0xC0, 0x00, 0x00);
    if (ui_->NewValueHexLabel->palette().color(QPalette::WindowText) != valueLine) {
        QPalette pal = ui_->NewValueHexLabel->palette();
        pal.setColor(QPalette::WindowText, valueLine);
        ui_->NewValueHexLabel->setPalette(pal);
    }
    SetTextKept(ui_->ReadValueEdit, c.ReadValueText());
}

// The variables read one after another (developer functions).
void TTRDataTestPage::ShowReadAll()
{
    const TTrDataCommands &c = m_.Commands();
    // Without the developer functions the group is hidden and its table is not touched; once they
    // are enabled, the next call catches up.
    const bool dev = IsDbgFcnEnabled();
    SetVisibleKept(ui_->ReadAllGroup, dev);
    if (!dev)
        return;
    const auto &rows = c.ReadAllRows();
    if (ui_->ReadAllList->rowCount() != int(rows.size()))
        ui_->ReadAllList->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int col = 0; col < 2; ++col) {
            const QString &text = col == 0 ? rows[size_t(r)].Key : rows[size_t(r)].Value;
            QTableWidgetItem *item = ui_->ReadAllList->item(r, col);
            // Every cell gets an item here, even for an empty text, so that item() finds one for
            // the row scrolled to below.
            if (!item)
                ui_->ReadAllList->setItem(r, col, new QTableWidgetItem(text));
            else if (item->text() != text)
                item->setText(text);
        }
    // While ReadAllRow is not negative the list follows it: with row 7 reported and the user on
    // row 2, the next call moves back to 7 and scrolls there. At a negative value the user's row
    // is left alone.
    if (c.ReadAllRow() >= 0 && ui_->ReadAllList->currentRow() != c.ReadAllRow()) {
        ui_->ReadAllList->setCurrentCell(c.ReadAllRow(), 0);
        ui_->ReadAllList->scrollToItem(ui_->ReadAllList->item(c.ReadAllRow(), 0));
    }
    // The bound itself does not count: state 100 hides the button and 101 shows it.
    SetVisibleKept(ui_->ReadAllStopButton, c.ReadAllState() > 100);
}

// The three lists for messages, the frame edit for direct frames.
void TTRDataTestPage::ShowSending()
{
    const TTrDataCommands &c = m_.Commands();
    const bool direct = c.IsDirectEntry();
    // The list's type is spelled out because labels and combos have different pointer types, from
    // which a plain braced list could not deduce one. This group and the next get opposite
    // visibility, so one of them shows at a time.
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->DelayLabel, ui_->DelayCombo, ui_->CountLabel,
                                                       ui_->CountCombo, ui_->RepeatLabel, ui_->RepeatCombo})
        SetVisibleKept(w, !direct);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui_->FrameLabel, ui_->FrameEdit, ui_->FrameHexLabel, ui_->FrameReplyLabel})
        SetVisibleKept(w, direct);
    // The note on skipped input becomes a second line under the hex bytes; with nothing skipped
    // there is no trailing line feed.
    const QString skipped = TrDataHexSkippedText(doc_, c.FrameSkipped());
    SetLabelKept(ui_->FrameHexLabel, skipped.isEmpty() ? c.FrameHex() : c.FrameHex() + QLatin1Char('\n') + skipped);
    SetLabelKept(ui_->FrameReplyLabel, c.FrameReplyText());
}

void TTRDataTestPage::ShowStatistics()
{
    const TTrDataStateView &s = m_.Commands().State();
    // The values below are set even while the group is hidden, so they are current when it
    // appears.
    SetVisibleKept(ui_->StatGroup, m_.IsFw0112());
    SetLabelKept(ui_->StatSendedValue, s.TxCounter);
    SetLabelKept(ui_->StatReceivedValue, s.RxCounter);
    SetLabelKept(ui_->StatLastSendedValue, s.LastTx);
    SetLabelKept(ui_->StatLastReceivedValue, s.LastRx);
    SetLabelKept(ui_->StatSendLockValue, s.TxLockTime);
    SetLabelKept(ui_->StatValidValue, s.Valid);
    SetVisibleKept(ui_->FlushButton, IsDbgFcnEnabled());
}

void TTRDataTestPage::ShowRelays()
{
    const TTrDataCommands &c = m_.Commands();
    QLabel *const shapes[2] = {ui_->Relay1Shape, ui_->Relay2Shape};
    // Each relay's widgets in an array that lives through the loop (the array behind an
    // initializer list chosen by ?: ends before a loop over it runs).
    QWidget *const relayWidgets[2][4] = {
        {ui_->Relay1Shape, ui_->Relay1Label, ui_->Relay1OnButton, ui_->Relay1OffButton},
        {ui_->Relay2Shape, ui_->Relay2Label, ui_->Relay2OnButton, ui_->Relay2OffButton}};
    for (int r = 0; r < 2; ++r) {
        QLabel *shape = shapes[r];
        // With one relay, r = 0 exists and r = 1 does not, so the second set of four widgets is
        // hidden.
        const bool exists = r < int(c.Relays().size());
        for (QWidget *w : relayWidgets[r])
            SetVisibleKept(w, exists);
        // Asked for both indexes, also where the relay does not exist, so RelayState must accept
        // an index beyond the number of relays.
        const int32_t st = c.RelayState(r);
        // A negative state is shown as "?" on grey, 1 as on with red, and any other value as off
        // with green. The text and the colour test the same conditions and have to be changed
        // together.
        const QString text = st < 0 ? QStringLiteral("?") : st == 1 ? L("State/RelayOn") : L("State/RelayOff");
        const QString style = QStringLiteral("QLabel { background: %1; padding: 2px 6px; }")
                                  .arg(st < 0    ? QStringLiteral("#C0C0C0")
                                       : st == 1 ? QStringLiteral("#FF4040")
                                                 : QStringLiteral("#00FF00"));
        SetLabelKept(shape, text);
        // Setting a style sheet makes the widget work out its style again even when the text is
        // the same, hence the comparison.
        if (shape->styleSheet() != style)
            shape->setStyleSheet(style);
    }
    // Each relay by its name, else as the trees and link windows show it ("Relay", "Relay 2").
    QLabel *const labels[2] = {ui_->Relay1Label, ui_->Relay2Label};
    // Stops at the two labels the page has, or earlier with fewer relays. The element is
    // dereferenced inside the loop, so a model that lists relays must also have one; without
    // relays it is not touched.
    for (size_t r = 0; r < std::min<size_t>(2, c.Relays().size()); ++r)
        SetLabelKept(labels[r], m_.Prvek()->Nazev(c.Relays()[r]->Index, true));
}

// The command buttons only while the device is idle.
void TTRDataTestPage::EnableCommands()
{
    const TTrDataCommands &c = m_.Commands();
    // idle_ starts as false, so the buttons stay disabled until SetIdle has reported an idle
    // device.
    const bool enable = c.Online() && idle_;
    // Writing also needs a value within the variable's range; reading and the other commands do
    // not depend on it.
    const bool writable = enable && c.RangeError().isEmpty();
    if (ui_->WriteVarButton->isEnabled() != writable)
        ui_->WriteVarButton->setEnabled(writable);
    // ReadAllStopButton is left out on purpose of this list: reading all variables keeps the
    // device busy, and the button has to work during that time.
    for (QPushButton *b :
         {ui_->ReadVarButton, ui_->SendMsgButton, ui_->ResetCounterButton, ui_->StopAllSendingButton, ui_->FlushButton,
          ui_->StatReadButton, ui_->RelayReadButton, ui_->Relay1OnButton, ui_->Relay1OffButton, ui_->Relay2OnButton,
          ui_->Relay2OffButton, ui_->ReadAllButton, ui_->ReadSelButton})
        if (b->isEnabled() != enable)
            b->setEnabled(enable);
}
