/*
 * Shows the bus as a tree beside a grid with the parameters of the selected node, and passes
 * buttons and menu items on to TDaliBusTreeModel. Two Qt item models keep copies of its nodes and
 * rows; the update methods fetch new ones and replace a copy only when it differs. Selecting a
 * node sets the address in the model, from which the grid rows and then the value buttons follow.
 * The flag selecting_ mutes the tree's signal while the code itself moves the selection. Actions
 * end in afterAction, which brings tree and grid up to date.
 */
#include "devices/dali/ui/DaliBusTreeTab.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/PictureList.h"
#include "devices/dali/DaliSearch.h"
#include "devices/dali/ui/DaliGroupsTab.h"
#include "ui_DaliBusTreeTab.h"

#include <QAbstractItemModel>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

const TPictureList &treePictures()
{
    // Built at the first call and shared from then on. The position in the list is the picture
    // number a node carries, so the empty name keeps place 1 without a picture.
    static const TPictureList list(PictureListFolder(QStringLiteral("DaliTree")),
                                   {QStringLiteral("interface"), QString(), QStringLiteral("group"),
                                    QStringLiteral("group-free"), QStringLiteral("gear"),
                                    QStringLiteral("gear-absent")},
                                   QSize(16, 16));
    return list;
}

} // namespace

// The bus tree: node 0 the interface; each index's internal id is its node.
class TDaliBusItemModel : public QAbstractItemModel {
public:
    using QAbstractItemModel::QAbstractItemModel;
    // A flat list: parent and children of a node are positions in this vector, so nodes may only
    // be exchanged as a whole, through set.
    std::vector<TDaliBusTreeModel::TNode> nodes;

    // Qt wants the row within the parent, so it is looked up among the siblings: node 5 below a
    // parent with the children 2, 5 and 7 gets row 1. The node without a parent is the root at row
    // 0.
    QModelIndex indexOf(int32_t node) const
    {
        if (node < 0 || node >= int32_t(nodes.size()))
            return {};
        const int32_t p = nodes[size_t(node)].parent;
        if (p < 0)
            return createIndex(0, 0, quintptr(0));
        const auto &siblings = nodes[size_t(p)].children;
        const auto at = std::find(siblings.begin(), siblings.end(), node);
        return createIndex(int(at - siblings.begin()), 0, quintptr(node));
    }
    // An invalid index gives -1 and not 0, because 0 is the root node.
    int32_t nodeOf(const QModelIndex &i) const { return i.isValid() ? int32_t(i.internalId()) : -1; }
    void set(std::vector<TDaliBusTreeModel::TNode> n)
    {
        // The reset makes the view drop its selection and expanded branches; LampTreeUpdate
        // restores both afterwards.
        beginResetModel();
        nodes = std::move(n);
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (column != 0 || nodes.empty())
            return {};
        // Qt's invisible top level has exactly one row, the root node.
        if (!parent.isValid())
            return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
        const auto &ch = nodes[size_t(nodeOf(parent))].children;
        return row >= 0 && row < int(ch.size()) ? createIndex(row, 0, quintptr(ch[size_t(row)])) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        const int32_t n = nodeOf(child);
        // Node 0 and an invalid index both have no parent; for other nodes indexOf works out the
        // parent's row.
        return n > 0 ? indexOf(nodes[size_t(n)].parent) : QModelIndex();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (!parent.isValid())
            return nodes.empty() ? 0 : 1;
        return int(nodes[size_t(nodeOf(parent))].children.size());
    }
    int columnCount(const QModelIndex & = {}) const override { return 1; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        const int32_t n = nodeOf(i);
        if (n < 0)
            return {};
        const auto &node = nodes[size_t(n)];
        if (role == Qt::DisplayRole)
            return node.text;
        if (role == Qt::DecorationRole)
            return treePictures().Icon(node.picture);
        // The address byte is how the selection handler and the context menu learn which gear or
        // group an index stands for.
        if (role == Qt::UserRole)
            return node.addr;
        return {};
    }
};

// The parameter grid: parameter, value, description.
class TDaliGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    std::vector<TDaliBusTreeModel::TGridRow> rows;
    // Cells have no children in a table, so a valid parent gets no rows and no columns.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || i.row() >= int(rows.size()))
            return {};
        const auto &r = rows[size_t(i.row())];
        if (role == Qt::DisplayRole)
            return i.column() == 0 ? r.name : i.column() == 1 ? r.value : r.desc;
        // The opcode is the same in each column; selectedOpcode reads it to find out which
        // parameter the buttons act on.
        if (role == Qt::UserRole)
            return r.opcode;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *const paths[] = {"DALIBusTree/Parameter", "DALIBusTree/Value", "DALIBusTree/Desc"};
        return LngText(QLatin1String(paths[section]));
    }
    // Takes new rows; unchanged rows touch nothing.
    void set(const std::vector<TDaliBusTreeModel::TGridRow> &n)
    {
        if (n == rows)
            return;
        // With an equal number of rows only the contents are announced, so the current row and the
        // scroll position survive a refresh. The list cannot be empty here, because two empty
        // lists are equal and returned above.
        if (n.size() == rows.size()) {
            rows = n;
            emit dataChanged(index(0, 0), index(int(rows.size()) - 1, 2));
            return;
        }
        // A reset drops the current row; LampStateGridUpdate selects it again if it still exists.
        beginResetModel();
        rows = n;
        endResetModel();
    }
};

// The order matters: the grid needs its model before its selection signals can be connected, and
// ApplyTexts comes last because it looks up menu actions that buildToolMenu creates.
TDaliBusTreeTab::TDaliBusTreeTab(TDALISEARCH &search, TDaliGroupsTab *menus, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TDaliBusTreeTab>()), search_(search), model_(search), menus_(menus)
{
    ui_->setupUi(this);
    treeGroup_ = ui_->LampEditTreeGroup;
    tree_ = ui_->LampEditTree;
    treeModel_ = new TDaliBusItemModel(tree_);
    tree_->setModel(treeModel_);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        // While the code rebuilds the tree or moves the selection itself, LampSelect tells the
        // model afterwards, so the signal must not do so too.
        if (selecting_ || !i.isValid())
            return;
        model_.LampSelect(i.data(Qt::UserRole).toInt());
        LampStateGridUpdate();
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, &TDaliBusTreeTab::treeContextMenu);
    stateGroup_ = ui_->LampEditStateGroup;
    statePanel_ = ui_->LampEditStatePanel;
    readAll_ = ui_->LampEditReadAllToolButton;
    advance_ = ui_->LampEditAdvanceButton;
    for (QToolButton *b : {ui_->LampEditAPCOFFButton, ui_->LampEditAPCMinButton, ui_->LampEditAPC25Button,
                           ui_->LampEditAPC50Button, ui_->LampEditAPC75Button, ui_->LampEditAPCMAXButton}) {
        // These tags come fixed from the form and can be read once. The value buttons get a new
        // tag with each selected row and are read at the click.
        const int tag = b->property("tag").toInt();
        connect(b, &QToolButton::clicked, this, [this, tag] {
            model_.ArcPower(tag);
            afterAction();
        });
    }
    setUpGrid();
    connectValueButtons();
    buildToolMenu();
    ApplyTexts();
}

void TDaliBusTreeTab::setUpGrid()
{
    grid_ = ui_->LampEditStateGrid;
    gridModel_ = new TDaliGridModel(grid_);
    grid_->setModel(gridModel_);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->setColumnWidth(0, 170);
    grid_->setColumnWidth(1, 50);
    // Another row means other buttons, so rowSelected follows each change of row; moving between
    // columns does not trigger it.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowSelected(); });
    connect(grid_, &QTableView::doubleClicked, this, [this] { valueAction(TDaliBusTreeModel::TSender::Grid, 0); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int c) { grid_->resizeColumnToContents(c); });
}

// The buttons under the grid: shown for the selected parameter only, as wide as their texts, so
// six of them fit under the grid (the presets show level texts: the window widens).
void TDaliBusTreeTab::connectValueButtons()
{
    query_ = ui_->LampEditUniButton0Query;
    store_ = ui_->LampEditUniButton1Store;
    presets_ = {ui_->LampEditUniButton2, ui_->LampEditUniButton3, ui_->LampEditUniButton4, ui_->LampEditUniButton5};
    readState_ = ui_->LampEditReadStateButton;
    // All start hidden, as no parameter is selected yet; rowSelected shows the ones the selected
    // parameter needs.
    for (QToolButton *b : {query_, store_, presets_[0], presets_[1], presets_[2], presets_[3], readState_})
        b->hide();
    // The tag is read at the click and not captured, because rowSelected sets it anew for each
    // parameter.
    connect(query_, &QToolButton::clicked, this,
            [this] { valueAction(TDaliBusTreeModel::TSender::Query, query_->property("tag").toInt()); });
    connect(store_, &QToolButton::clicked, this,
            [this] { valueAction(TDaliBusTreeModel::TSender::Store, store_->property("tag").toInt()); });
    for (QToolButton *b : presets_)
        connect(b, &QToolButton::clicked, this,
                [this, b] { valueAction(TDaliBusTreeModel::TSender::Preset, b->property("tag").toInt()); });
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(readAll_), static_cast<QAbstractButton *>(readState_)})
        connect(b, &QAbstractButton::clicked, this, [this] {
            model_.ReadAll();
            afterAction();
        });
}

// The "*" menu: save the persistent variables, reset, the dimming curve and the colour
// temperature (those two only where the gear has them).
void TDaliBusTreeTab::buildToolMenu()
{
    toolMenu_ = new QMenu(advance_);
    toolMenu_->setObjectName(QStringLiteral("LampEditToolPopupMenu"));
    QAction *save = toolMenu_->addAction(QString());
    save->setObjectName(QStringLiteral("LampEditSavePersistPMNU"));
    save->setProperty("tag", 290);
    // Saving goes through ArcPower with the number 290, the same call the level buttons make with
    // their tags.
    connect(save, &QAction::triggered, this, [this] {
        model_.ArcPower(290);
        afterAction();
    });
    QAction *reset = toolMenu_->addAction(QString());
    reset->setObjectName(QStringLiteral("LampEditResetPMNU"));
    connect(reset, &QAction::triggered, this, [this] {
        // A reset of the whole bus takes every gear's settings: asked first.
        if (model_.ResetAsks() && Prompt().Ask(TPromptKind::Question, window()->windowTitle(),
                                               T("DALIBusTree/AskResetAll"), TPromptAnswer::No) != TPromptAnswer::Yes)
            return;
        model_.Reset();
        afterAction();
    });
    QMenu *curve = toolMenu_->addMenu(QString());
    curve->setObjectName(QStringLiteral("LampEditSetCurvePMNU"));
    // A submenu is hidden through the action that stands for it in the parent menu. Menu and
    // action share one object name, and lookups tell them apart by type.
    curveItem_ = curve->menuAction();
    curveItem_->setObjectName(QStringLiteral("LampEditSetCurvePMNU"));
    QAction *log = curve->addAction(QString());
    log->setObjectName(QStringLiteral("LampEditSetCurveLogPMNU"));
    connect(log, &QAction::triggered, this, [this] { valueAction(TDaliBusTreeModel::TSender::CurveLog, 0); });
    QAction *lin = curve->addAction(QString());
    lin->setObjectName(QStringLiteral("LampEditSetCurveLinPMNU"));
    connect(lin, &QAction::triggered, this, [this] { valueAction(TDaliBusTreeModel::TSender::CurveLin, 0); });
    QMenu *colour = toolMenu_->addMenu(QString());
    colour->setObjectName(QStringLiteral("LampEditSetColorPMNU"));
    colourItem_ = colour->menuAction();
    colourItem_->setObjectName(QStringLiteral("LampEditSetColorPMNU"));
    // The names are built from the value, and ApplyTexts goes through the same list to find the
    // actions again; both loops must form the name alike.
    for (int32_t mirek : TDaliBusTreeModel::MirekValues()) {
        QAction *a = colour->addAction(QString());
        a->setObjectName(QStringLiteral("LampEditColor%1").arg(mirek));
        a->setProperty("tag", mirek);
        connect(a, &QAction::triggered, this, [this, mirek] {
            model_.Colour(mirek);
            afterAction();
        });
    }
    // Whether these two entries apply depends on the selected address, so it is asked anew each
    // time the menu opens.
    connect(toolMenu_, &QMenu::aboutToShow, this, [this] {
        colourItem_->setVisible(model_.ColourAvailable());
        curveItem_->setVisible(model_.CurveItemsVisible());
    });
    advance_->setMenu(toolMenu_);
}

TDaliBusTreeTab::~TDaliBusTreeTab() = default;

// Sets texts only and creates nothing, so it may run again for another language. The lookups by
// name are used without a test for null: renaming a button in the form or an action in
// buildToolMenu has to be followed here.
void TDaliBusTreeTab::ApplyTexts()
{
    treeGroup_->setTitle(T("DALIConfig/LampTree"));
    const struct {
        const char *name, *path;
    } buttons[] = {{"LampEditAPCOFFButton", "DALIBusTree/Off"},     {"LampEditAPCMinButton", "DALIBusTree/Min"},
                   {"LampEditAPC25Button", "DALIBusTree/Level64"},  {"LampEditAPC50Button", "DALIBusTree/Level128"},
                   {"LampEditAPC75Button", "DALIBusTree/Level192"}, {"LampEditAPCMAXButton", "DALIBusTree/Max"}};
    for (const auto &b : buttons)
        findChild<QToolButton *>(QLatin1String(b.name))->setText(T(b.path));
    readAll_->setText(T("DALIBusTree/ReadAll"));
    readState_->setText(T("DALIBusTree/ReadAll"));
    query_->setText(T("DALIBusTree/Query"));
    store_->setText(T("DALIBusTree/Store"));
    advance_->setToolTip(T("DALIBusTree/MoreHint"));
    toolMenu_->findChild<QAction *>(QStringLiteral("LampEditSavePersistPMNU"))
        ->setText(T("DALIConfig/SSavePersistVar"));
    toolMenu_->findChild<QAction *>(QStringLiteral("LampEditResetPMNU"))->setText(T("DALIConfig/SReset"));
    curveItem_->setText(T("DALIConfig/SwitchDC"));
    toolMenu_->findChild<QAction *>(QStringLiteral("LampEditSetCurveLogPMNU"))->setText(T("DALIConfig/SwitchDClog"));
    toolMenu_->findChild<QAction *>(QStringLiteral("LampEditSetCurveLinPMNU"))->setText(T("DALIConfig/SwitchDClin"));
    colourItem_->setText(T("DALIConfig/ChangeColor"));
    for (int32_t mirek : TDaliBusTreeModel::MirekValues())
        toolMenu_->findChild<QAction *>(QStringLiteral("LampEditColor%1").arg(mirek))
            ->setText(LngText(QStringLiteral("DALIBusTree/Mirek%1").arg(mirek)));
}

// Rebuilds the tree from the model and puts the selection back. The selected node's group has to
// be worked out first, since the reset makes the old index and node number worthless.
void TDaliBusTreeTab::LampTreeUpdate()
{
    const QModelIndex cur = tree_->currentIndex();
    const int32_t node = treeModel_->nodeOf(cur);
    int32_t group = -1;
    if (node > 0) {
        const int32_t p = treeModel_->nodes[size_t(node)].parent;
        const int32_t pa = treeModel_->nodes[size_t(p)].addr;
        // The group number sits in bits 1 to 4 of the parent's address byte: 0x87 gives 3. Below a
        // parent with 0xFF there is no group.
        group = pa == 0xFF ? -1 : (pa >> 1) & 15;
    }
    std::vector<TDaliBusTreeModel::TNode> tree = model_.BuildTree();
    // An unchanged tree is left alone, so branches the user closed stay closed and the view does
    // not jump.
    if (tree == treeModel_->nodes)
        return;
    selecting_ = true;
    treeModel_->set(std::move(tree));
    tree_->expandAll();
    selecting_ = false;
    // A negative SelectedAddr means nothing was selected yet; 0xFF is asked for instead.
    LampSelect(model_.SelectedAddr < 0 ? 0xFF : model_.SelectedAddr, group);
}

// One gear can stand below several groups, so the address alone does not name a node; the group
// says which of them is meant. If that pair is gone, the first node with the address is taken, and
// failing that the root.
void TDaliBusTreeTab::LampSelect(int32_t addr, int32_t group)
{
    int32_t n = TDaliBusTreeModel::FindNode(treeModel_->nodes, addr, group);
    if (n < 0) // the gear moved to other groups: its first node
        for (size_t i = 0; i < treeModel_->nodes.size() && n < 0; ++i)
            if (treeModel_->nodes[i].addr == addr)
                n = int32_t(i);
    if (n < 0)
        n = 0;
    selecting_ = true;
    tree_->setCurrentIndex(treeModel_->indexOf(n));
    selecting_ = false;
    // The model gets the address of the node really found, which differs from the requested one
    // when the search fell back to the root. The muted signal has not told it.
    model_.LampSelect(treeModel_->nodes.empty() ? 0xFF : treeModel_->nodes[size_t(n)].addr);
    LampStateGridUpdate();
}

// Returns -1 without a current row. The opcode is taken from column 0, whichever cell is current.
int32_t TDaliBusTreeTab::selectedOpcode() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.siblingAtColumn(0).data(Qt::UserRole).toInt() : -1;
}

void TDaliBusTreeTab::LampStateGridUpdate()
{
    const int32_t addr = model_.SelectedAddr;
    const int32_t node = treeModel_->nodeOf(tree_->currentIndex());
    // Without a tree node the title is the address byte as two hex digits, so 10 shows as 0A.
    stateGroup_->setTitle(node >= 0 ? treeModel_->nodes[size_t(node)].text
                                    : QStringLiteral("%1").arg(addr & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
    stateGroup_->setProperty("tag", addr);
    const TDaliColor c = model_.PanelColor();
    QPalette pal = statePanel_->palette();
    // A negative red part means the model has no colour of its own for the panel, and the window's
    // colour is used.
    pal.setColor(QPalette::Window, c.r < 0 ? palette().color(QPalette::Window) : QColor(c.r, c.g, c.b));
    statePanel_->setPalette(pal);
    readAll_->setEnabled(model_.ReadAllEnabled());
    curveItem_->setVisible(model_.CurveItemsVisible());
    // The row is kept by number, because new rows may reset the grid and lose it. It is selected
    // again only if the new list reaches that far.
    const int row = grid_->currentIndex().row();
    gridModel_->set(model_.GridRows());
    if (row >= 0 && row < gridModel_->rowCount() && grid_->currentIndex().row() != row)
        grid_->setCurrentIndex(gridModel_->index(row, 0));
    // Called directly as well, because no signal comes when the row stays the same, while its
    // parameter or the buttons it offers may have changed.
    rowSelected();
}

// A negative number hides a button; any other one shows it and becomes the tag that valueAction
// later passes to the model. Without a selected row the default TValueButtons applies.
void TDaliBusTreeTab::rowSelected()
{
    const int32_t op = selectedOpcode();
    TDaliBusTreeModel::TValueButtons b;
    if (op >= 0)
        b = model_.ButtonsFor(op);
    query_->setVisible(b.query >= 0);
    query_->setProperty("tag", b.query);
    store_->setVisible(b.store >= 0);
    store_->setProperty("tag", b.store);
    for (size_t i = 0; i < 4; ++i) {
        presets_[i]->setVisible(b.preset[i] >= 0);
        presets_[i]->setProperty("tag", b.preset[i]);
        presets_[i]->setText(b.presetText[i]);
    }
}

void TDaliBusTreeTab::valueAction(TDaliBusTreeModel::TSender sender, int32_t tag)
{
    const int32_t op = selectedOpcode();
    // The model decides whether a value has to be asked for and calls back with the caption. If no
    // AskValue is set, the callback answers with no value.
    model_.ValueEdit(sender, tag, op, [this](const QString &caption) -> std::optional<QString> {
        if (!AskValue)
            return std::nullopt;
        return AskValue(caption, T("DALIConfig/InputNewValue"));
    });
    afterAction();
}

void TDaliBusTreeTab::treeContextMenu(const QPoint &pos)
{
    // The menu belongs to the node under the mouse, which need not be the selected one.
    const QModelIndex i = tree_->indexAt(pos);
    if (!i.isValid() || !menus_)
        return;
    const int32_t b = i.data(Qt::UserRole).toInt();
    // 159 is 0x9F, the last group address in DALI; above it, as with 0xFF, there is no lamp or
    // group to open a menu for.
    if (b > 159)
        return;
    // The lowest bit is no part of the number: 0x0B becomes slot 5 and 0x87 becomes 67. Slots from
    // Group0 on are groups, and subtracting it gives the group number.
    const int32_t idx = b >> 1;
    // The position arrives in the coordinates of the viewport, not of the tree widget, so it is
    // the viewport that must convert it.
    const QPoint at = tree_->viewport()->mapToGlobal(pos);
    if (idx < DaliSlot::Group0)
        menus_->LampPopupAt(idx, at);
    else
        menus_->GroupPopupAt(idx - DaliSlot::Group0, at);
}

// With a Changed callback set, refreshing the tree is left to its owner; otherwise the tab does it
// itself. The grid is refreshed either way, since LampTreeUpdate returns early when the tree is
// unchanged.
void TDaliBusTreeTab::afterAction()
{
    if (Changed)
        Changed();
    else
        LampTreeUpdate();
    LampStateGridUpdate();
}
