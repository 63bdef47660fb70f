/*
 * Gives developers the controller's memory 6, the reply cache, the communication log and a driver
 * command editor, all working on one search object. The constructor fetches the widgets, fills
 * texts and lists, and connects the signals last, then hands the first command over itself.
 * Command panel, grid and log start hidden, and each appears when its button is clicked. From then
 * on TimerUpdate copies the cache and the new log lines into the visible views, with logShown_
 * marking how far the log has been copied.
 */
#include "devices/dali/ui/DaliDebugTab.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliSearch.h"
#include "ui_DaliDebugTab.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

// Pads with zeros but never cuts: 0x1A with 4 digits gives "001A", while a value longer than the
// width keeps all its digits.
QString hx(uint64_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// An edit of hex digits in a fixed-width font, wide enough for all of them.
void SetUpHexEdit(QLineEdit *e, int digits, const char *text)
{
    // The pattern below takes from zero up to the full count of digits, so an empty or half-typed
    // edit is valid input too.
    e->setText(QLatin1String(text));
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,%1}").arg(digits)), e));
    e->setFont(QFont(QStringLiteral("monospace")));
    // Measured after the font is set, since the metrics follow the widget's font. The two extra
    // characters leave room for the frame, so 24 digits get the width of 26.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('F'))));
}

} // namespace

TDaliDebugTab::TDaliDebugTab(TDALISEARCH &search, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TDaliDebugTab>()), search_(search)
{
    // The widgets exist from here on, so no pointer below can be taken earlier.
    ui_->setupUi(this);
    // The tools under the machine's state line: its caption follows the machine on every tick.
    stateGroup_ = ui_->dbgStateGroup;
    rcacheBtn_ = ui_->dbgRCacheRefreshBtn;
    logBtn_ = ui_->dbgShowLogBtn;
    cmdBtn_ = ui_->dbgShowCmdBtn;
    // The driver command: its bytes as hex, presets, the reference lists of its fields.
    topPanel_ = ui_->dbgTopPanel;
    hexEdit_ = ui_->dbgCmdHEXEdit;
    dataEdit_ = ui_->dbgCmdDataEdit;
    presets_ = ui_->dbgCmdHEXPresetCombo;
    // The index in this array is the list number given to TDaliDbgCmdEditor::List, so the order
    // here has to match the editor's.
    combos_[0] = ui_->dbgCmdTypeCombo;
    combos_[1] = ui_->dbgCmd0IndexCombo;
    combos_[2] = ui_->dbgCMD1Combo;
    combos_[3] = ui_->dbgCMD2Combo;
    combos_[4] = ui_->dbgCmdReadRCacheCombo;
    combos_[5] = ui_->dbgCmd4Combo;
    combos_[6] = ui_->dbgCMD5Combo;
    combos_[7] = ui_->dbgCMD6Combo;
    combos_[8] = ui_->dbgCmd7Combo;
    grid_ = ui_->dbgRCacheGrid;
    setTexts();
    setUpCommand();
    topPanel_->hide();
    fillCombos();
    grid_->setColumnCount(4);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setColumnWidth(0, 60);
    grid_->setColumnWidth(1, 180);
    grid_->setColumnWidth(2, 150);
    grid_->hide();
    buildLogPanel();
    connectTools();
    // The default text was set before connectTools connected textChanged, so that signal never
    // reported it. Without this call the search object would not get the command until the first
    // edit.
    search_.dbgCmdEdit(20, 0, hexEdit_->text());
}

// Defined here because destroying ui_ needs the complete Ui type, which the header only declares.
TDaliDebugTab::~TDaliDebugTab() = default;

void TDaliDebugTab::setTexts()
{
    ui_->dbgMem6ReadBtn->setText(T("DALIConfig/DbgMem6Read"));
    ui_->dbgMem6WriteBtn->setText(T("DALIConfig/DbgMem6Write"));
    ui_->dbgMem6ReadBtn->setToolTip(T("DALIConfig/DbgMem6ReadHint"));
    ui_->dbgMem6WriteBtn->setToolTip(T("DALIConfig/DbgMem6WriteHint"));
    rcacheBtn_->setText(T("DALIConfig/DbgShowRCache"));
    logBtn_->setText(T("DALIConfig/DbgShowLog"));
    cmdBtn_->setText(T("DALIConfig/DbgShowCmd"));
    ui_->dbgCmdGroup->setTitle(T("DALIConfig/DbgCmdGroup"));
    presets_->setPlaceholderText(T("DALIConfig/DbgCmdPresets"));
    ui_->dbgCmdButton->setText(T("DALIConfig/DbgCmdSend"));
    ui_->dbgCmdButton->setToolTip(T("DALIConfig/DbgCmdSendHint"));
    ui_->dbgWrRCacheBtn->setText(T("DALIConfig/DbgWrRCacheFwd"));
    ui_->dbgWrRCacheBtn->setToolTip(T("DALIConfig/DbgWrRCacheFwdHint"));
}

// The command's edits and presets; its reference lists choose the fields.
void TDaliDebugTab::setUpCommand()
{
    // 24 hex digits hold a command of 12 bytes; the data edit below takes 16 digits, or 8 bytes.
    SetUpHexEdit(hexEdit_, 24, TDaliDbgCmdEditor::DefaultCommand);
    for (const TDaliDbgChoice &p : TDaliDbgCmdEditor::Presets())
        presets_->addItem(p.Text);
    // No row stays chosen, so the closed list shows its placeholder text.
    presets_->setCurrentIndex(-1);
    // Long rows open wider than the closed list.
    presets_->view()->setMinimumWidth(presets_->view()->sizeHintForColumn(0) + 20);
    for (QPushButton *b : {ui_->dbgCmdButton, ui_->dbgWrRCacheBtn})
        b->setMinimumWidth(b->sizeHint().width()); // the lists give way first
    SetUpHexEdit(dataEdit_, 16, TDaliDbgCmdEditor::DefaultData);
    for (int k = 0; k < TDaliDbgCmdEditor::Count; ++k)
        connect(combos_[k], &QComboBox::activated, this, [this, k](int row) { comboChosen(k, row); });
}

// The log lives beside the pages so it stays in sight whichever page is open.
void TDaliDebugTab::buildLogPanel()
{
    // The page is the parent until the window places the panel elsewhere, so Qt deletes it in
    // either case.
    logPanel_ = new QWidget(this);
    logPanel_->setObjectName(QStringLiteral("dbgLogPanel"));
    auto *logLay = new QVBoxLayout(logPanel_);
    logLay->setContentsMargins(0, 0, 0, 0);
    perVarLabel_ = new QLabel(logPanel_);
    perVarLabel_->setObjectName(QStringLiteral("DbgPerVarChangedLabel"));
    logMemo_ = new QPlainTextEdit(logPanel_);
    logMemo_->setObjectName(QStringLiteral("logMemo"));
    logMemo_->setReadOnly(true);
    logMemo_->setFont(QFont(QStringLiteral("monospace")));
    logMemo_->setMinimumWidth(logMemo_->fontMetrics().horizontalAdvance(QString(44, QLatin1Char('0'))));
    logMemo_->setToolTip(T("DALIConfig/DbgLogHint"));
    // Mouse events of a text edit arrive at its viewport, so a filter on the memo itself would
    // miss the double click.
    logMemo_->viewport()->installEventFilter(this);
    logLay->addWidget(perVarLabel_);
    logLay->addWidget(logMemo_, 1);
    logPanel_->hide();
}

void TDaliDebugTab::connectTools()
{
    connect(ui_->dbgMem6ReadBtn, &QPushButton::clicked, this, [this] { search_.DaliACMB2.ReadFromDevice(); });
    connect(ui_->dbgMem6WriteBtn, &QPushButton::clicked, this, [this] { search_.DaliACMB2.WriteToDevice(); });
    // The three views stay shown once asked for.
    connect(rcacheBtn_, &QPushButton::clicked, this, [this] {
        // A click toggles a checkable button, so a second click would untick it while the grid
        // stays open.
        rcacheBtn_->setChecked(true);
        if (grid_->isVisible())
            return;
        grid_->show();
        // The window grows downwards to show a useful part of the 67 rows.
        QWidget *w = window();
        // Within the screen and within the 768-line screens the program is made for.
        const int room = std::min(w->screen() ? w->screen()->availableGeometry().height() - 40 : w->height(), 720);
        // The height grows by 12 rows up to room and never shrinks. With 1040 usable pixels room
        // is 720: a window 600 high with 20-pixel rows asks for 840 and gets 720, while one
        // already 800 high stays at 800.
        w->resize(w->width(), std::min(w->height() + 12 * grid_->verticalHeader()->defaultSectionSize(),
                                       std::max(room, w->height())));
        // Fills the grid at once instead of on the next tick. It has to follow show(), because
        // TimerUpdate passes over a hidden grid.
        TimerUpdate();
    });
    connect(logBtn_, &QPushButton::clicked, this, [this] { showLog(); });
    connect(cmdBtn_, &QPushButton::clicked, this, [this] {
        cmdBtn_->setChecked(true);
        topPanel_->show();
    });
    connect(hexEdit_, &QLineEdit::textChanged, this, [this](const QString &t) { search_.dbgCmdEdit(20, 0, t); });
    connect(presets_, &QComboBox::activated, this, [this](int row) {
        // Changing the text fires textChanged, so a preset reaches the search object the same way
        // as typed digits.
        hexEdit_->setText(TDaliDbgCmdEditor::PresetCommand(presets_->itemText(row)));
        presets_->setCurrentIndex(-1);
    });
    connect(ui_->dbgCmdButton, &QPushButton::clicked, this, [this] { search_.dbgProcess(true); });
    connect(ui_->dbgWrRCacheBtn, &QPushButton::clicked, this, [this] {
        // Changed runs only when the write reports success and a callback is set.
        if (search_.RCFWDWriteByStr(hexEdit_->text()) && Changed)
            Changed();
    });
}

void TDaliDebugTab::showLog()
{
    logBtn_->setChecked(true);
    // A log already in view is left as it is; going on would move logShown_ and skip lines not yet
    // copied.
    if (logPanel_->isVisible())
        return;
    search_.LogEnabled = true;
    // Starts at the present end of the log, so the memo shows what is logged from now on and not
    // the earlier lines. It must be set before TimerUpdate below, which copies from this position.
    logShown_ = search_.Log.size();
    logPanel_->show();
    // The window grows by the log's width, as far as the screen allows.
    QWidget *w = window();
    const int room = std::min(w->screen() ? w->screen()->availableGeometry().width() - 10 : w->width(), 1356);
    const int want = w->width() + logPanel_->sizeHint().width() + 10;
    // The width follows the same rule as the height for the grid. On a screen 1920 wide room is
    // 1356: a window of 1000 with a panel of 400 asks for 1410 and gets 1356, and one already 1400
    // wide keeps its width.
    w->resize(std::min(want, std::max(room, w->width())), w->height());
    TimerUpdate();
}

bool TDaliDebugTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == logMemo_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Clears the memo alone. The log and logShown_ stay, so the cleared lines do not come back
        // on the next tick.
        logMemo_->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TDaliDebugTab::fillCombos()
{
    for (int k = 0; k < TDaliDbgCmdEditor::Count; ++k) {
        QComboBox *c = combos_[k];
        const QSignalBlocker quiet(c);
        const auto &rows = editor_.Rows(TDaliDbgCmdEditor::List(k));
        // Rows are rebuilt when their count or first text differs, so two sets that can follow
        // each other in one list have to differ in one of these. front() is reached only with
        // equal counts above zero, hence never on an empty set.
        if (c->count() != int(rows.size()) || (c->count() > 0 && c->itemText(0) != rows.front().Text)) {
            c->clear();
            for (const TDaliDbgChoice &r : rows)
                c->addItem(r.Text, r.Value);
        }
        // Set on every pass, even when the rows stayed, because the editor's current row may have
        // moved.
        c->setCurrentIndex(editor_.Current(TDaliDbgCmdEditor::List(k)));
    }
}

void TDaliDebugTab::comboChosen(int list, int row)
{
    editor_.Choose(TDaliDbgCmdEditor::List(list), row);
    // Refills every list and not just the one used, so rows or selections that depend on this
    // choice follow it.
    fillCombos();
}

void TDaliDebugTab::StateLine(const QString &line)
{
    // Cut to the page's width: a caption sets the group's least width, and the line grows with
    // the last reply.
    const QString shown =
        stateGroup_->fontMetrics().elidedText(line, Qt::ElideRight, std::max(stateGroup_->width() - 30, 200));
    // Title and tooltip are written only on a change, as this runs with every tick. The tooltip
    // keeps the whole line when the caption is cut.
    if (stateGroup_->title() != shown)
        stateGroup_->setTitle(shown);
    if (stateGroup_->toolTip() != line)
        stateGroup_->setToolTip(line);
}

void TDaliDebugTab::TimerUpdate()
{
    // isVisible is also false while another page covers this one, so the grid is not refreshed
    // then and catches up on the first tick after the page returns.
    if (grid_->isVisible()) {
        const TDaliGrid g = search_.RCShowInGrid();
        // The first fill takes this branch, which is where the header gets its labels; later ticks
        // with the same row count leave it alone.
        if (grid_->rowCount() != int(g.rows.size())) {
            grid_->setRowCount(int(g.rows.size()));
            grid_->setHorizontalHeaderLabels(g.header);
        }
        for (int r = 0; r < int(g.rows.size()); ++r)
            for (int c = 0; c < 4 && c < g.rows[size_t(r)].size(); ++c) {
                const QString &text = g.rows[size_t(r)][c];
                QTableWidgetItem *it = grid_->item(r, c);
                if (!it)
                    grid_->setItem(r, c, new QTableWidgetItem(text));
                else if (it->text() != text)
                    it->setText(text);
            }
    }
    if (logPanel_->isVisible()) {
        // Lines already cleared from the machine's log (a new window) start the count again.
        if (logShown_ > search_.Log.size())
            logShown_ = 0;
        // Appends just the lines added since the last tick and moves logShown_ along with them.
        for (; logShown_ < search_.Log.size(); ++logShown_)
            logMemo_->appendPlainText(search_.Log[logShown_]);
        const uint64_t v = search_.SearchPerVarChanged;
        // The 64-bit value is written as two halves of 8 digits: 0x100000002 shows as 00000001
        // followed by 00000002.
        perVarLabel_->setText(QStringLiteral("PerVarChanged: 0x") + hx(v >> 32, 8) + hx(v & 0xFFFFFFFFu, 8));
    }
}
