#include "devices/dali/ui/DaliCfgForm.h"

#include "ui_DaliCfgForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/DaliLampEdit.h"
#include "devices/dali/ui/DaliBusTreeTab.h"
#include "devices/dali/ui/DaliConsoleTab.h"
#include "devices/dali/ui/DaliDebugLampsTab.h"
#include "devices/dali/ui/DaliDebugTab.h"
#include "devices/dali/ui/DaliDiagTab.h"
#include "devices/dali/ui/DaliGroupsTab.h"
#include "devices/dali/ui/DaliLampEditForm.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/WindowTitle.h"
#include "project/ProjectSignals.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QHelpEvent>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>

// The panel of the 64 short addresses, coloured by the machine (slot states, or the
// random-address cache while a search report is shown).
class TDaliAddrPanel : public QWidget {
public:
    static constexpr int Columns = 16, Cell = 14, Gap = 3;
    explicit TDaliAddrPanel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("SearchAddrUsedPanel"));
        setFixedSize(Columns * (Cell + Gap) + Gap, 4 * (Cell + Gap) + Gap);
        setMouseTracking(true);
    }
    const TDALISEARCH *search = nullptr;
    int mode = 0;
    // A click on a cell: its short address and where the menu opens.
    std::function<void(int32_t, const QPoint &)> cellClicked;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        for (int32_t i = 0; i < 64; ++i)
            if (cellRect(i).contains(e->position().toPoint()) && cellClicked)
                cellClicked(i, mapToGlobal(cellRect(i).bottomLeft()));
        QWidget::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!search)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int32_t i = 0; i < 64; ++i) {
            const TDaliAddrCell c = search->AddrUsedPanelCell(i, mode);
            const QRect r = cellRect(i);
            p.setBrush(QColor(c.brush.r, c.brush.g, c.brush.b));
            p.setPen(QPen(QColor(c.pen.r, c.pen.g, c.pen.b), 1));
            if (c.ellipse)
                p.drawEllipse(r);
            else
                p.drawRect(r);
        }
    }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip && search) {
            const auto *h = static_cast<QHelpEvent *>(e);
            for (int32_t i = 0; i < 64; ++i)
                if (cellRect(i).contains(h->pos())) {
                    QString hint = search->AddrUsedPanelCell(i, mode).hint;
                    setToolTip(hint.replace(QLatin1Char('\r'), QLatin1Char('\n')));
                    break;
                }
        }
        return QWidget::event(e);
    }

private:
    static QRect cellRect(int32_t i)
    {
        return {Gap + (Cell + Gap) * (i % Columns), Gap + (Cell + Gap) * (i / Columns), Cell, Cell};
    }
};

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

} // namespace

TDaliCfgForm::TDaliCfgForm(TZRF8Element *element, bool online, TDaliCfgLink link, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TDaliCfgForm>()),
      search_(std::make_unique<TDALISEARCH>(element, online)), element_(element), online_(online),
      link_(std::move(link))
{
    ui_->setupUi(this);
    placeSearchPanel();
    addPages();
    RunDialog = [](QDialog &d) { return d.exec(); };
    addrPanel_->cellClicked = [this](int32_t slot, const QPoint &at) { groupsTab_->LampPopupAt(slot, at); };
    ui_->BtnsPanel->installEventFilter(this);
    applyTexts();
    connectButtons();
    search_->SetSearchState(0);
    GroupListsUpdate();
    makeTimers();
    // The state lines as the window opens, not first at the machine's first step.
    stateLinesUpdate();
    InitDialog();
    if (online_)
        timer_->start();
}

void TDaliCfgForm::placeSearchPanel()
{
    addrPanel_ = new TDaliAddrPanel(ui_->SearchAddrUsedHost);
    addrPanel_->search = search_.get();
    ui_->SearchAddrUsedLayout->addWidget(addrPanel_);
    // The search report stands over the middle of the window, as a panel of its own outside the
    // layout: the window keeps its size when it comes.
    ui_->MainLayout->removeWidget(ui_->SearchMsgPanel);
    ui_->SearchMsgPanel->setFrameShape(QFrame::Box);
    ui_->SearchMsgPanel->hide();
    QPalette red = ui_->SearchMsgPanel->palette();
    red.setColor(QPalette::Window, QColor(0xFF, 0x60, 0x60));
    ui_->SearchMsgPanel->setPalette(red);
    // Offline the search panel is hidden and nothing is sent.
    ui_->SensPanel->setVisible(online_);
    // The controller's state line belongs to the search panel: shown online, hidden with it.
    ui_->DbgDaliACState->setVisible(online_);
    // The progress row keeps its room while hidden: the machine shows it at its first step,
    // after the window has opened, and the window must not grow under the installer then.
    for (QWidget *w : {static_cast<QWidget *>(ui_->SearchProgress), static_cast<QWidget *>(ui_->SearchProgressLAbel)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    // The machine's state line, shown by the developer's double click on the button panel.
    ui_->DebugStateLabel->hide();
}

// The groups and bus pages, the console for debug mode and the developers' pages.
void TDaliCfgForm::addPages()
{
    groupsTab_ = new TDaliGroupsTab(*search_, online_, ui_->PageControl);
    ui_->PageControl->addTab(groupsTab_, T("DALIConfig/tsGroup"));
    groupsTab_->Changed = [this] {
        GroupListsUpdate();
        Changed();
    };
    groupsTab_->OpenLampEdit = [this](int32_t slot, uint32_t cmd) { OpenLampEdit(slot, cmd); };
    busTab_ = new TDaliBusTreeTab(*search_, groupsTab_, ui_->PageControl);
    ui_->PageControl->addTab(busTab_, T("DALIConfig/tsLamp"));
    // The raw console in debug mode; the developer's double click on the button panel shows it
    // too.
    consoleTab_ = new TDaliConsoleTab(search_->DaliACObject, ui_->PageControl);
    ui_->PageControl->setTabVisible(ui_->PageControl->addTab(consoleTab_, T("DALIConfig/tsDaliCmd")), AppSetup.DbgMode);
    // The service pages for developers: reply cache, memory 6, log and driver commands; the
    // slots grid; the driver's diagnostics.
    if (IsDbgFcnEnabled()) {
        debugTab_ = new TDaliDebugTab(*search_, ui_->PageControl);
        ui_->PageControl->addTab(debugTab_, T("DALIConfig/tsDbgRCache"));
        // The log sits beside the pages.
        auto *middle = new QHBoxLayout;
        ui_->StredLayout->removeWidget(ui_->PageControl);
        middle->addWidget(ui_->PageControl, 1);
        middle->addWidget(debugTab_->LogPanel());
        ui_->StredLayout->addLayout(middle);
        debugTab_->Changed = [this] { Changed(); };
        debugLampsTab_ = new TDaliDebugLampsTab(*search_, ui_->PageControl);
        ui_->PageControl->addTab(debugLampsTab_, T("DALIConfig/tsDbgLamps"));
        debugLampsTab_->Changed = [this] {
            GroupListsUpdate();
            Changed();
        };
        diagTab_ = new TDaliDiagTab(*search_, ui_->PageControl);
        ui_->PageControl->addTab(diagTab_, QStringLiteral("DaliDrvDiag"));
    }
    busTab_->Changed = [this] {
        GroupListsUpdate();
        Changed();
    };
    busTab_->AskValue = [this](const QString &caption, const QString &prompt) -> std::optional<QString> {
        QInputDialog box(this);
        box.setObjectName(QStringLiteral("InputNewValueBox"));
        box.setWindowTitle(caption);
        box.setLabelText(prompt);
        box.setInputMode(QInputDialog::TextInput);
        if (RunDialog(box) != QDialog::Accepted)
            return std::nullopt;
        return box.textValue();
    };
}

void TDaliCfgForm::connectButtons()
{
    const auto tags = search_->SearchButtonTags();
    ui_->SearchSABtn->setProperty("tag", tags[0]);
    ui_->SearchNewBtn->setProperty("tag", tags[1]);
    ui_->SearchAllBtn->setProperty("tag", tags[2]);
    const bool cache = search_->isDaliDrvWithRCache();
    ui_->SearchSABtn->setText(cache ? T("DALIConfig/SShortRead") : T("DALIConfig/SShort"));
    ui_->SearchNewBtn->setText(cache ? T("DALIConfig/SScan") : T("DALIConfig/SNew"));
    ui_->SearchAllBtn->setText(cache ? T("DALIConfig/SClearAllAddr") : T("DALIConfig/SReAddress"));
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(ui_->SearchLockBtn), static_cast<QAbstractButton *>(ui_->SearchStopBtn),
          static_cast<QAbstractButton *>(ui_->SearchUnlockBtn), static_cast<QAbstractButton *>(ui_->SearchSABtn),
          static_cast<QAbstractButton *>(ui_->SearchNewBtn), static_cast<QAbstractButton *>(ui_->SearchAllBtn),
          static_cast<QAbstractButton *>(ui_->SearchAdvanceBtn),
          static_cast<QAbstractButton *>(ui_->SearchEraseLostLampsBtn),
          static_cast<QAbstractButton *>(ui_->searchWritechangesBtn),
          static_cast<QAbstractButton *>(ui_->SearchEraseChangesBtn),
          static_cast<QAbstractButton *>(ui_->SearchRepareGroupBtn)})
        connect(b, &QAbstractButton::clicked, this, [this, b] { searchBtnClick(b); });
    buildAdvanceMenu();
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(ui_->SearchMsgBtn1), static_cast<QAbstractButton *>(ui_->SearchMsgBtn2),
          static_cast<QAbstractButton *>(ui_->SearchMsgBtn3)})
        connect(b, &QAbstractButton::clicked, this, [this, b] {
            search_->ShowReportOnClick(b->property("tag").toInt());
            Changed();
            stepSoon();
        });
    connect(ui_->DrvReopenBtn, &QAbstractButton::clicked, this, [this] {
        if (link_.connected && !link_.connected() && link_.reconnect)
            link_.reconnect();
        search_->CheckCMDIState(true);
        search_->LastRxTime = Now();
        Changed();
    });
    connect(&search_->Signals, &TDaliSearchSignals::Report, this,
            [this](bool modal, const QString &text, const QString &, const QString &b1, const QString &b2,
                   const QString &b3) { showReport(modal, text, b1, b2, b3); });
}

void TDaliCfgForm::makeTimers()
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("AutomatTimer"));
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &TDaliCfgForm::AutomatTimerTimer);
    // While the machine waits for a command's answer, the answer is looked for every 10 ms and
    // the machine steps as soon as it is in: a run of commands (a search, the addressing of a
    // bus) is paced by the device's answers, not by the 200 ms tick; the device's change brings
    // the look forward. Only while the tick runs.
    // A step that only moved to another state is followed the same way.
    answerTimer_ = new QTimer(this);
    answerTimer_->setObjectName(QStringLiteral("AnswerTimer"));
    answerTimer_->setInterval(10);
    connect(answerTimer_, &QTimer::timeout, this, &TDaliCfgForm::answerLook);
    // The device's answer is told as a change of the device, before the engine has filed it
    // into the object: the look follows right after.
    auto *project = new TProjectSignals(this);
    connect(project, &TProjectSignals::elementChanged, this, [this](TZRF8Element *e) {
        if (e == element_ && answerTimer_->isActive())
            QTimer::singleShot(0, this, &TDaliCfgForm::answerLook);
    });
}

TDaliCfgForm::~TDaliCfgForm() = default;

void TDaliCfgForm::applyTexts()
{
    setWindowTitle(element_ ? DeviceWindowTitle(*element_, T("DALIConfig/Title")) : T("DALIConfig/Title"));
    ui_->SearchGroup->setTitle(QStringLiteral(" ") + T("DALIConfig/Search") + QStringLiteral(" "));
    ui_->SearchStopBtn->setText(T("DALIConfig/StopBt"));
    ui_->SearchUnlockBtn->setText(T("DALIConfig/SUnlockBt"));
    ui_->SearchLockBtn->setText(T("DALIConfig/SLockBt"));
    ui_->SearchAdvanceBtn->setText(T("DALIConfig/SAdvance"));
    ui_->SearchAdvanceBtn->setToolTip(T("DALIConfig/SAdvanceHint"));
    ui_->searchWritechangesBtn->setText(T("DALIConfig/WriteGroupChangesBtn"));
    ui_->searchWritechangesBtn->setToolTip(T("DALIConfig/WriteGroupChangesHint"));
    ui_->SearchEraseChangesBtn->setText(T("DALIConfig/DiscardGroupChangesBtn"));
    ui_->SearchEraseChangesBtn->setToolTip(T("DALIConfig/DiscardGroupChangesHint"));
    ui_->SearchEraseLostLampsBtn->setText(T("DALIConfig/RemoveLampsBtn"));
    ui_->SearchEraseLostLampsBtn->setToolTip(T("DALIConfig/RemoveLampsHint"));
    ui_->SearchRepareGroupBtn->setText(T("DALIConfig/RepareGroups"));
    ui_->ZkratkyLAbel->setText(QStringLiteral("CG = ") + T("DALIConfig/CGdesc") + QStringLiteral("; AC = ") +
                               T("DALIConfig/ACdesc") + QStringLiteral("; A0-A63 = ") + T("DALIConfig/SAdesc") +
                               QStringLiteral("; G0-G15 = ") + T("DALIConfig/GRdesc") + QStringLiteral("."));
}

void TDaliCfgForm::buildAdvanceMenu()
{
    advanceMenu_ = new QMenu(this);
    advanceMenu_->setObjectName(QStringLiteral("SearchAdvancePopupMenu"));
    // Each twin takes its button's caption and Tag; its state-word bits alone show it, also when
    // its button gives way to another in a shared place.
    auto twin = [this](const char *name, QAbstractButton *b, int visibleBit, int otherBit) {
        QAction *a = advanceMenu_->addAction(b->text());
        a->setObjectName(QLatin1String(name));
        a->setProperty("tag", b->property("tag"));
        connect(a, &QAction::triggered, this, [this, a] { searchAction(a->property("tag").toInt()); });
        twins_.push_back({a, visibleBit, otherBit});
    };
    twin("SearchLockMenu", ui_->SearchLockBtn, DaliCtl::Lock, -1);
    twin("SearchUnlockMenu", ui_->SearchUnlockBtn, DaliCtl::Unlock, -1);
    twin("searchSAmenu", ui_->SearchSABtn, DaliCtl::ShortScan, DaliCtl::ShortRead);
    twin("searchNewMenu", ui_->SearchNewBtn, DaliCtl::New, DaliCtl::Scan);
    twin("SearchAllMenu", ui_->SearchAllBtn, DaliCtl::All, DaliCtl::ClearAll);
    twin("SearchEraseLostMenu", ui_->SearchEraseLostLampsBtn, DaliCtl::EraseLost, -1);
    twin("searchRepareGroupMenu", ui_->SearchRepareGroupBtn, DaliCtl::Repair, -1);
    advanceMenu_->addSeparator();
    betaMenu_ = advanceMenu_->addMenu(QStringLiteral("beta"));
    betaMenu_->setObjectName(QStringLiteral("SearchBetaSubMenu"));
    QAction *diag = betaMenu_->addAction(T("DALIConfig/SReadDiag"));
    diag->setObjectName(QStringLiteral("SearchReadDiagMenu"));
    diag->setProperty("tag", 50);
    connect(diag, &QAction::triggered, this, [this] { searchAction(50); });
}

void TDaliCfgForm::GroupListsUpdate()
{
    groupsTab_->ListsUpdate();
    busTab_->LampTreeUpdate();
}

void TDaliCfgForm::OpenLampEdit(int32_t slot, uint32_t cmd)
{
    if (slot < 0 || slot >= DaliSlot::Group0)
        return;
    TDaliLampEditModel model(*search_, slot, cmd);
    TDaliLampEditForm dialog(model, this);
    RunDialog(dialog);
    GroupListsUpdate();
    Changed();
}

void TDaliCfgForm::searchBtnClick(QAbstractButton *b)
{
    const int32_t tag = b->property("tag").toInt();
    if (tag != 9) {
        searchAction(tag);
        return;
    }
    // "...": the menu of the rarely used buttons under it; its "beta" part for the service
    // engineer and the developer, with a driver that has diagnostics.
    betaMenu_->menuAction()->setVisible((AppSetup.DbgMode || IsDbgFcnEnabled()) && search_->DaliDrvVersion >= 0x400);
    advanceMenu_->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void TDaliCfgForm::searchAction(int32_t tag)
{
    search_->ControlAction(tag);
    GroupListsUpdate();
    Changed();
    stepSoon();
}

void TDaliCfgForm::answerLook()
{
    if (!answerTimer_->isActive())
        return; // stepped meanwhile, or nothing awaited
    if (!timer_->isActive()) {
        answerTimer_->stop();
    } else if (search_->Volny()) {
        timer_->stop();
        stepMachine(uint32_t(sinceStep_.elapsed()), false);
    }
}

void TDaliCfgForm::stepSoon()
{
    // The installer's choice is taken up at once, not at the next tick.
    if (timer_->isActive())
        answerTimer_->start();
}

void TDaliCfgForm::btnsPanelDblClick()
{
    GroupListsUpdate();
    if (!(AppSetup.DbgFcnEn & (DBGFCN_ADVANCED | DBGFCN_DALI_BETA)))
        return;
    Unfold();
    resize(std::max(width(), 900), height());
    ui_->DebugStateLabel->show();
    ui_->PageControl->setTabVisible(0, true);
    ui_->PageControl->setTabVisible(ui_->PageControl->indexOf(consoleTab_), true);
    stateLinesUpdate();
}

bool TDaliCfgForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->BtnsPanel && event->type() == QEvent::MouseButtonDblClick) {
        btnsPanelDblClick();
        return true;
    }
    return TDeviceDialog::eventFilter(watched, event);
}

void TDaliCfgForm::showReport(bool modal, const QString &text, const QString &button1, const QString &button2,
                              const QString &button3)
{
    if (text.isEmpty()) {
        ui_->SearchMsgPanel->hide();
    } else {
        ui_->SearchMsgMemo->setPlainText(text);
        const QString texts[3] = {button1, button2, button3};
        QPushButton *buttons[3] = {ui_->SearchMsgBtn1, ui_->SearchMsgBtn2, ui_->SearchMsgBtn3};
        for (int k = 0; k < 3; ++k) {
            buttons[k]->setText(texts[k]);
            buttons[k]->setVisible(!texts[k].isEmpty());
        }
        ui_->SearchMsgPanel->show();
        ui_->SearchMsgPanel->raise();
        placeReport();
        // Enter answers with the first button.
        if (!texts[0].isEmpty())
            buttons[0]->setFocus();
    }
    const bool enabled = text.isEmpty() || !modal;
    ui_->BtnsPanel->setEnabled(enabled);
    ui_->SensPanel->setEnabled(enabled);
}

void TDaliCfgForm::placeReport()
{
    QWidget *p = ui_->SearchMsgPanel;
    if (!p->isVisible())
        return;
    const int w = std::min(width() - 40, std::max(p->sizeHint().width(), 600));
    const int h = std::min(height() - 40, p->sizeHint().height());
    p->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void TDaliCfgForm::resizeEvent(QResizeEvent *event)
{
    TDeviceDialog::resizeEvent(event);
    placeReport();
}

void TDaliCfgForm::AutomatTimerTimer()
{
    timer_->stop();
    stepMachine(200, true);
}

void TDaliCfgForm::stepMachine(uint32_t deltaMs, bool tick)
{
    answerTimer_->stop();
    sinceStep_.start();
    const int32_t state = search_->AState;
    if (releasing_) {
        // Closing: the machine releases the bus, the window's ticks its clock (200 ms each).
        if (tick)
            ++releaseTicks_;
        if (search_->CloseStep(releaseTicks_ * 200, deltaMs)) {
            releasing_ = false;
            TDeviceDialog::done(releaseResult_);
            return;
        }
    } else {
        search_->TimeProcess(deltaMs);
    }
    if (search_->LampsChanged) {
        search_->LampsChanged = false;
        GroupListsUpdate();
    }
    stateLinesUpdate();
    Changed();
    timer_->start();
    // A step that went on to another state without sending has its next step due at once too.
    if (!search_->Volny() || search_->AState != state)
        answerTimer_->start();
}

void TDaliCfgForm::stateLinesUpdate()
{
    if (search_->DaliACObject && ui_->DbgDaliACState->isVisibleTo(this)) {
        QString state;
        DaliAcStateToStr(search_->DaliACObject, 0x5F, state);
        ui_->DbgDaliACState->setText(state.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("  ")));
    }
    if (ui_->DebugStateLabel->isVisibleTo(this)) {
        const TDALISEARCH &m = *search_;
        auto h2 = [](int32_t v) {
            return QStringLiteral("%1").arg(uint32_t(v) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        };
        ui_->DebugStateLabel->setText(
            QStringLiteral("AState/SearchAState/SearchIndex/ShortA/LastRx:  ") +
            QStringLiteral("%1").arg(uint32_t(m.AState) & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper() +
            QStringLiteral(" / ") + h2(m.SearchAState) + QStringLiteral(" / ") + h2(m.SearchINDEX) +
            QStringLiteral(" / ") + h2(m.SearchSHORT) + QStringLiteral(" / ") + m.LastRxSlaveState);
    }
    if (debugTab_) {
        QString line;
        search_->GetDbgStateStr(0, line);
        debugTab_->StateLine(line);
    }
}

void TDaliCfgForm::updateWidgets()
{
    const bool comOpened = !link_.connected || link_.connected();
    // The lamp counts first, from the slots and the controller's table as they are now: a group
    // change or an erase since the last refresh changes which buttons are wanted. A slot whose
    // state this changed is shown anew in the lists and the tree.
    std::array<uint8_t, DaliSlot::Group0> states;
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        states[size_t(i)] = search_->Lamps[size_t(i)].ConfigState;
    search_->GetControlAvailable(0, true, true);
    for (int32_t i = 0; i < DaliSlot::Group0; ++i)
        if (search_->Lamps[size_t(i)].ConfigState != states[size_t(i)]) {
            GroupListsUpdate();
            break;
        }
    controls_ = search_->ControlsWord(comOpened);
    const uint32_t f = controls_;
    auto vis = [&](int bit) { return (f >> bit & 1) != 0; };
    auto en = [&](int bit) { return (f >> (bit + 16) & 1) != 0; };
    auto apply = [&](QWidget *w, int bit, bool shown) {
        w->setVisible(shown);
        w->setEnabled(en(bit));
    };
    apply(ui_->SearchStopBtn, DaliCtl::Stop, vis(DaliCtl::Stop));
    const int32_t saTag = ui_->SearchSABtn->property("tag").toInt();
    apply(ui_->SearchSABtn, saTag == 6 ? DaliCtl::ShortRead : DaliCtl::ShortScan,
          vis(saTag == 6 ? DaliCtl::ShortRead : DaliCtl::ShortScan));
    apply(ui_->SearchNewBtn, saTag == 6 ? DaliCtl::Scan : DaliCtl::New, vis(saTag == 6 ? DaliCtl::Scan : DaliCtl::New));
    const int allBit = saTag == 6 ? DaliCtl::ClearAll : DaliCtl::All;
    apply(ui_->SearchAllBtn, allBit, vis(allBit) && !vis(DaliCtl::Advance));
    apply(ui_->SearchAdvanceBtn, DaliCtl::Advance, vis(DaliCtl::Advance));
    apply(ui_->searchWritechangesBtn, DaliCtl::Write, vis(DaliCtl::Write));
    apply(ui_->SearchEraseChangesBtn, DaliCtl::Discard, vis(DaliCtl::Discard));
    // Repair, erase lost, Unlock and Lock share one place: the first wanted in that order shows.
    bool taken = false;
    for (auto [w, bit] : {std::pair<QWidget *, int>{ui_->SearchRepareGroupBtn, DaliCtl::Repair},
                          {ui_->SearchEraseLostLampsBtn, DaliCtl::EraseLost},
                          {ui_->SearchUnlockBtn, DaliCtl::Unlock},
                          {ui_->SearchLockBtn, DaliCtl::Lock}}) {
        apply(w, bit, vis(bit) && !taken);
        taken = taken || vis(bit);
    }
    for (const TMenuTwin &t : twins_) {
        const bool other = t.otherBit >= 0;
        t.action->setVisible(vis(t.visibleBit) || (other && vis(t.otherBit)));
        t.action->setEnabled(en(t.visibleBit) || (other && en(t.otherBit)));
    }
    // The lost link or device: the panel turns red and offers the reconnect.
    const bool lost = f & DaliCtl::Lost;
    ui_->DrvReopenPanel->setVisible(lost);
    if (lost) {
        const bool link = !comOpened;
        ui_->DrvReopenLabel->setText(link ? T("Base/State/ComRFILost") : T("Base/State/ComDeviceLost"));
        ui_->DrvReopenBtn->setText(link ? T("Base/State/ComTryConnectRFI") : T("Base/State/ComTryConnectToDevice"));
    }
    QPalette pal = ui_->SensPanel->palette();
    pal.setColor(QPalette::Window, lost ? QColor(0xFF, 0x40, 0x40) : QColor(0xA6, 0xCA, 0xF0));
    ui_->SensPanel->setPalette(pal);
    ui_->SearchGroup->setVisible(!lost);

    const TDALISEARCH::Progress &p = search_->SearchProgress;
    ui_->SearchProgress->setVisible(p.visible);
    ui_->SearchProgressLAbel->setVisible(p.visible);
    ui_->SearchProgress->setRange(p.minimum, p.maximum);
    ui_->SearchProgress->setValue(std::clamp(p.position, p.minimum, p.maximum));
    // The error state (a release not confirmed, no reply for long while busy) shows in red; the
    // style is set again only when the state changes.
    if (ui_->SearchProgress->property("error").toBool() != p.error) {
        ui_->SearchProgress->setProperty("error", p.error);
        ui_->SearchProgress->setStyleSheet(p.error ? QStringLiteral("QProgressBar::chunk { background: red; }")
                                                   : QString());
    }
    ui_->SearchProgressLAbel->setText(p.label);
    addrPanel_->mode = search_->AddrPanelMode;
    addrPanel_->update();
    setCursor(search_->AState >= 2 ? Qt::BusyCursor : Qt::ArrowCursor);
    if (groupsTab_)
        groupsTab_->ControlsUpdate();
    if (busTab_)
        busTab_->LampStateGridUpdate();
    if (diagTab_ && diagTab_->isVisible())
        diagTab_->DiagGridUpdate();
    if (debugTab_)
        debugTab_->TimerUpdate();
}

QString TDaliCfgForm::CheckInput()
{
    // The device's memory write carries nothing of the bus: a change kept with OK reaches the
    // gear only by this window's write run, so the installer must know it waits.
    const int32_t pending = search_->PendingBusChanges();
    if (pending <= 0)
        return QString();
    const QString write = T("DALIConfig/WriteGroupChangesBtn");
    const QString text = T("DALIConfig/PendingOnOk").arg(pending).arg(write);
    if (Prompt().Ask(TPromptKind::Question, windowTitle(), text, TPromptAnswer::Yes) == TPromptAnswer::Yes)
        return QString();
    if (ui_->searchWritechangesBtn->isVisible() && ui_->searchWritechangesBtn->isEnabled())
        ui_->searchWritechangesBtn->setFocus();
    return T("DALIConfig/PendingHint").arg(write);
}

QString TDaliCfgForm::WriteSettings(const TWriteProgress &)
{
    search_->SaveLampsToElement();
    return QString();
}

void TDaliCfgForm::done(int r)
{
    if (releasing_)
        return;
    // Still holding the bus: release it first and close once the driver confirms (the timer
    // goes on meanwhile; nothing waits in a nested loop).
    if (online_ && (search_->AState > 0 || search_->SearchAState > 0)) {
        search_->ShowReportOnClick(16); // a report still shown goes away
        if (!search_->BeginClose()) {
            timer_->stop();
            answerTimer_->stop();
            TDeviceDialog::done(r);
            return;
        }
        releasing_ = true;
        releaseResult_ = r;
        releaseTicks_ = 0;
        ui_->SensPanel->setEnabled(false);
        ui_->BtnsPanel->setEnabled(false);
        if (!timer_->isActive())
            timer_->start();
        return;
    }
    timer_->stop();
    answerTimer_->stop();
    TDeviceDialog::done(r);
}

int32_t ShowDaliCfgForm(TZRF8Element *element, bool online, const TDaliCfgLink &link, QWidget *owner)
{
    if (!element)
        return -1;
    TDaliCfgForm form(element, online, link, owner);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
