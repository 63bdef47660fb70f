#include "devices/dali/ui/DaliDebugTab.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliSearch.h"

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

QString hx(uint64_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

QLineEdit *HexEdit(const char *name, int digits, const char *text, QWidget *parent)
{
    auto *e = new QLineEdit(QLatin1String(text), parent);
    e->setObjectName(QLatin1String(name));
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,%1}").arg(digits)), e));
    e->setFont(QFont(QStringLiteral("monospace")));
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('F'))));
    return e;
}

} // namespace

TDaliDebugTab::TDaliDebugTab(TDALISEARCH &search, QWidget *parent) : QWidget(parent), search_(search)
{
    setObjectName(QStringLiteral("tsDbgRCache"));
    auto *main = new QVBoxLayout(this);
    // The tools under the machine's state line: its caption follows the machine on every tick.
    stateGroup_ = new QGroupBox(this);
    stateGroup_->setObjectName(QStringLiteral("dbgStateGroup"));
    auto *tools = new QHBoxLayout(stateGroup_);
    auto button = [&](const char *name, const QString &text, bool keepsDown) {
        auto *b = new QPushButton(text, stateGroup_);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setCheckable(keepsDown);
        tools->addWidget(b);
        return b;
    };
    QPushButton *m6rd = button("dbgMem6ReadBtn", T("DALIConfig/DbgMem6Read"), false);
    QPushButton *m6wr = button("dbgMem6WriteBtn", T("DALIConfig/DbgMem6Write"), false);
    m6rd->setToolTip(T("DALIConfig/DbgMem6ReadHint"));
    m6wr->setToolTip(T("DALIConfig/DbgMem6WriteHint"));
    tools->addSpacing(12);
    rcacheBtn_ = button("dbgRCacheRefreshBtn", T("DALIConfig/DbgShowRCache"), true);
    logBtn_ = button("dbgShowLogBtn", T("DALIConfig/DbgShowLog"), true);
    cmdBtn_ = button("dbgShowCmdBtn", T("DALIConfig/DbgShowCmd"), true);
    tools->addStretch(1);
    main->addWidget(stateGroup_);

    // The driver command: its bytes as hex, presets, the reference lists of its fields.
    topPanel_ = new QWidget(this);
    topPanel_->setObjectName(QStringLiteral("dbgTopPanel"));
    auto *topLay = new QVBoxLayout(topPanel_);
    topLay->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(T("DALIConfig/DbgCmdGroup"), topPanel_);
    group->setObjectName(QStringLiteral("dbgCmdGroup"));
    topLay->addWidget(group);
    auto *g = new QGridLayout(group);
    hexEdit_ = HexEdit("dbgCmdHEXEdit", 24, TDaliDbgCmdEditor::DefaultCommand, group);
    presets_ = new QComboBox(group);
    presets_->setObjectName(QStringLiteral("dbgCmdHEXPresetCombo"));
    for (const TDaliDbgChoice &p : TDaliDbgCmdEditor::Presets())
        presets_->addItem(p.Text);
    presets_->setCurrentIndex(-1);
    presets_->setPlaceholderText(T("DALIConfig/DbgCmdPresets"));
    // Long rows open wider than the closed list.
    presets_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    presets_->setMinimumContentsLength(20);
    presets_->view()->setMinimumWidth(presets_->view()->sizeHintForColumn(0) + 20);
    auto *send = new QPushButton(T("DALIConfig/DbgCmdSend"), group);
    send->setObjectName(QStringLiteral("dbgCmdButton"));
    send->setAutoDefault(false);
    send->setToolTip(T("DALIConfig/DbgCmdSendHint"));
    auto *wrFwd = new QPushButton(T("DALIConfig/DbgWrRCacheFwd"), group);
    wrFwd->setObjectName(QStringLiteral("dbgWrRCacheBtn"));
    wrFwd->setAutoDefault(false);
    wrFwd->setToolTip(T("DALIConfig/DbgWrRCacheFwdHint"));
    for (QPushButton *b : {send, wrFwd})
        b->setMinimumWidth(b->sizeHint().width()); // the lists give way first
    dataEdit_ = HexEdit("dbgCmdDataEdit", 16, TDaliDbgCmdEditor::DefaultData, group);
    g->addWidget(hexEdit_, 0, 0, 1, 3);
    g->addWidget(presets_, 0, 3, 1, 3);
    g->addWidget(send, 0, 6);
    g->addWidget(wrFwd, 0, 7);
    static const char *const names[TDaliDbgCmdEditor::Count] = {
        "dbgCmdTypeCombo", "dbgCmd0IndexCombo", "dbgCMD1Combo", "dbgCMD2Combo", "dbgCmdReadRCacheCombo",
        "dbgCmd4Combo",    "dbgCMD5Combo",      "dbgCMD6Combo", "dbgCmd7Combo"};
    for (int k = 0; k < TDaliDbgCmdEditor::Count; ++k) {
        auto *c = new QComboBox(group);
        c->setObjectName(QLatin1String(names[k]));
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c->setMinimumContentsLength(6);
        combos_[k] = c;
        g->addWidget(c, 1 + k / 5, k % 5 + (k >= 5 ? 1 : 0));
        connect(c, &QComboBox::activated, this, [this, k](int row) { comboChosen(k, row); });
    }
    g->addWidget(dataEdit_, 2, 0);
    g->setColumnStretch(8, 1);
    main->addWidget(topPanel_);
    topPanel_->hide();
    fillCombos();

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("dbgRCacheGrid"));
    grid_->setColumnCount(4);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 60);
    grid_->setColumnWidth(1, 180);
    grid_->setColumnWidth(2, 150);
    main->addWidget(grid_, 1);
    grid_->hide();
    main->addStretch(0);

    // The log lives beside the pages so it stays in sight whichever page is open.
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
    logMemo_->viewport()->installEventFilter(this);
    logLay->addWidget(perVarLabel_);
    logLay->addWidget(logMemo_, 1);
    logPanel_->hide();

    connect(m6rd, &QPushButton::clicked, this, [this] { search_.DaliACMB2.ReadFromDevice(); });
    connect(m6wr, &QPushButton::clicked, this, [this] { search_.DaliACMB2.WriteToDevice(); });
    // The three views stay shown once asked for.
    connect(rcacheBtn_, &QPushButton::clicked, this, [this] {
        rcacheBtn_->setChecked(true);
        if (grid_->isVisible())
            return;
        grid_->show();
        // The window grows downwards to show a useful part of the 67 rows.
        QWidget *w = window();
        // Within the screen and within the 768-line screens the program is made for.
        const int room = std::min(w->screen() ? w->screen()->availableGeometry().height() - 40 : w->height(), 720);
        w->resize(w->width(), std::min(w->height() + 12 * grid_->verticalHeader()->defaultSectionSize(),
                                       std::max(room, w->height())));
        TimerUpdate();
    });
    connect(logBtn_, &QPushButton::clicked, this, [this] { showLog(); });
    connect(cmdBtn_, &QPushButton::clicked, this, [this] {
        cmdBtn_->setChecked(true);
        topPanel_->show();
    });
    connect(hexEdit_, &QLineEdit::textChanged, this, [this](const QString &t) { search_.dbgCmdEdit(20, 0, t); });
    connect(presets_, &QComboBox::activated, this, [this](int row) {
        hexEdit_->setText(TDaliDbgCmdEditor::PresetCommand(presets_->itemText(row)));
        presets_->setCurrentIndex(-1);
    });
    connect(send, &QPushButton::clicked, this, [this] { search_.dbgProcess(true); });
    connect(wrFwd, &QPushButton::clicked, this, [this] {
        if (search_.RCFWDWriteByStr(hexEdit_->text()) && Changed)
            Changed();
    });
    search_.dbgCmdEdit(20, 0, hexEdit_->text());
}

void TDaliDebugTab::showLog()
{
    logBtn_->setChecked(true);
    if (logPanel_->isVisible())
        return;
    search_.LogEnabled = true;
    logShown_ = search_.Log.size();
    logPanel_->show();
    // The window grows by the log's width, as far as the screen allows.
    QWidget *w = window();
    const int room = std::min(w->screen() ? w->screen()->availableGeometry().width() - 10 : w->width(), 1356);
    const int want = w->width() + logPanel_->sizeHint().width() + 10;
    w->resize(std::min(want, std::max(room, w->width())), w->height());
    TimerUpdate();
}

bool TDaliDebugTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == logMemo_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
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
        if (c->count() != int(rows.size()) || (c->count() > 0 && c->itemText(0) != rows.front().Text)) {
            c->clear();
            for (const TDaliDbgChoice &r : rows)
                c->addItem(r.Text, r.Value);
        }
        c->setCurrentIndex(editor_.Current(TDaliDbgCmdEditor::List(k)));
    }
}

void TDaliDebugTab::comboChosen(int list, int row)
{
    editor_.Choose(TDaliDbgCmdEditor::List(list), row);
    fillCombos();
}

void TDaliDebugTab::StateLine(const QString &line)
{
    // Cut to the page's width: a caption sets the group's least width, and the line grows with
    // the last reply.
    const QString shown =
        stateGroup_->fontMetrics().elidedText(line, Qt::ElideRight, std::max(stateGroup_->width() - 30, 200));
    if (stateGroup_->title() != shown)
        stateGroup_->setTitle(shown);
    if (stateGroup_->toolTip() != line)
        stateGroup_->setToolTip(line);
}

void TDaliDebugTab::TimerUpdate()
{
    if (grid_->isVisible()) {
        const TDaliGrid g = search_.RCShowInGrid();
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
        for (; logShown_ < search_.Log.size(); ++logShown_)
            logMemo_->appendPlainText(search_.Log[logShown_]);
        const uint64_t v = search_.SearchPerVarChanged;
        perVarLabel_->setText(QStringLiteral("PerVarChanged: 0x") + hx(v >> 32, 8) + hx(v & 0xFFFFFFFFu, 8));
    }
}
