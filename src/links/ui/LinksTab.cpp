// The links tab.
#include "links/ui/LinksTab.h"

#include "base/EventChain.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/ModelShape.h"
#include "model/Object.h"
#include "ui_LinksTab.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include <algorithm>
#include <map>

// ---------------------------------------------------------------------------------------------
// The rows of one grid as a table model

class TLinksRowsModel : public QAbstractTableModel {
public:
    // The column count is fixed for the model's life. data() checks a column against this count
    // alone, so the cells of a row must cover it.
    TLinksRowsModel(int columns, QObject *parent) : QAbstractTableModel(parent), columns_(columns) {}

    // The reset drops the view's current row without a currentChanged signal. Callers therefore
    // note the row before, select it again afterwards and refresh the tools themselves.
    void SetRows(std::vector<TLinksRow> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    // A list shorter than the column count is allowed: headerData() gives an empty text for a
    // missing entry.
    void SetHeaders(const QStringList &h)
    {
        headers_ = h;
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    }
    const std::vector<TLinksRow> &Rows() const { return rows_; }
    // Gives null outside the rows, so the -1 of an invalid index can be passed straight in. The
    // pointer goes stale at the next SetRows.
    const TLinksRow *Row(int r) const { return r >= 0 && r < int(rows_.size()) ? &rows_[size_t(r)] : nullptr; }

    // The table is flat: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : columns_; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return headers_.value(section);
        return QVariant();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const TLinksRow *row = Row(index.row());
        if (!row || index.column() >= columns_)
            return QVariant();
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return row->Cells[size_t(c)];
        // The lowest byte is red: a tint of 0x0000FF gives QColor(255, 0, 0). Column 0 stays
        // without a tint.
        case Qt::BackgroundRole:
            // Colours are kept as 0xBBGGRR; 0 and 0x1FFFFFFF mean none.
            if (c >= 1 && row->Tint != 0 && row->Tint != 0x1FFFFFFF)
                return QColor(row->Tint & 0xFF, (row->Tint >> 8) & 0xFF, (row->Tint >> 16) & 0xFF);
            return QVariant();
        // Only column 3 carries a picture, and only for a positive set.
        case Qt::DecorationRole:
            if (c == 3 && row->Icons > 0)
                return Icons(row->Icons);
            return QVariant();
        default:
            return QVariant();
        }
    }

private:
    // The link-function pictures: every non-zero byte of the set, lowest first, drawn at one
    // place (later bytes over earlier ones).
    static QPixmap Icons(int32_t set)
    {
        // One picture per distinct set, shared by both grids and kept until the program ends,
        // because the views ask for it at every repaint.
        static std::map<int32_t, QPixmap> cache;
        const auto it = cache.find(set);
        if (it != cache.end())
            return it->second;
        QPixmap pm(16, 16);
        // A new pixmap has undefined contents, so it is cleared before anything is drawn.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        for (int b = 0; b < 4; ++b) {
            // Example: the set 0x0207 gives 7 for the first byte, a box with the letter D, then 2
            // for the second, an orange stroke over its lower right corner. The two remaining
            // bytes are zero and are skipped.
            const int idx = (set >> (8 * b)) & 0xFF;
            if (!idx)
                continue;
            // 6 link, 7 destination, 8 repeating, 9 priority; the upper bytes mark the state
            // (read, edited, locked).
            const char glyph = idx == 7 ? 'D' : idx == 8 ? 'R' : idx == 9 ? 'P' : idx == 6 ? '>' : 0;
            if (glyph) {
                p.setPen(QPen(QColor(30, 80, 160), 1.5));
                p.setBrush(QColor(220, 232, 250));
                p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
                p.setPen(QColor(20, 50, 110));
                QFont f = p.font();
                f.setPixelSize(11);
                f.setBold(true);
                p.setFont(f);
                p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(glyph)));
            } else if (idx == 2) {
                p.setPen(QPen(QColor(200, 120, 0), 2));
                p.drawLine(11, 11, 15, 15);
            }
        }
        // The painter has to release the pixmap before it is copied into the cache.
        p.end();
        cache[set] = pm;
        return pm;
    }

    int columns_;
    std::vector<TLinksRow> rows_;
    QStringList headers_;
};

// ---------------------------------------------------------------------------------------------

namespace {

// The device behind a tree item: an object gives its parent, a device gives itself. Any other kind
// gives null, and so does an object without a parent, so callers test the result.
TZRF8Element *DeviceOf(TEIOClass *item)
{
    if (!item)
        return nullptr;
    if (item->IsTypeObject())
        return static_cast<TZRF8Object *>(item)->Parent;
    if (item->IsTypeElement())
        return static_cast<TZRF8Element *>(item);
    return nullptr;
}

} // namespace

TLinksTab::TLinksTab(QWidget *parent) : QWidget(parent), ui_(std::make_unique<Ui::TLinksTab>())
{
    // Comes first: the listeners below and VazbyClear use the widgets and models made here.
    BuildControls();
    // Runs after an action has changed links. The back list is refilled and then put on the edited
    // record, which overrides the row VazbyZpetRefresh chose by itself. The row number is read
    // before the refill, because the reset loses it. The forward list gets its row through
    // VazbyIndexSelected instead.
    ListenEvent(actions_.OnRefresh, this, [this](TZRF8TxRec *rec) {
        if (actions_.VazbyZpet) {
            const int32_t row = CurrentRow();
            VazbyZpetRefresh();
            if (rec && rec->State == TXREC_EDIT && rec->Prvek)
                SetCurrentRow(VazbyZpetReselect(back_.Rows, rec->GetID(), rec->Prvek->ID, row, rec->Adresa & ~0xF));
        } else {
            VazbyRefresh();
        }
    });
    ListenEvent(actions_.OnDebugCaption, this, [this](const QString &c) { DebugCaption(c); });
    actions_.BackRowCaption = [this]() {
        const TLinksRow *r = backModel_->Row(VazbyZpetGrid->currentIndex().row());
        if (!r)
            return QStringLiteral("?");
        // The function text is cut before its arrow: in "Switch -> On" the arrow stands at 7, so
        // left(6) keeps "Switch". An arrow at the very start is held at 0, since left(-1) would
        // return the whole text.
        QString fn = r->Cells[3];
        const qsizetype at = fn.indexOf(QStringLiteral("->"));
        if (at >= 0)
            fn = fn.left(std::max<qsizetype>(at - 1, 0));
        return r->Cells[2] + QStringLiteral(" >> ") + r->Cells[1] + QStringLiteral(": ") + fn.trimmed();
    };
    // The first argument makes the tool refresh skip the trees, so this works before TreeSelection
    // is set.
    VazbyClear(true, false);
}

TLinksTab::~TLinksTab() = default;

void TLinksTab::BuildControls()
{
    ui_->setupUi(this);
    VazbyHeadPanel = ui_->VazbyHeadPanel;
    VazbyMainLabel = ui_->VazbyMainLabel;
    VazbySubLabel = ui_->VazbySubLabel;
    VazbySensGroup = ui_->VazbySensGroup;
    // Direction: ">>>" the left tree is the master (back), "<<<" the right one (forward).
    LeftTreeMasterPanel = ui_->LeftTreeMasterPanel;
    RightTreeMasterPanel = ui_->RightTreeMasterPanel;
    VazbyNewButton = ui_->VazbyNewButton;
    VazbyNewRetrButton = ui_->VazbyNewRetrButton;
    VazbyNewPriorityButton = ui_->VazbyNewPriorityButton;
    VazbyEditButton = ui_->VazbyEditButton;
    VazbyDeleteButton = ui_->VazbyDeleteButton;
    VazbyAddToProjectButton = ui_->VazbyAddToProjectButton;
    VazbyAdvanceButton = ui_->VazbyAdvanceButton;
    VazbyZpetSeparateOutputBox = ui_->VazbyZpetSeparateOutputBox;
    VazbyUsedPanel = ui_->VazbyUsedPanel;
    VazbyUsedProgress = ui_->VazbyUsedProgress;
    VazbyUsedLabel = ui_->VazbyUsedLabel;
    QFont bold = VazbyMainLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    VazbyMainLabel->setFont(bold);

    // The grids share one place that keeps its room while both are hidden (nothing chosen in
    // the master tree), so the tools stay at the top.
    forwardModel_ = new TLinksRowsModel(5, this);
    backModel_ = new TLinksRowsModel(6, this);
    VazbyGrid = ui_->VazbyGrid;
    VazbyZpetGrid = ui_->VazbyZpetGrid;
    VazbyGrid->setModel(forwardModel_);
    VazbyZpetGrid->setModel(backModel_);

    for (QTableView *g : {VazbyGrid, VazbyZpetGrid}) {
        g->viewport()->setAcceptDrops(true);
        // Both the view and its viewport are watched: mouse and drag events arrive at the
        // viewport, key events at the view.
        g->viewport()->installEventFilter(this);
        g->installEventFilter(this);
        // The double click goes through the Edit button and so follows its enabled state.
        connect(g, &QTableView::doubleClicked, this, [this](const QModelIndex &) {
            if (VazbyEditButton->isEnabled())
                VazbyEditButton->click();
        });
        connect(g->horizontalHeader(), &QHeaderView::sectionDoubleClicked, g, &QTableView::resizeColumnToContents);
    }
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would stay silent.
    connect(VazbyGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { VazbyToolRefresh(); });
    connect(VazbyZpetGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { VazbyToolRefresh(); });
    // Ctrl+Z brings the last deleted link back as an undo does: on the press, whichever key is
    // let go first.
    for (QTableView *g : {VazbyGrid, VazbyZpetGrid}) {
        // Each grid has its own shortcut, limited to the moment that grid has the focus, so the
        // two equal key sequences do not clash.
        auto *restore = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), g, nullptr, nullptr, Qt::WidgetShortcut);
        restore->setObjectName(QStringLiteral("VazbyRestoreShortcut"));
        connect(restore, &QShortcut::activated, this, [this] { RestoreDeletedLink(); });
    }

    VazbyPopupMenu = new QMenu(this);
    VazbyPopupMenu->setObjectName(QStringLiteral("VazbyPopupMenu"));

    // Each button sends one request flag, the same flag that CurrentSet reports when the action is
    // possible and that the menu entries carry.
    connect(VazbyNewButton, &QPushButton::clicked, this, [this] { ButtonAction(Vazby::NewTx); });
    connect(VazbyNewRetrButton, &QPushButton::clicked, this, [this] { ButtonAction(Vazby::Retr); });
    connect(VazbyNewPriorityButton, &QPushButton::clicked, this, [this] { ButtonAction(Vazby::PR); });
    connect(VazbyEditButton, &QPushButton::clicked, this, [this] {
        if (VazbyEditButton->isEnabled())
            ButtonAction(Vazby::Edit);
    });
    connect(VazbyDeleteButton, &QPushButton::clicked, this, [this] {
        // Shift is read at the moment of the click and turns Delete into "delete all" in the
        // forward direction only. In the back direction the request stays a single delete.
        const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        ButtonAction(!actions_.VazbyZpet && shift ? Vazby::DelAll : Vazby::Del);
    });
    connect(VazbyAdvanceButton, &QPushButton::clicked, this, [this] {
        OpenMenu(CurrentSet(), VazbyAdvanceButton->mapToGlobal(VazbyAdvanceButton->rect().bottomLeft()),
                 VazbySelectedTxRec());
    });
    // The clicked signal comes from the user alone, so setting the box from code causes no refill.
    connect(VazbyZpetSeparateOutputBox, &QCheckBox::clicked, this, [this] { VazbyZpetRefresh(); });
    // The direction is switched before the signal goes out, so whoever receives it already finds
    // the new state. SetDirection checks the buttons from code, which raises no clicked signal and
    // therefore no loop.
    connect(LeftTreeMasterPanel, &QPushButton::clicked, this, [this] {
        SetDirection(true);
        emit directionChanged(true);
    });
    connect(RightTreeMasterPanel, &QPushButton::clicked, this, [this] {
        SetDirection(false);
        emit directionChanged(false);
    });
}

void TLinksTab::LngApplyTexts()
{
    VazbySensGroup->setTitle(LngText(QStringLiteral("ControlTab/Inputs")));
    VazbyNewButton->setText(LngText(QStringLiteral("ControlTab/NewButton")));
    VazbyNewRetrButton->setText(LngText(QStringLiteral("ControlTab/NewRetrButton")));
    VazbyNewPriorityButton->setText(LngText(QStringLiteral("ControlTab/NewPriButton")));
    VazbyEditButton->setText(LngText(QStringLiteral("ControlTab/EditButton")));
    VazbyDeleteButton->setText(LngText(QStringLiteral("ControlTab/DeleteButton")));
    VazbyAddToProjectButton->setText(LngText(QStringLiteral("ControlTab/AddToProjectButton")));
    VazbyUsedLabel->setToolTip(LngText(QStringLiteral("ControlTab/LinksCountHint")));
    VazbyZpetSeparateOutputBox->setText(LngText(QStringLiteral("ControlTab/SeparateOutputs")));
    VazbyUsedProgress->setToolTip(VazbyUsedLabel->toolTip());
    // Column 0 has an empty header, for it holds no named data. The forward grid takes the blank
    // and Col1 to Col4.
    QStringList h;
    h << QString();
    for (int c = 1; c <= 4; ++c)
        h << LngText(QStringLiteral("ControlTab/Col%1").arg(c));
    forwardModel_->SetHeaders(h);
    // The model has its own copy of the list, so this sixth entry reaches the back grid only. It
    // repeats the heading of column 2.
    h << LngText(QStringLiteral("ControlTab/Col2"));
    backModel_->SetHeaders(h);
    // The icons stand in the description cell's own decoration place, so the description
    // needs no run of blanks before it (VazbyPrefixString stays empty).
}

// The back widths are also stored in VazbyZpetGridWidth, because a hidden column cannot hold its
// width in the view and VazbyZpetRefresh needs it when the column is shown again.
void TLinksTab::SetColumnWidths(const std::array<int, 5> &forward, const std::array<int, 6> &back)
{
    for (int c = 0; c < 5; ++c)
        VazbyGrid->setColumnWidth(c, forward[size_t(c)]);
    for (int c = 0; c < 6; ++c) {
        VazbyZpetGrid->setColumnWidth(c, back[size_t(c)]);
        VazbyZpetGridWidth[size_t(c)] = back[size_t(c)];
    }
}

// The forward array is both input and output: a column of width 0 leaves the caller's value alone,
// so the array must be filled beforehand.
void TLinksTab::ColumnWidths(std::array<int, 5> &forward, std::array<int, 6> &back) const
{
    for (int c = 0; c < 5; ++c)
        if (VazbyGrid->columnWidth(c) > 0)
            forward[size_t(c)] = VazbyGrid->columnWidth(c);
    for (int c = 0; c < 6; ++c) {
        const int w = VazbyZpetGrid->columnWidth(c);
        // A hidden column reports width 0; the remembered width is returned for it, so saving the
        // widths while it is hidden does not lose them.
        back[size_t(c)] = w > 0 && !VazbyZpetGrid->isColumnHidden(c) ? w : VazbyZpetGridWidth[size_t(c)];
    }
}

// ---------------------------------------------------------------------------------------------
// Selections

TEIOClass *TLinksTab::VazbyInputSelected() const { return TreeSelection ? TreeSelection(1) : nullptr; }

// Tree 1 gives the transmitting side, tree 2 the receiving side. Without a TreeSelection callback
// nothing counts as chosen.
TEIOClass *TLinksTab::VazbyOutputSelected() const { return TreeSelection ? TreeSelection(2) : nullptr; }

// The master is the tree whose choice decides which links are listed: the inputs in the back
// direction, the outputs in the forward one. The other tree only supplies the partner for new
// links.
TEIOClass *TLinksTab::MasterSelected() const
{
    return actions_.VazbyZpet ? VazbyInputSelected() : VazbyOutputSelected();
}

// The one place where the direction changes. It keeps the two buttons opposite to each other and
// shows the separate outputs box only for the back direction in debug mode, then refills. On a
// hidden tab the refill waits for showEvent.
void TLinksTab::SetDirection(bool back)
{
    actions_.VazbyZpet = back;
    LeftTreeMasterPanel->setChecked(back);
    RightTreeMasterPanel->setChecked(!back);
    VazbyZpetSeparateOutputBox->setVisible(back && AppSetup.DbgMode);
    RefreshAll();
}

void TLinksTab::RefreshAll()
{
    // Project changes come often (every device read, every file step): a hidden tab only
    // notes them.
    if (!isVisible()) {
        refreshPending_ = true;
        return;
    }
    refreshPending_ = false;
    VazbyHeadRefresh();
    // Only the grid of the other direction is hidden here. Whether the own grid is shown is
    // decided by its fill, which knows if there is anything to list.
    if (actions_.VazbyZpet) {
        VazbyGrid->hide();
        VazbyZpetRefresh();
    } else {
        VazbyZpetGrid->hide();
        VazbyRefresh();
    }
}

void TLinksTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // By now the tab counts as visible, so RefreshAll does the postponed fill instead of noting it
    // once more.
    if (refreshPending_)
        RefreshAll();
}

// ---------------------------------------------------------------------------------------------
// Fills

QTableView *TLinksTab::ShownGrid() const { return actions_.VazbyZpet ? VazbyZpetGrid : VazbyGrid; }

TLinksRowsModel *TLinksTab::ShownModel() const { return actions_.VazbyZpet ? backModel_ : forwardModel_; }

// Gives -1 when no row is current.
int32_t TLinksTab::CurrentRow() const { return ShownGrid()->currentIndex().row(); }

void TLinksTab::SetCurrentRow(int32_t row)
{
    QTableView *g = ShownGrid();
    // A row outside the list is ignored and the current row stays, so a failed search may be
    // passed in as it is.
    if (row >= 0 && row < g->model()->rowCount())
        g->setCurrentIndex(g->model()->index(row, 0));
}

TZRF8TxRec *TLinksTab::VazbySelectedTxRec() const
{
    QTableView *g = ShownGrid();
    // isVisibleTo tells a grid hidden on its own from one whose tab or window is hidden. In the
    // second case the current row still counts as selected.
    if (!g->isVisible() && !g->isVisibleTo(const_cast<TLinksTab *>(this)))
        return nullptr;
    return RecordOfRow(ShownModel()->Row(g->currentIndex().row()));
}

TZRF8TxRec *TLinksTab::RecordOfRow(const TLinksRow *row) const
{
    // A row with an empty first cell stands for no link, even if its other cells hold text.
    if (!row || row->Cells[0].isEmpty() || !row->Record)
        return nullptr;
    // The record may have gone since the fill: look it up again by its address.
    TZRF8Element *owner = nullptr;
    if (TZRF8Elements *list = ProjectElements())
        owner = list->SearchElementID(row->ReceiverID, ElementList::All, false);
    if (!owner)
        return nullptr;
    // The pointer kept in the row is compared and never followed; only records found in the chain
    // are read. The address is compared too, because a new record may have been given the memory
    // of a freed one. The low four bits of a row's address are masked off, so a row at 0x123
    // matches the record at 0x120.
    for (TZRF8TxRec *t = owner->PrvniTx; t; t = t->Dalsi)
        if (t == row->Record && t->Adresa == (row->Address & ~0xF))
            return t;
    return nullptr;
}

void TLinksTab::VazbyRefresh()
{
    DebugCounterInc(6);
    forward_ = VazbyForwardRows(MasterSelected(), actions_.VazbyIndexSelected, VazbyPrefixString);
    // The wanted row is good for one fill only. Left standing, it would pull the selection back at
    // every later refresh.
    actions_.VazbyIndexSelected = -1;
    forwardModel_->SetRows(forward_.Rows);
    // The direction is tested as well, so a forward fill never uncovers its grid over the back
    // list.
    VazbyGrid->setVisible(forward_.GridVisible && !actions_.VazbyZpet);
    VazbyUsedPanel->setVisible(forward_.UsedVisible && !actions_.VazbyZpet);
    if (forward_.UsedVisible) {
        // A maximum of 0 would turn the bar into a busy indicator, and a value above the maximum
        // would be ignored by it. With 70 used of 64 the bar is full; with 0 of 0 it shows 0 of 1.
        VazbyUsedProgress->setMaximum(std::max(forward_.Maximum, 1));
        VazbyUsedProgress->setValue(std::min(forward_.Used, forward_.Maximum));
        const char *colour = forward_.BarState == TLinksBarState::Error     ? "#c0392b"
                             : forward_.BarState == TLinksBarState::Warning ? "#e0a000"
                                                                            : "#3a9a3a";
        VazbyUsedProgress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }").arg(colour));
        VazbyUsedProgress->setProperty("barState", int(forward_.BarState));
        VazbyUsedLabel->setText(forward_.UsedText);
    }
    if (forward_.CurrentRow >= 0)
        SetCurrentRow(forward_.CurrentRow);
    // Needed even after SetCurrentRow: when no row is chosen, no currentChanged signal comes and
    // the buttons would keep the state of the old list.
    VazbyToolRefresh();
}

void TLinksTab::VazbyZpetRefresh()
{
    DebugCounterInc(6);
    // The master item becomes a list of senders: a device is expanded by LinksDeviceScope, a group
    // gives its member objects, and any other item stands for itself. With nothing chosen the list
    // stays empty.
    TEIOClass *scopeItem = MasterSelected();
    std::vector<TEIOClass *> scope;
    if (scopeItem && scopeItem->IsTypeElement())
        scope = LinksDeviceScope(static_cast<TZRF8Element *>(scopeItem));
    else if (TLinksGroupNode *group = VazbyGroupOf(scopeItem))
        scope.assign(group->Objects.begin(), group->Objects.end());
    else if (scopeItem)
        scope.push_back(scopeItem);
    // Remember the current row's link to find it again.
    const int32_t oldRow = CurrentRow();
    const TLinksRow *old = backModel_->Row(oldRow >= 0 ? oldRow : 0);
    // Copied as numbers before the refill, because old points into the model's rows, which SetRows
    // replaces. If no row was current, the first row is the one to find again.
    const int32_t chID = old ? old->ChannelID : 0, recvID = old ? old->ReceiverID : 0, addr = old ? old->Address : 0;
    back_ = LinksBackRows(scope, VazbyZpetSeparateOutputBox->isChecked(), true, VazbyPrefixString);
    VazbyUsedPanel->hide();
    // Nothing to list: the model is emptied as well as hidden, so no old row can be taken for a
    // selection. Heading and tools must still follow the new choice.
    if (!back_.GridVisible) {
        VazbyZpetGrid->hide();
        backModel_->SetRows({});
        VazbyHeadRefresh();
        VazbyToolRefresh();
        return;
    }
    // Acts only when a column changes between shown and hidden. The width is noted before hiding,
    // since a hidden column reports 0, and set again on showing. A column that stays shown keeps
    // the width the user dragged it to.
    for (int c : {1, 2}) {
        const bool show = c == 1 ? back_.ShowCol1 : back_.ShowCol2;
        const bool hidden = VazbyZpetGrid->isColumnHidden(c);
        if (!show && !hidden) {
            VazbyZpetGridWidth[size_t(c)] = VazbyZpetGrid->columnWidth(c);
            VazbyZpetGrid->setColumnHidden(c, true);
        } else if (show && hidden) {
            VazbyZpetGrid->setColumnHidden(c, false);
            VazbyZpetGrid->setColumnWidth(c, VazbyZpetGridWidth[size_t(c)]);
        }
    }
    // The model gets a copy; back_ keeps its rows for the search below and for the refreshes that
    // follow an action.
    backModel_->SetRows(back_.Rows);
    VazbyZpetGrid->setVisible(actions_.VazbyZpet);
    // Looks for the noted link in the new rows by sender, receiver and address, with the old row
    // number passed along.
    SetCurrentRow(VazbyZpetReselect(back_.Rows, chID, recvID, oldRow, addr));
    VazbyHeadRefresh();
    VazbyToolRefresh();
}

// Fills the two heading lines from the master item, or hides the heading when nothing is chosen.
// An item without a device behind it, such as a group, gets empty lines and no usage bar.
void TLinksTab::VazbyHeadRefresh()
{
    TEIOClass *item = MasterSelected();
    if (!item) {
        VazbyHeadPanel->hide();
        return;
    }
    VazbyHeadPanel->show();
    QString main, sub;
    TZRF8Element *d = DeviceOf(item);
    if (item->IsTypeObject() && d) {
        // Both lines come from Nazev, told apart by the number: object 3 asks for 3 and 259, while
        // a device asks for -1 and 255 below.
        const int32_t index = static_cast<TZRF8Object *>(item)->Index;
        main = d->Nazev(index, false);
        sub = d->Nazev(index + 256, false);
    } else if (d) {
        main = d->Nazev(-1, false);
        sub = d->Nazev(255, false);
    } else {
        VazbyUsedPanel->hide();
    }
    // A channel or device the installer has not named heads the list as the trees show it (its
    // kind and number), as the link rows name it, instead of an empty line.
    if (d && main.trimmed().isEmpty())
        main = item->IsTypeObject() ? d->Nazev(static_cast<TZRF8Object *>(item)->Index, true) : d->Nazev(-1, true);
    if (AppSetup.VazbyDebug && d)
        sub += QStringLiteral("    [") + d->GetFWParamsString(false, true, true) + QLatin1Char(']');
    if (VazbyMainLabel->text() != main)
        VazbyMainLabel->setText(main);
    if (VazbySubLabel->text() != sub)
        VazbySubLabel->setText(sub);
}

// The single source of what is possible now, worked out from both trees, the selected link and the
// direction. The buttons and the menu of the Advance button both use it, so they agree with each
// other.
uint32_t TLinksTab::CurrentSet() const
{
    return VazbyCrossAnalyse(VazbyInputSelected(), VazbyOutputSelected(), VazbySelectedTxRec(), actions_.VazbyZpet);
}

void TLinksTab::VazbyToolRefresh(bool clear)
{
    DebugCounterInc(7);
    // With clear set, neither the trees nor the rows are asked, and zero flags switch the buttons
    // off.
    const uint32_t set = clear ? 0 : CurrentSet();
    if (AppSetup.VazbyDebug && !clear)
        DebugCaption(LngText(QStringLiteral("LinksDebug/Refresh")).replace(QStringLiteral("%s"), VazbyFlagsToStr(set)));
    VazbyNewButton->setEnabled(set & Vazby::NewTx);
    // A reason is looked up only when a new link is not possible. In the other cases the text is
    // empty, which also removes the tool tip of the previous pair.
    const QString why =
        clear || (set & Vazby::NewTx) ? QString() : VazbyNewTxRefusal(VazbyInputSelected(), VazbyOutputSelected());
    if (VazbyNewButton->toolTip() != why)
        VazbyNewButton->setToolTip(why);
    VazbyNewPriorityButton->setEnabled(set & Vazby::PR);
    VazbyNewRetrButton->setEnabled(set & Vazby::Retr);
    VazbyEditButton->setEnabled(set & Vazby::Edit);
    VazbyDeleteButton->setEnabled(set & Vazby::Del);
    VazbyAddToProjectButton->setEnabled(false);
    VazbyAddToProjectButton->hide();
    // Enabled when the menu has something of its own to offer: one of the advanced actions, or the
    // local function submenu, which needs both flags just as in PrepareMenu.
    VazbyAdvanceButton->setEnabled((set & Vazby::AdvanceMask) || ((set & Vazby::OutLFB) && (set & Vazby::OutObj)));
}

// Empties both lists whatever the arguments. With hide set the tools are switched off as well;
// without it they follow the trees. So (false, true) leaves an empty but visible grid in the
// current direction.
void TLinksTab::VazbyClear(bool hide, bool show)
{
    if (hide || !show) {
        VazbyGrid->hide();
        VazbyZpetGrid->hide();
    }
    forward_ = TLinksForwardFill();
    back_ = TLinksBackFill();
    forwardModel_->SetRows({});
    backModel_->SetRows({});
    VazbyUsedPanel->hide();
    VazbyToolRefresh(hide);
    // Comes last, so that of two grids hidden above only the one of the current direction returns.
    if (show)
        ShownGrid()->show();
}

void TLinksTab::DebugCaption(const QString &caption)
{
    // The link-debugging caption is long: a group box asks for its whole title, so it would widen
    // the main window at every action. Cut to the group's width; whole in its tool tip.
    // The room is what the group's contents ask for anyway, so the title never asks for more.
    const QFontMetrics fm(VazbySensGroup->font());
    const int contents = VazbySensGroup->layout() ? VazbySensGroup->layout()->minimumSize().width() : 0;
    // Example: contents 300 pixels wide and characters of 7 give 300 - 42 = 258. Without a layout
    // the contents are 0 and the floor of 8 characters, 56 pixels, applies.
    const int room = std::max(contents - 6 * fm.averageCharWidth(), 8 * fm.averageCharWidth());
    const QString shown = fm.elidedText(caption, Qt::ElideRight, room);
    if (VazbySensGroup->title() != shown)
        VazbySensGroup->setTitle(shown);
    if (VazbySensGroup->toolTip() != caption)
        VazbySensGroup->setToolTip(caption);
}

// ---------------------------------------------------------------------------------------------
// Actions

void TLinksTab::Akce(uint32_t request, TEIOClass *input, TZRF8TxRec *rec, TEIOClass *output)
{
    // Read anew for every action, as the window title may have changed since the last one.
    actions_.MainCaption = window() ? window()->windowTitle() : QString();
    actions_.VazbyAkce(request, input, rec, output);
}

// A button acts on what is selected at the moment of the click. A menu entry acts on what OpenMenu
// noted, see MenuAction.
void TLinksTab::ButtonAction(uint32_t request)
{
    Akce(request, VazbyInputSelected(), VazbySelectedTxRec(), VazbyOutputSelected());
}

void TLinksTab::RestoreDeletedLink()
{
    if (actions_.RestoreDeleted())
        VazbyToolRefresh();
}

// Rebuilds the menu for one set of flags. Every entry is added and then shown or hidden by its
// flag. The refusal text reads the noted popup items, so OpenMenu must store them before it calls
// this.
QMenu *TLinksTab::PrepareMenu(uint32_t set)
{
    struct TItem {
        const char *name;
        const char *path;
        uint32_t tag;
    };
    static const TItem items[] = {
        {"mnuVazbyNova", "ControlTab/NewButton", Vazby::NewTx},
        {"mnuVazbyNovaRetr", "ControlTab/NewRetrButton", Vazby::Retr},
        {"mnuVazbyNovaPri", "ControlTab/NewPriButton", Vazby::PR},
        {"mnuVazbyKlonovat", "ControlTab/CloneButton", Vazby::Clone},
        {"mnuVazbyNahradit", "ControlTab/ReplaceButton", Vazby::Replace},
        {"mnuVazbyPridatVystup", "ControlTab/AddOutputButton", Vazby::AddCh},
        {"mnuVazbyKopirovat", "ControlTab/CopyAndReplaceButton", Vazby::Copy},
        {"mnuVazbyPresunout", "ControlTab/ReplaceOutputButton", Vazby::Move},
        {"mnuVazbyEdit", "ControlTab/EditButton", Vazby::Edit},
        {"mnuVazbySmazat", "ControlTab/DeleteButton", Vazby::Del},
        {"mnuVazbyPosunNahoru", "ControlTab/MoveUpButton", Vazby::MoveUp},
        {"mnuVazbyPosunDolu", "ControlTab/MoveDownButton", Vazby::MoveDown},
    };
    // Deletes the old actions, which belong to the menu, and their connections go with them;
    // otherwise entries would double at each opening.
    VazbyPopupMenu->clear();
    VazbyPopupMenu->setProperty("tag", set);
    // A pair that would be a link but for the receiver's channel: the menu says why "New" is
    // missing, instead of offering only the other kinds without a word.
    if (!(set & Vazby::NewTx)) {
        const QString why = VazbyNewTxRefusal(VazbyPopupInputSelected, VazbyPopupOutputSelected);
        if (!why.isEmpty()) {
            QAction *a = VazbyPopupMenu->addAction(why);
            a->setObjectName(QStringLiteral("mnuVazbyNoLink"));
            a->setEnabled(false);
            VazbyPopupMenu->addSeparator();
        }
    }
    // The tag does two jobs: tested against the set it decides whether the entry shows, and on a
    // click it is sent as the request.
    for (const TItem &it : items) {
        QString caption = LngText(QLatin1String(it.path));
        if (it.tag == Vazby::Clone && (set & Vazby::InOutMulti))
            caption = LngText(QStringLiteral("ControlTab/GroupCloneButton"));
        QAction *a = VazbyPopupMenu->addAction(caption);
        a->setObjectName(QLatin1String(it.name));
        a->setProperty("tag", it.tag);
        a->setVisible(set & it.tag);
        // Copied for the lambda, which runs long after this loop has ended.
        const uint32_t tag = it.tag;
        connect(a, &QAction::triggered, this, [this, tag] { MenuAction(tag); });
    }
    // A link deleted at once comes back (until the deletion is written into its device or the
    // device is read again): the menu offers it, and Ctrl+Z on the list does the same.
    QAction *restore = VazbyPopupMenu->addAction(LngText(QStringLiteral("ControlTab/RestoreButton")));
    restore->setObjectName(QStringLiteral("mnuVazbyRestore"));
    restore->setToolTip(LngText(QStringLiteral("ControlTab/RestoreHint")));
    restore->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    restore->setVisible(actions_.CanRestoreDeleted());
    connect(restore, &QAction::triggered, this, [this] { RestoreDeletedLink(); });
    QMenu *settings = VazbyPopupMenu->addMenu(LngText(QStringLiteral("Base/Control/SensSettings/Title")));
    settings->setObjectName(QStringLiteral("mnuVazbySettings"));
    settings->menuAction()->setObjectName(QStringLiteral("mnuVazbySettingsAction"));
    settings->menuAction()->setVisible(set & Vazby::Edit);
    TZRF8TxRec *sel = VazbySelectedTxRec();
    QAction *lock = settings->addAction(LngText(QStringLiteral("Base/Control/SensSettings/Locked")));
    lock->setObjectName(QStringLiteral("mnuVazbyLock"));
    lock->setCheckable(true);
    // Set from code, this raises toggled but not triggered, so building the menu does not change
    // the record.
    lock->setChecked(sel && sel->GetLocked());
    connect(lock, &QAction::triggered, this, [this] { LockEnableClick(true); });
    QAction *enable = settings->addAction(LngText(QStringLiteral("Base/Control/SensSettings/Enabled")));
    enable->setObjectName(QStringLiteral("mnuVazbyEnabled"));
    enable->setCheckable(true);
    enable->setChecked(sel && sel->GetEnabled());
    connect(enable, &QAction::triggered, this, [this] { LockEnableClick(false); });
    QMenu *lfb = VazbyPopupMenu->addMenu(LngText(QStringLiteral("ControlTab/NewLocalButton")));
    lfb->setObjectName(QStringLiteral("mnuVazbyNovaLFB"));
    lfb->menuAction()->setVisible((set & Vazby::OutLFB) && (set & Vazby::OutObj));
    QAction *lfb0 = lfb->addAction(LngText(QStringLiteral("Base/SensLFB/LFB0000/Name")));
    lfb0->setObjectName(QStringLiteral("mnuVazbyNovaLFB0"));
    lfb0->setProperty("tag", 0x40000);
    // The transmitter is not the one chosen in the tree but a local function object of the
    // receiver's own device. It replaces the noted input, and the request then runs as an ordinary
    // new link.
    connect(lfb0, &QAction::triggered, this, [this] {
        if (!PopupStillStands()) {
            VazbyToolRefresh();
            return;
        }
        auto *out = VazbyPopupOutputSelected;
        if (!out || !out->IsTypeObject())
            return;
        TZRF8Element *d = static_cast<TZRF8Object *>(out)->Parent;
        TZRF8Object *in = d ? d->GetLFBObject(0x40000, false) : nullptr;
        VazbyPopupInputSelected = in;
        Akce(Vazby::NewTx, in, VazbyPopupTxRecSelected, out);
    });
    return VazbyPopupMenu;
}

void TLinksTab::OpenMenu(uint32_t set, const QPoint &globalPos, TZRF8TxRec *rec)
{
    // popup() returns at once and the project may change while the menu is open. The items are
    // therefore noted here, together with the shape counter that PopupStillStands compares.
    VazbyPopupInputSelected = VazbyInputSelected();
    VazbyPopupOutputSelected = VazbyOutputSelected();
    VazbyPopupTxRecSelected = rec;
    popupShape_ = ModelShape::Count();
    // Owner and address are copied out of the record, because the record itself may be gone when
    // an entry is clicked and could not be asked any more.
    popupRecOwner_ = rec && rec->Prvek ? rec->Prvek->ID : 0;
    popupRecAddress_ = rec ? rec->Adresa : 0;
    PrepareMenu(set)->popup(globalPos);
}

// Opens the menu for choices in the trees that involve a group, limited to the actions for groups.
// Returns false without opening anything when the pair is not of that kind.
bool TLinksTab::TreeGroupPopup(const QPoint &globalPos)
{
    TZRF8TxRec *rec = VazbySelectedTxRec();
    const uint32_t set = VazbyCrossAnalyse(VazbyInputSelected(), VazbyOutputSelected(), rec, actions_.VazbyZpet);
    if (AppSetup.VazbyDebug)
        DebugCaption(LngText(QStringLiteral("LinksDebug/Menu")).replace(QStringLiteral("%s"), VazbyFlagsToStr(set)));
    if (!(set & Vazby::InOutMulti))
        return false;
    OpenMenu(set & Vazby::GroupNodeMask, globalPos, rec);
    return true;
}

bool TLinksTab::PopupStillStands()
{
    // The quick way: with the counter unchanged, the noted pointers are taken to stand and the
    // project is not searched.
    if (ModelShape::Count() == popupShape_)
        return true;
    // Compared by address only: what was freed is never read.
    TZRF8Elements *list = ProjectElements();
    // An empty choice cannot disappear and so stands. Otherwise the item must be one of the listed
    // devices or an object in one of their three chains; anything else counts as gone once the
    // shape has changed. The casts bring both sides to the same base type before the comparison.
    const auto stands = [list](const TEIOClass *item) {
        if (!item)
            return true;
        for (int32_t i = 0; list && i < list->Size(); ++i) {
            TZRF8Element *e = list->At(i);
            if (static_cast<const TEIOClass *>(e) == item)
                return true;
            for (TZRF8Object *chain : {e->Objects, e->LFBObjects, e->VirtObjects})
                for (TZRF8Object *o = chain; o; o = o->Dalsi)
                    if (static_cast<const TEIOClass *>(o) == item)
                        return true;
        }
        return false;
    };
    // No record chosen counts as standing. Otherwise the owner is found by its noted ID, and the
    // same pointer with the same address must still be in its chain.
    bool recordStands = !VazbyPopupTxRecSelected;
    TZRF8Element *owner =
        list && VazbyPopupTxRecSelected ? list->SearchElementID(popupRecOwner_, ElementList::All, false) : nullptr;
    for (TZRF8TxRec *t = owner ? owner->PrvniTx : nullptr; t && !recordStands; t = t->Dalsi)
        recordStands = t == VazbyPopupTxRecSelected && t->Adresa == popupRecAddress_;
    if (recordStands && stands(VazbyPopupInputSelected) && stands(VazbyPopupOutputSelected)) {
        // The search proved the items for the present shape, so the next call can take the quick
        // way again.
        popupShape_ = ModelShape::Count();
        return true;
    }
    // Once one of the three is gone, all are dropped, so no later click can use a part of the old
    // choice.
    VazbyPopupInputSelected = VazbyPopupOutputSelected = nullptr;
    VazbyPopupTxRecSelected = nullptr;
    return false;
}

void TLinksTab::MenuAction(uint32_t tag)
{
    // What the menu was opened over has gone meanwhile: the list shows the links as they stand.
    if (!PopupStillStands()) {
        VazbyToolRefresh();
        return;
    }
    // A request needs a flag and at least one noted item to work on.
    if (tag > 0 && (VazbyPopupInputSelected || VazbyPopupTxRecSelected || VazbyPopupOutputSelected))
        Akce(tag, VazbyPopupInputSelected, VazbyPopupTxRecSelected, VazbyPopupOutputSelected);
}

// Flips one flag of the record in the current row: the lock when the argument is true, otherwise
// the enabled flag. The record is looked up at the click, not taken from what the menu noted, so
// one that has gone since gives null and nothing happens.
void TLinksTab::LockEnableClick(bool lock)
{
    TZRF8TxRec *rec = VazbySelectedTxRec();
    if (!rec)
        return;
    if (lock)
        rec->SetLocked(!rec->GetLocked());
    else
        rec->SetEnabled(!rec->GetEnabled());
    // Marks the record as edited but not yet written, the same state the record editor sets.
    rec->State = TXREC_EDIT;
    // The change waits to be written: the project is changed, so closing asks to save it.
    actions_.RecordsChanged(rec->Prvek);
    if (actions_.VazbyZpet) {
        // The row must be read before the refill, which resets the model. The record's own numbers
        // then find its row again even if the order has changed.
        const int32_t row = CurrentRow();
        VazbyZpetRefresh();
        if (rec->Prvek)
            SetCurrentRow(VazbyZpetReselect(back_.Rows, rec->GetID(), rec->Prvek->ID, row, rec->Adresa & ~0xF));
    } else {
        VazbyRefresh();
    }
}

void TLinksTab::JumpToOtherSide()
{
    TZRF8TxRec *rec = VazbySelectedTxRec();
    if (!rec) {
        VazbyToolRefresh();
        return;
    }
    // Forward, the rows are links of a receiver, so the other side is the transmitter. The jump is
    // made only if its device belongs to the project and a TreeSelect callback is set.
    if (!actions_.VazbyZpet) {
        TZRF8Object *ch = TLinksActions::TransmitterOf(rec);
        if (ch && ch->Parent && ch->Parent->IsInArray(ElementList::Project) && TreeSelect)
            TreeSelect(1, ch);
    } else {
        const TLinksRow *row = backModel_->Row(CurrentRow());
        // In the back list the low four bits of the address name one output of the link; 0 means
        // the row stands for the link as a whole.
        const int32_t outIndex = row ? (row->Address & 0xF) : 0;
        TZRF8Element *recv = rec->Prvek;
        TZRF8Object *target = nullptr;
        // Byte 7 is read as a bit mask over the receiver's objects. With mask 0x06 and an output
        // of 2, objects 1 and 2 are in the mask and object 2 is taken. With an output of 0 the
        // first object of the chain that is in the mask is taken. The index limit of 0 to 7 keeps
        // the shift within the byte.
        const int32_t mask = rec->GetRecData(7, 0xFF);
        for (TZRF8Object *o = recv ? recv->Objects : nullptr; o && !target; o = o->Dalsi)
            if (o->Index >= 0 && o->Index < 8 && (mask & (1 << o->Index)) && (outIndex == 0 || o->Index == outIndex))
                target = o;
        // Some links name no object in the mask: type 13 with an empty mask, or function 1. These
        // lead to the receiver's first object.
        if (!target && recv && ((rec->GetMsgType() == 13 && mask == 0) || rec->GetFnc() == 1))
            target = recv->Objects;
        if (target && recv->IsInArray(ElementList::Project) && TreeSelect)
            TreeSelect(2, target);
    }
    VazbyToolRefresh();
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

TZRF8TxRec *TLinksTab::VazbyTxRecAtPoint(QTableView *grid, bool select, const QPoint &pos)
{
    // The position is in viewport coordinates. A point below the last row has no index and gives
    // null.
    const QModelIndex at = grid->indexAt(pos);
    if (!at.isValid())
        return nullptr;
    // The cast holds because BuildControls gives both grids a model of this class.
    const auto *model = static_cast<const TLinksRowsModel *>(grid->model());
    const TLinksRow *row = model->Row(at.row());
    if (!row || row->Cells[0].isEmpty())
        return nullptr;
    // The row becomes current before its record is looked up, so it is selected even if the record
    // has gone.
    if (select)
        grid->setCurrentIndex(model->index(at.row(), 0));
    return RecordOfRow(row);
}

bool TLinksTab::VazbyGridDragOver(int sourceTree) const
{
    // Only the tree of the other side: forward the transmitters, back the receivers.
    if (!isVisible() || sourceTree != (actions_.VazbyZpet ? 2 : 1))
        return false;
    TEIOClass *item = actions_.VazbyZpet ? VazbyOutputSelected() : VazbyInputSelected();
    if (!item)
        return false;
    if (item->IsTypeObject())
        return true;
    if (!item->IsTypeElement())
        return false;
    // A device may stand for its object only if it has exactly one; with several, it would not be
    // clear which one is meant.
    const TZRF8Object *o = static_cast<TZRF8Element *>(item)->Objects;
    return o && !o->Dalsi;
}

void TLinksTab::VazbyGridDragDrop(QTableView *grid, int sourceTree, const QPoint &pos, bool shift)
{
    // Asked again here, so a direct call is held to the same conditions as the drag.
    if (!VazbyGridDragOver(sourceTree))
        return;
    TEIOClass *input = VazbyInputSelected();
    TEIOClass *output = VazbyOutputSelected();
    if (!input || !output)
        return;
    // Selects the row under the pointer as well, so the list shows which link the menu is about.
    TZRF8TxRec *rec = VazbyTxRecAtPoint(grid, true, pos);
    const uint32_t set = VazbyCrossAnalyse(input, output, rec, actions_.VazbyZpet);
    if (AppSetup.VazbyDebug)
        DebugCaption(LngText(QStringLiteral("LinksDebug/Drop")).replace(QStringLiteral("%s"), VazbyFlagsToStr(set)));
    // Where only a repeating link may be made, the drop offers it as with Shift.
    if (!(set & Vazby::NewTx) && (set & Vazby::Retr))
        shift = true;
    // A drop on a link, or one with Shift, always asks by menu, as there are several things it
    // could mean. A plain drop on empty room makes the new link at once if that is possible.
    if (rec || shift) {
        OpenMenu(set & (shift ? Vazby::DropShiftMask : Vazby::DropMask), grid->viewport()->mapToGlobal(pos), rec);
    } else if (set & Vazby::NewTx) {
        Akce(Vazby::NewTx, input, nullptr, output);
    } else if (!VazbyNewTxRefusal(input, output).isEmpty()) {
        // The drop makes nothing: its menu says why instead of leaving it without a word.
        OpenMenu(set & Vazby::DropMask, grid->viewport()->mapToGlobal(pos), rec);
    }
}

bool TLinksTab::eventFilter(QObject *watched, QEvent *event)
{
    QTableView *grid = nullptr;
    // Finds which grid the event belongs to, whether it came to the view or to its viewport.
    for (QTableView *g : {VazbyGrid, VazbyZpetGrid})
        if (watched == g || watched == g->viewport())
            grid = g;
    if (!grid)
        return QWidget::eventFilter(watched, event);
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) &&
        watched == grid->viewport()) {
        // Tree nodes only: a drag from anywhere else (files from outside too) is refused.
        auto *de = static_cast<QDropEvent *>(event);
        // Without the callback the source is 0, which VazbyGridDragOver matches to neither tree,
        // so the drag is refused.
        const int source = TreeOfDragSource ? TreeOfDragSource(de->source()) : 0;
        if (!VazbyGridDragOver(source)) {
            // Returning true keeps the event from the table view, whose own drop handling would
            // otherwise answer it.
            de->ignore();
            return true;
        }
        // Copy tells the source that nothing is moved out of its tree. One cast serves all three
        // events, since the enter and move events derive from QDropEvent.
        de->setDropAction(Qt::CopyAction);
        de->accept();
        if (event->type() == QEvent::Drop)
            VazbyGridDragDrop(grid, source, de->position().toPoint(), de->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == grid->viewport()) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex at = grid->indexAt(me->position().toPoint());
        // The press has already made the row current, so the release can work with the selection.
        // Mouse events are not held back: they go on to the view at the end.
        if (me->button() == Qt::LeftButton) {
            JumpToOtherSide();
        } else if (me->button() == Qt::RightButton) {
            if (at.isValid())
                grid->setCurrentIndex(at);
            // A right click beside the rows means no link, even though another row may still be
            // current.
            TZRF8TxRec *rec = at.isValid() ? VazbySelectedTxRec() : nullptr;
            // Without a link the menu opens only below the top 20 pixels of the list.
            if (rec || me->position().y() > 20)
                OpenMenu(VazbyCrossAnalyse(VazbyInputSelected(), VazbyOutputSelected(), rec, actions_.VazbyZpet),
                         me->globalPosition().toPoint(), rec);
            VazbyToolRefresh();
        } else {
            VazbyToolRefresh();
        }
    } else if (event->type() == QEvent::KeyRelease && watched == grid) {
        // Keys act on release. Those handled here return true and do not reach the view.
        auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_Menu:
            VazbyAdvanceButton->click();
            return true;
        case Qt::Key_Insert:
            // Insert runs Edit, not New. Visibility is tested too, because click() works on a
            // hidden button.
            if (VazbyEditButton->isVisible() && VazbyEditButton->isEnabled())
                VazbyEditButton->click();
            return true;
        case Qt::Key_Delete:
            // The keyboard delete asks first, with No as the default answer; the button's own
            // handler sends its request without a question.
            if (VazbyDeleteButton->isVisible() && VazbyDeleteButton->isEnabled() &&
                Prompt().Ask(TPromptKind::Question, VazbyMainLabel->text(),
                             LngText(QStringLiteral("ControlTab/DeleteSelectedQuery")),
                             TPromptAnswer::No) == TPromptAnswer::Yes)
                VazbyDeleteButton->click();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            JumpToOtherSide();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
