/*
 * Shows the registry's current log and edits it in place, keeping no copy of its own. An edit, a
 * command or a read goes to the log or the registry first, then Redraw maps the whole log back, so
 * the controls show the log and not the last click. While Redraw runs, redrawing_ makes
 * GrConfigChange ignore the signals it causes. The constructor fills the lists in which Redraw
 * looks up values; ShowFor then makes a log current, draws it and starts the timer.
 */
#include "devconfig/ui/DiagLogForm.h"

#include "ui_DiagLogForm.h"

#include "base/LanguageTexts.h"
#include "base/ui/LineChartView.h"
#include "devconfig/DiagLogPanel.h"
#include "model/DiagnosticLog.h"
#include "model/Element.h"

#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace {

TZrf8DiagLog *Registry() { return DiagLogRegistry(); }

// The value is stored as a uint, the type SelectValue searches with, so the two have to change
// together.
void FillCombo(QComboBox *c, const std::vector<TDiagLogItem> &items)
{
    c->clear();
    for (const TDiagLogItem &i : items)
        c->addItem(i.Text, QVariant::fromValue(uint(i.Value)));
}

// A value the list lacks gives index -1, which leaves the combo blank instead of showing a wrong
// entry.
void SelectValue(QComboBox *c, uint32_t v)
{
    const int i = c->findData(QVariant::fromValue(uint(v)));
    c->setCurrentIndex(i);
}

} // namespace

TDiagLogForm::TDiagLogForm(QWidget *parent) : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::TDiagLogForm>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("DiagLogForm"));
    chart_ = new TLineChartView(ui_->ChartTab);
    chart_->setObjectName(QStringLiteral("DiagLogChart"));
    ui_->ChartLayout->addWidget(chart_);
    ui_->PageControl->setCurrentWidget(ui_->LoggerTab);
    // The captions in the language of the program (the form's own are placeholders).
    setWindowTitle(LngText(QStringLiteral("DiagLog/Title")));
    for (const auto &[tab, path] : {std::pair<QWidget *, const char *>{ui_->ServisTab, "DiagLog/ServiceData"},
                                    {ui_->TableTab, "DiagLog/ValueTable"},
                                    {ui_->ChartTab, "DiagLog/Chart"},
                                    {ui_->DebugTab, "DiagLog/DebugInfo"}}) {
        for (QTabWidget *pages : findChildren<QTabWidget *>())
            if (pages->indexOf(tab) >= 0)
                pages->setTabText(pages->indexOf(tab), LngText(QLatin1String(path)));
    }
    ui_->ConfigPanel->setTitle(LngText(QStringLiteral("DiagLog/Config")));
    ui_->ChannelPanel->setTitle(LngText(QStringLiteral("DiagLog/Channels")));
    ui_->PeriodLabel->setText(LngText(QStringLiteral("DiagLog/Period")));
    ui_->SampleCountLabel->setText(LngText(QStringLiteral("DiagLog/SampleCount")));
    QComboBox *combos[8] = {ui_->ChannelCombo0, ui_->ChannelCombo1, ui_->ChannelCombo2, ui_->ChannelCombo3,
                            ui_->ChannelCombo4, ui_->ChannelCombo5, ui_->ChannelCombo6, ui_->ChannelCombo7};
    std::copy(std::begin(combos), std::end(combos), channelCombos_);

    // Every configuration control writes its byte through its tag.
    auto byItem = [this](QComboBox *c) {
        // activated fires for the user's choice only, not for setCurrentIndex, so mapping the log
        // does not come back through here. The slider's valueChanged below does, which is why
        // redrawing_ is needed.
        connect(c, &QComboBox::activated, this, [this, c](int) { GrConfigChange(c, int(c->currentData().toUInt())); });
    };
    for (QComboBox *c : channelCombos_)
        byItem(c);
    for (QComboBox *c : {ui_->SyncCombo, ui_->SampleCountCombo, ui_->TriggerDelayCombo, ui_->TriggerMinCombo,
                         ui_->TriggerMaxCombo, ui_->TriggerTypeCombo})
        byItem(c);
    connect(ui_->PeriodTrackBar, &QSlider::valueChanged, this,
            [this](int p) { GrConfigChange(ui_->PeriodTrackBar, p); });

    connect(ui_->ReadStateButton, &QPushButton::clicked, this, [this] { ReadData(true); });
    connect(ui_->ReadDataButton, &QPushButton::clicked, this, [this] { ReadData(false); });
    connect(ui_->SendCmdButton, &QPushButton::clicked, this, [this] { Send(DiagLog::CmdConfigOnly); });
    connect(ui_->TriggerButton, &QPushButton::clicked, this, [this] { Send(DiagLog::CmdTrigger); });
    connect(ui_->StopButton, &QPushButton::clicked, this, [this] { Send(DiagLog::CmdStop); });
    connect(ui_->ConfigSendButton, &QPushButton::clicked, this, [this] { Send(DiagLog::CmdSendConfig); });
    connect(ui_->PresetSendButton, &QPushButton::clicked, this, [this] {
        const int i = ui_->PresetCombo->currentIndex();
        if (i < 0)
            return;
        Send(DiagLogPresetCommand({ui_->PresetCombo->itemText(i), ui_->PresetCombo->itemData(i).toUInt()}));
    });
    connect(ui_->FilterWriteButton, &QPushButton::clicked, this, [this] {
        if (ui_->FilterCombo->currentIndex() >= 0)
            Send(DiagLogFilterCommand(ui_->FilterCombo->currentIndex()));
    });
    // A click on the sample-count label asks for the largest log.
    ui_->SampleCountLabel->installEventFilter(this);
    ui_->SampleCountLabel->setCursor(Qt::PointingHandCursor);

    RefreshTimer = new QTimer(this);
    RefreshTimer->setInterval(1000);
    connect(RefreshTimer, &QTimer::timeout, this, &TDiagLogForm::RefreshTimerTimer);
    FillListsOnce();
}

// Defaulted here, where ui_DiagLogForm.h is included, because unique_ptr needs the complete form
// type to delete it.
TDiagLogForm::~TDiagLogForm() = default;

// Asked anew on each use, as ShowFor can make another log current; null without a registry or a
// current log.
TZrf8DiagLogData *TDiagLogForm::Log() const { return Registry() ? Registry()->DLD : nullptr; }

void TDiagLogForm::FillListsOnce()
{
    if (listsFilled_)
        return;
    listsFilled_ = true;
    const std::vector<TDiagLogItem> sources = DiagLogSourceItems();
    for (QComboBox *c : channelCombos_)
        FillCombo(c, sources);
    FillCombo(ui_->SyncCombo, DiagLogSyncItems());
    std::vector<TDiagLogItem> counts, bytes;
    // Counting down puts 2048 at index 0, which eventFilter relies on to pick the largest count.
    for (int n = 2048; n >= 1; --n)
        counts.push_back({QString::number(n) + QLatin1Char('x'), uint32_t(n)});
    for (int n = 255; n >= 0; --n)
        bytes.push_back({QString::number(n), uint32_t(n)});
    FillCombo(ui_->SampleCountCombo, counts);
    for (QComboBox *c : {ui_->TriggerDelayCombo, ui_->TriggerMinCombo, ui_->TriggerMaxCombo})
        FillCombo(c, bytes);
    FillCombo(ui_->TriggerTypeCombo, DiagLogTriggerItems());
    FillCombo(ui_->PresetCombo, DiagLogPresets());
    // A combo selects its first item when it is filled; clearing that keeps the preset button from
    // sending one nobody chose.
    ui_->PresetCombo->setCurrentIndex(-1);
    ui_->FilterCombo->addItems(DiagLogFilterItems());
}

int TDiagLogForm::ShowFor(TZRF8Element *element)
{
    TZrf8DiagLog *reg = Registry();
    if (!reg || !element)
        return -1;
    TZrf8DiagLogData *log = reg->DiagLogDataSwitchTo(element, true);
    if (!log)
        return -1;
    setWindowTitle(LngText(QStringLiteral("DiagLog/Title")) + QStringLiteral(" - ") + log->TabCaption);
    Redraw();
    show();
    raise();
    RefreshTimer->start();
    return 0;
}

void TDiagLogForm::ReadData(bool headerOnly)
{
    if (Registry())
        Registry()->ReadData(headerOnly);
    Redraw();
}

void TDiagLogForm::Send(uint32_t command)
{
    if (Registry())
        Registry()->SendCommand(command);
    Redraw();
}

// The control's tag tells DiagLogConfigChange which setting the value belongs to; a control
// without the property gives 0 and is ignored. The Redraw is needed because one byte can affect
// several controls: a channel set to none hides the combos after it.
void TDiagLogForm::GrConfigChange(QObject *control, int value)
{
    TZrf8DiagLogData *log = Log();
    const int tag = control->property("tag").toInt();
    if (redrawing_ || !log || tag < 1)
        return;
    DiagLogConfigChange(*log, tag, value);
    Redraw();
}

void TDiagLogForm::Redraw()
{
    // Set before the first control is touched and cleared last; otherwise the slider's signal
    // would write into the log and start a second Redraw inside this one.
    redrawing_ = true;
    GrConfigUpdate();
    GrGridUpdate();
    GrGraphUpdate();
    // Byte 11 is shared: its upper four bits are the filter, its lower four the top of the sample
    // count. 0x31 selects filter 3.
    if (TZrf8DiagLogData *log = Log())
        ui_->FilterCombo->setCurrentIndex(log->DiagLogCmd[11] >> 4);
    ui_->DebugLabel->setPlainText(Registry() ? Registry()->GetDebugString() : QString());
    redrawing_ = false;
}

void TDiagLogForm::GrConfigUpdate()
{
    TZrf8DiagLogData *log = Log();
    const auto cmd = [log](int i) { return log ? int(log->DiagLogCmd[size_t(i)]) : 0; };
    bool zeroSeen = false;
    QLabel *values[8] = {ui_->ValueLabel0, ui_->ValueLabel1, ui_->ValueLabel2, ui_->ValueLabel3,
                         ui_->ValueLabel4, ui_->ValueLabel5, ui_->ValueLabel6, ui_->ValueLabel7};
    const int inUse = log ? log->SampleSize() : 0;
    for (int c = 0; c < 8; ++c) {
        SelectValue(channelCombos_[c], uint32_t(cmd(c)));
        // The combos after the first channel set to none are hidden.
        channelCombos_[c]->setVisible(!zeroSeen);
        if (QWidget *l = findChild<QWidget *>(QStringLiteral("ChannelLabel%1").arg(c)))
            l->setVisible(!zeroSeen);
        // Updated after the visibility is set, so the first combo at none stays visible and can
        // take the next channel. With bytes 5, 0, 7 the combos 0 and 1 show and 2 to 7 are hidden.
        zeroSeen = zeroSeen || cmd(c) == 0;
        values[c]->setVisible(c < inUse);
        if (c < inUse)
            values[c]->setText(TZrf8DiagLogData::GetSampleValueString(log->Byte(c), log->GetSampleValue(-1, c, false)));
    }
    // The low byte comes first: 0x10 in byte 8 and 0x27 in byte 9 give 0x2710, which is 10000.
    const int period = cmd(8) | (cmd(9) << 8);
    ui_->PeriodEdit->setText(QString::number(period));
    // The normal colours come from the window's palette, since the edit's own may still carry red
    // or blue from the last period.
    QPalette pal = ui_->PeriodEdit->palette();
    pal.setColor(QPalette::Text, period < 10 ? QColor(Qt::red) : palette().color(QPalette::Text));
    pal.setColor(QPalette::Base, period >= 0xFF00 ? QColor(0xA6, 0xCA, 0xF0) : palette().color(QPalette::Base));
    ui_->PeriodEdit->setPalette(pal);
    // Looked up by the same two bytes as the period, so a period that is not in the sync list
    // leaves this combo blank.
    SelectValue(ui_->SyncCombo, uint32_t(period));
    ui_->PeriodTrackBar->setValue(DiagLogTrackPosition(period));
    // The mask drops the filter bits: with 0x31 in byte 11 and 0 in byte 10, 0x3100 becomes 0x100,
    // and 256x is selected.
    SelectValue(ui_->SampleCountCombo, uint32_t(((cmd(11) << 8) & 0xFFF) | cmd(10)));
    SelectValue(ui_->TriggerDelayCombo, uint32_t(cmd(12)));
    SelectValue(ui_->TriggerMinCombo, uint32_t(cmd(13)));
    SelectValue(ui_->TriggerMaxCombo, uint32_t(cmd(14)));
    SelectValue(ui_->TriggerTypeCombo, uint32_t(cmd(15)));
    ui_->ResultLabel->setText(log ? DiagLogResultText(*log) : QString());
    ui_->StateLabel->setText(log ? log->GetStateString(true) : QString());
    ui_->ConfigPanel->setEnabled(log != nullptr);
}

void TDiagLogForm::GrGridUpdate()
{
    QTableWidget *g = ui_->ValueGrid;
    const TDiagLogTable t = DiagLogTable(Log());
    g->clear();
    // The columns are set before the labels, since QTableWidget drops labels beyond its column
    // count. An empty table keeps one column and one row.
    g->setColumnCount(std::max(1, int(t.Header.size())));
    g->setHorizontalHeaderLabels(t.Header);
    g->setRowCount(std::max(1, int(t.Rows.size())));
    for (int r = 0; r < int(t.Rows.size()); ++r)
        for (int c = 0; c < int(t.Rows[size_t(r)].size()); ++c)
            g->setItem(r, c, new QTableWidgetItem(t.Rows[size_t(r)][c]));
    g->resizeColumnsToContents();
}

void TDiagLogForm::GrGraphUpdate()
{
    TZrf8DiagLogData *log = Log();
    chart_->setVisible(log != nullptr);
    const TDiagLogChart ch = DiagLogChart(log);
    std::vector<TLineChartView::TLine> lines;
    for (const TDiagLogSeries &s : ch.Series)
        lines.push_back({s.Title, s.Points});
    chart_->SetLines(lines, ch.XMin, ch.XMax);
}

void TDiagLogForm::RefreshTimerTimer()
{
    TZrf8DiagLog *reg = Registry();
    if (reg && reg->Processing()) {
        Redraw();
        reg->Change = false;
    }
}

bool TDiagLogForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->SampleCountLabel && event->type() == QEvent::MouseButtonRelease && Log()) {
        ui_->SampleCountCombo->setCurrentIndex(0);
        // setCurrentIndex does not fire activated, so the change is written by hand, as for a
        // user's choice.
        GrConfigChange(ui_->SampleCountCombo, int(ui_->SampleCountCombo->currentData().toUInt()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int ShowDiagLogForm(TZRF8Element *element, QWidget *owner)
{
    // QPointer turns null when the owner deletes the window, and the next call makes a new one.
    // While it lives, the owner given by later calls is ignored.
    static QPointer<TDiagLogForm> form;
    if (!element || !DiagLogRegistry())
        return -1;
    if (!form)
        form = new TDiagLogForm(owner);
    return form->ShowFor(element);
}
