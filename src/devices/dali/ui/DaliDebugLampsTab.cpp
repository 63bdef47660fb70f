/*
 * Shows the search object's slots in a read-only grid and applies lamp commands to them. A choice
 * in one of the three command lists acts on the slot whose grid row is current, the row number
 * serving as slot number. After an applied command or a refresh the grid is rewritten first and
 * the Changed callback runs last, so its receiver finds the page already up to date. The slots
 * belong to the search object, which is held by reference and has to outlive the page.
 */
#include "devices/dali/ui/DaliDebugLampsTab.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliDebugLamps.h"
#include "devices/dali/DaliSearch.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

TDaliDebugLampsTab::TDaliDebugLampsTab(TDALISEARCH &search, QWidget *parent) : QWidget(parent), search_(search)
{
    setObjectName(QStringLiteral("tsDbgLamps"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    static const char *const names[3] = {"dbgLampsCmdCombo", "dbgLampsCmd2Combo", "dbgLampsCmd3Combo"};
    for (int k = 0; k < 3; ++k) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(names[k]));
        c->addItems(TDaliDebugLamps::Rows(TDaliDebugLamps::List(k)));
        c->setCurrentIndex(0);
        c->setMaxVisibleItems(24);
        combos_[k] = c;
        top->addWidget(c);
        // k is captured by value, so each list reports its own number after the loop has ended.
        connect(c, &QComboBox::activated, this, [this, k](int row) { commandChosen(k, row); });
    }
    auto *refreshBtn = new QPushButton(LngText(QStringLiteral("DALIConfig/DbgLampsRefresh")), this);
    refreshBtn->setObjectName(QStringLiteral("dbgLampsRefreshBtn"));
    refreshBtn->setAutoDefault(false);
    top->addWidget(refreshBtn);
    top->addStretch(1);
    main->addLayout(top);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("dbgLampsGrid"));
    grid_->setColumnCount(6);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setStretchLastSection(true);
    main->addWidget(grid_, 1);
    // Five widths serve six columns because the last one stretches over the space that is left.
    const int widths[5] = {40, 140, 110, 170, 190};
    GridUpdate();
    for (int c = 0; c < 5; ++c)
        grid_->setColumnWidth(c, widths[c]);
    connect(refreshBtn, &QPushButton::clicked, this, [this] { refresh(); });
    // The page filters its own events, so eventFilter gets the double clicks delivered to the page
    // itself.
    installEventFilter(this);
}

bool TDaliDebugLampsTab::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the page outside the grid reads the slots again, as "refresh" does.
    if (watched == this && event->type() == QEvent::MouseButtonDblClick) {
        refresh();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TDaliDebugLampsTab::refresh()
{
    // The slots have to be read before the grid is filled, as GridUpdate copies whatever they hold
    // at that moment.
    search_.MB2ToLamps();
    GridUpdate();
    if (Changed)
        Changed();
}

void TDaliDebugLampsTab::commandChosen(int list, int row)
{
    // Without a current cell this is -1. It is passed on as it is, and the result of Apply decides
    // whether anything follows.
    const int slot = grid_->currentRow();
    const bool applied = TDaliDebugLamps::Apply(search_, slot, TDaliDebugLamps::List(list), row);
    // All lists return to their first row, applied or not, so none shows a past command as if it
    // were the slot's state.
    for (QComboBox *c : combos_) {
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(0);
    }
    if (!applied)
        return;
    GridUpdate();
    // The command's row becomes current again after the update. A column of -1, meaning no current
    // cell, is replaced by column 0.
    grid_->setCurrentCell(slot, grid_->currentColumn() < 0 ? 0 : grid_->currentColumn());
    if (Changed)
        Changed();
}

void TDaliDebugLampsTab::GridUpdate()
{
    // Existing items are reused and written only when their text differs, which leaves selection
    // and scrolling alone. Rows added by setRowCount have no items yet, so those are created on
    // the first write.
    const TDaliGrid g = search_.LampsToGrid();
    if (grid_->rowCount() != int(g.rows.size()))
        grid_->setRowCount(int(g.rows.size()));
    for (int c = 0; c < g.header.size(); ++c) {
        QTableWidgetItem *h = grid_->horizontalHeaderItem(c);
        if (!h)
            grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(g.header[c]));
        else if (h->text() != g.header[c])
            h->setText(g.header[c]);
    }
    for (int r = 0; r < int(g.rows.size()); ++r)
        for (int c = 0; c < 6 && c < g.rows[size_t(r)].size(); ++c) {
            const QString &text = g.rows[size_t(r)][c];
            QTableWidgetItem *it = grid_->item(r, c);
            if (!it)
                grid_->setItem(r, c, new QTableWidgetItem(text));
            else if (it->text() != text)
                it->setText(text);
        }
}
