/*
 * Runs the search panel: it starts and stops a device search or listening, edits the search route
 * and shows the found devices in a tree with grid columns. Clicks go to commands_ or to hooks the
 * owner sets. RefreshTick then reads the state back from the sniffer kernel and the route, has
 * SearchTabState decide what is shown and enabled, and carries that to the widgets. The tree has
 * its own path, SearchGridRefresh, which collects the visible nodes and hands them to grid_; it
 * has to run again when nodes or their expansion change.
 */
#include "search/ui/SearchTab.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "messages/MessageLayer.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "search/SearchGrid.h"
#include "trees/TreeModel.h"
#include "trees/TreeSetup.h"
#include "trees/ui/TreePictures.h"
#include "ui_SearchTab.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace {

// A column widened to its texts stops here, so one long text cannot push the others away.
constexpr int kWidestTextColumn = 480;

// The search tree's model as the view shows it: node pictures and signal-strength pictures.
class TSearchGridViewModel final : public TSearchGridModel {
public:
    using TSearchGridModel::TSearchGridModel;
    // Replaces the decoration of the signal-strength column alone: the base model gives a number
    // under ImagesRole, which SignalPictures turns into the picture. Other cells and roles pass
    // through unchanged. The column is 1 + Rssi because view column 0 holds the tree node and the
    // grid's columns start at 1.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && index.column() == 1 + SearchCol::Rssi)
            return SignalPictures(TSearchGridModel::data(index, TTreeModel::ImagesRole).toUInt());
        return TSearchGridModel::data(index, role);
    }
};

// Compares the widget's state relative to its parent, not isVisible(), which is false for every
// child while the tab itself is hidden. With isVisible() a refresh of a hidden tab would call
// setVisible(true) again on each pass.
template <typename W>
void SetVisibleIfDifferent(W *w, bool visible)
{
    if (w->isVisibleTo(w->parentWidget()) != visible)
        w->setVisible(visible);
}

} // namespace

// Takes over a tree view made elsewhere and gives it this tab as parent and grid_ as model. The
// widgets, the grid and the two message labels must exist before the closing LngApplyTexts and
// RefreshTick, which use them without a null test.
TSearchTab::TSearchTab(TRF868SnifferKernel &sniffer, TZRF8Kernel &engine, TZRF8TreeSetup &searchSetup,
                       TTreeModel &treeModel, QTreeView *searchTreeView, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TSearchTab>()), commands_(sniffer, engine), setup_(searchSetup),
      tree_(searchTreeView)
{
    ui_->setupUi(this);
    SearchFindButton = ui_->SearchFindButton;
    SearchProgress = ui_->SearchProgress;
    SearchStopButton = ui_->SearchStopButton;
    SearchListenAllCheckBox = ui_->SearchListenAllCheckBox;
    SearchAddIDButton = ui_->SearchAddIDButton;
    SearchRouteLabel = ui_->SearchRouteLabel;
    SearchRouteEdit = ui_->SearchRouteEdit;
    SearchRouteBtn = ui_->SearchRouteBtn;
    SearchListenButton = ui_->SearchListenButton;
    SearchTreeToolAddBtn = ui_->SearchTreeToolAddBtn;
    SearchTreeToolDGBtn = ui_->SearchTreeToolDGBtn;
    SearchTreeToolFCBtn = ui_->SearchTreeToolFCBtn;
    SearchTreeToolCleanBtn = ui_->SearchTreeToolCleanBtn;
    SearchFoundLabel = ui_->SearchFoundLabel;
    SearchFoundCount = ui_->SearchFoundCount;
    // The search area is a text to read and a drop target, not to type in.
    SearchRouteEdit->installEventFilter(this);
    // Room for three wide letters and 8 pixels: with an M of 10 pixels the button is 38 wide. The
    // width is fixed, so the layout stays still when RefreshTick changes the button's text.
    SearchRouteBtn->setFixedWidth(SearchRouteBtn->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 3 + 8);
    const std::pair<QToolButton *, QStyle::StandardPixmap> tools[] = {
        {SearchTreeToolAddBtn, QStyle::SP_ArrowLeft},
        {SearchTreeToolDGBtn, QStyle::SP_DirIcon},
        {SearchTreeToolFCBtn, QStyle::SP_FileDialogDetailedView},
        {SearchTreeToolCleanBtn, QStyle::SP_DialogResetButton}};
    for (const auto &[b, pic] : tools)
        b->setIcon(style()->standardIcon(pic));

    // The search tree with the grid's columns beside its nodes.
    grid_ = new TSearchGridViewModel(treeModel, this);
    // Changing the parent hides a widget in Qt, which is why show() follows once the view is set
    // up.
    tree_->setParent(this);
    tree_->setModel(grid_);
    tree_->setHeaderHidden(false);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->header()->setSectionResizeMode(QHeaderView::Interactive);
    tree_->header()->setStretchLastSection(true);
    // Starting widths only: the Interactive mode lets the user drag them, and SearchGridRefresh
    // may widen the type and note columns later.
    tree_->setColumnWidth(0, 170);
    tree_->setColumnWidth(1 + SearchCol::ID, 80);
    tree_->setColumnWidth(1 + SearchCol::Retr, 70);
    tree_->setColumnWidth(1 + SearchCol::Rssi, 200);
    tree_->setColumnWidth(1 + SearchCol::Type, 190);
    tree_->setColumnWidth(1 + SearchCol::Note, 120);
    tree_->show();
    // Devices that answered but that the program cannot list (no type for them in the
    // catalogue): said above the tree, hidden while there are none.
    SearchUnknownLabel = new QLabel(this);
    SearchUnknownLabel->setObjectName(QStringLiteral("SearchUnknownLabel"));
    SearchUnknownLabel->setWordWrap(true);
    SearchUnknownLabel->hide();
    ui_->SearchLayout->addWidget(SearchUnknownLabel);
    SearchInProjectLabel = new QLabel(this);
    SearchInProjectLabel->setObjectName(QStringLiteral("SearchInProjectLabel"));
    SearchInProjectLabel->setWordWrap(true);
    SearchInProjectLabel->hide();
    ui_->SearchLayout->addWidget(SearchInProjectLabel);
    // The stretch of 1 gives the tree the spare height, while the two labels above it, added
    // without a stretch, take what their text needs.
    ui_->SearchLayout->addWidget(tree_, 1);
    // A header double click fits the column to its texts.
    connect(tree_->header(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { tree_->resizeColumnToContents(column); });
    // Expanding or collapsing changes which nodes are visible, so the list given to the grid has
    // to be collected again.
    connect(tree_, &QTreeView::expanded, this, [this] { SearchGridRefresh(); });
    connect(tree_, &QTreeView::collapsed, this, [this] { SearchGridRefresh(); });

    connect(SearchFindButton, &QPushButton::clicked, this, [this] { SearchFindButtonClick(); });
    connect(SearchStopButton, &QPushButton::clicked, this, [this] { SearchStopButtonClick(); });
    connect(SearchListenButton, &QPushButton::clicked, this, [this] { SearchListenButtonClick(); });
    connect(SearchAddIDButton, &QPushButton::clicked, this, [this] { SearchAddIDButtonClick(); });
    connect(SearchRouteBtn, &QPushButton::clicked, this, [this] { SearchRouteEditDblClick(); });
    connect(SearchTreeToolAddBtn, &QToolButton::clicked, this, [this] { SearchTreeToolAddBtnClick(); });
    connect(SearchTreeToolDGBtn, &QToolButton::clicked, this, [this] { SearchTreeToolLevelClick(true); });
    connect(SearchTreeToolFCBtn, &QToolButton::clicked, this, [this] { SearchTreeToolLevelClick(false); });
    connect(SearchTreeToolCleanBtn, &QToolButton::clicked, this, [this] { SearchCleanButtonClick(); });
    LngApplyTexts();
    RefreshTick();
}

// Defined here, where ui_SearchTab.h makes Ui::TSearchTab a complete type; the unique_ptr needs
// that to delete it.
TSearchTab::~TSearchTab() = default;

// Can run again after a change of language. The listen button's caption is chosen from the current
// listen mode, so a running listening keeps its stop caption. The route text and the two message
// labels are not set here; they come from RefreshTick.
void TSearchTab::LngApplyTexts()
{
    SearchFindButton->setText(LngText("SearchTab/FindElement"));
    SearchFindButton->setToolTip(LngText("SearchTab/FindElementHint"));
    SearchStopButton->setText(LngText("Buttons/Cancel"));
    SearchStopButton->setToolTip(LngText("Buttons/Cancel"));
    SearchListenAllCheckBox->setText(LngText("SearchTab/ListenAll"));
    SearchAddIDButton->setText(LngText("SearchTab/AddElement"));
    SearchRouteLabel->setText(LngText("SearchTab/SearchArea"));
    SearchRouteLabel->setToolTip(LngText("SearchTab/SearchAreaHint"));
    SearchRouteEdit->setToolTip(LngText("SearchTab/SearchAreaHint"));
    SearchListenButton->setToolTip(LngText("SearchTab/ListenStartHint"));
    SearchTreeToolAddBtn->setToolTip(LngText("Listening/ToPrBtn"));
    SearchTreeToolDGBtn->setToolTip(LngText("InfoTab/ColDG"));
    SearchTreeToolFCBtn->setToolTip(LngText("InfoTab/ColType"));
    SearchTreeToolCleanBtn->setToolTip(LngText("Buttons/Clear"));
    SearchFoundLabel->setText(LngText("SearchTab/Found"));
    SearchListenButton->setText(commands_.Sniffer().SearchListenMode ? LngText("SearchTab/ListenStop")
                                                                     : LngText("SearchTab/ListenStart"));
    grid_->ApplyTexts();
}

// Null when the current index has no node and also for an Info node, whose Data is not handed out.
// Callers pass the null on to GetEIOType and SearchItemToAdd.
TEIOClass *TSearchTab::SelectedItem() const
{
    const TTreeNode *n = grid_->Node(tree_->currentIndex());
    return n && !n->Info ? n->Data : nullptr;
}

// Collects the inputs into one struct, lets SearchTabState decide, then applies the result. It
// leaves the tree's rows alone; those belong to SearchGridRefresh. Texts, visibility and the
// progress value are written only when they differ, so frequent calls cause no needless
// repainting.
void TSearchTab::RefreshTick()
{
    TRF868SnifferKernel &s = commands_.Sniffer();
    const QString area = SearchAreaText(commands_.SearchRoute, LngText("RFRange/RFInterface"));
    // setText moves the cursor to the end and drops a selection, so an unchanged text is left
    // alone and the user can still mark and copy it.
    if (SearchRouteEdit->text() != area)
        SearchRouteEdit->setText(area);

    TSearchTabInputs in;
    // A hook that is not set counts as false: without Connected the tab behaves as disconnected.
    // The same holds for IdentOpen below.
    in.connected = Connected && Connected();
    in.searchRunning = s.SearchSetup.State != 0;
    in.round = s.SearchSetup.SearchRound;
    in.roundCount = s.SearchSetup.SearchRoundCount;
    // A first entry of 0 or less means that the route is empty.
    in.routeEmpty = commands_.SearchRoute.GetJMPS(0) <= 0;
    in.selectedKind = TEIOClass::GetEIOType(SelectedItem());
    in.treeHasNodes = setup_.HasNodes();
    in.dbgFcnEn = AppSetup.DbgFcnEn;
    in.listenMode = s.SearchListenMode;
    in.listenAll = s.SearchListenAll;
    in.identOpen = IdentOpen && IdentOpen();
    const TSearchTabState st = SearchTabState(in);

    if (SearchRouteBtn->text() != st.routeBtnText)
        SearchRouteBtn->setText(st.routeBtnText);
    SearchTreeToolAddBtn->setEnabled(st.addEnabled);
    SearchFindButton->setEnabled(st.findEnabled);
    SetVisibleIfDifferent(SearchFindButton, st.findVisible);
    SetVisibleIfDifferent(SearchProgress, st.progressVisible);
    // A hidden bar keeps its old value; it is brought up to date in the same pass that shows it.
    if (st.progressVisible && SearchProgress->value() != st.progress)
        SearchProgress->setValue(st.progress);
    SetVisibleIfDifferent(SearchStopButton, st.stopVisible);
    SearchStopButton->setEnabled(st.stopEnabled);
    tree_->setDragEnabled(true);
    SearchRouteBtn->setEnabled(st.routeBtnEnabled);
    SearchTreeToolCleanBtn->setEnabled(st.cleanEnabled);
    SetVisibleIfDifferent(SearchAddIDButton, st.addIDVisible);
    SetVisibleIfDifferent(SearchListenAllCheckBox, st.listenAllVisible);
    const QString listen = st.listenStop ? LngText("SearchTab/ListenStop") : LngText("SearchTab/ListenStart");
    if (SearchListenButton->text() != listen)
        SearchListenButton->setText(listen);
    // The box follows the sniffer only while the state says so. At other times the user's own tick
    // must survive the refresh, because SearchListenButtonClick reads it when listening is
    // switched.
    if (st.listenAllFollowsLayer && SearchListenAllCheckBox->isChecked() != in.listenAll)
        SearchListenAllCheckBox->setChecked(in.listenAll);
    SearchListenButton->setEnabled(st.listenEnabled);
    SearchListenAllCheckBox->setEnabled(st.listenAllEnabled);
    const QString unknown = commands_.UnknownTypeText();
    if (SearchUnknownLabel->text() != unknown)
        SearchUnknownLabel->setText(unknown);
    SetVisibleIfDifferent(SearchUnknownLabel, !unknown.isEmpty());
    const QString inProject = commands_.InProjectText();
    if (SearchInProjectLabel->text() != inProject)
        SearchInProjectLabel->setText(inProject);
    SetVisibleIfDifferent(SearchInProjectLabel, !inProject.isEmpty());
}

// Rebuilds the grid's rows from the nodes now visible, then widens the text columns and updates
// the count. The grid is refreshed before the measuring, since the widths are taken from the texts
// its model returns.
void TSearchTab::SearchGridRefresh()
{
    // Emptied and hidden before a project change, shown again by the first refresh.
    if (!tree_->isVisibleTo(this))
        tree_->show();
    // The buttons show what the tree setup holds, not what was last clicked: a level index of 0 or
    // more means the level is present, a negative one that it is not.
    SearchTreeToolDGBtn->setChecked(setup_.GetLevelByMask(0x80, 0) >= 0);
    SearchTreeToolFCBtn->setChecked(setup_.GetLevelByMask(0x08, 0) >= 0);
    // Expansion is asked for with the index of column 0, where the tree view keeps it.
    const std::vector<TTreeNode *> visible = SearchVisibleNodes(
        setup_.Root(), [this](const TTreeNode *n) { return tree_->isExpanded(grid_->IndexOf(n, 0)); });
    TGridOptions o;
    o.infoGrid = false;
    o.developer = IsDbgFcnEnabled();
    o.fwView = AppSetup.FWView;
    o.now = Clock().now();
    grid_->Refresh(visible, o);
    // The type and the note are the longest texts of a row: their columns widen to show them
    // whole (never narrower than the installer left them).
    const QFontMetrics fm = tree_->fontMetrics();
    // Measures only the visible nodes, each column on its own. With a focus margin of 2, a text of
    // 300 pixels asks for 300 + 4 + 8 = 312, which widens a type column of 190; a text of 600
    // stops at 480.
    for (int column : {1 + SearchCol::Type, 1 + SearchCol::Note}) {
        int widest = 0;
        for (const TTreeNode *n : visible)
            if (const QModelIndex i = grid_->IndexOf(n, column); i.isValid())
                widest = std::max(widest, fm.horizontalAdvance(i.data().toString()));
        // The cell's own margins on both sides.
        const int wanted =
            std::min(widest + 2 * tree_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8, kWidestTextColumn);
        // Columns only grow here. One the user has dragged wider stays so, even beyond the limit,
        // and one widened for a long text does not shrink when that row goes.
        if (wanted > tree_->columnWidth(column))
            tree_->setColumnWidth(column, wanted);
    }
    SearchFoundCount->setText(QString::number(SearchDeviceCount(setup_.Root())));
}

// Stops a running search before the tree is emptied. With show false the tree ends hidden whatever
// hide says, until SearchGridRefresh shows it again. With both true it is hidden during the
// clearing and shown afterwards; with only show true it stays visible throughout.
void TSearchTab::SearchClear(bool hide, bool show)
{
    if (hide || !show)
        tree_->hide();
    SearchStopButtonClick();
    setup_.TreeClear();
    SearchFoundCount->clear();
    if (show)
        tree_->show();
}

// The immediate refresh lets the buttons and the progress bar follow the click without waiting for
// the next tick.
void TSearchTab::SearchFindButtonClick()
{
    commands_.SearchStartAll();
    RefreshTick();
}

// Does nothing when no search runs (State 0), so SearchClear can call it without a test of its
// own.
void TSearchTab::SearchStopButtonClick()
{
    if (commands_.Sniffer().SearchSetup.State != 0)
        commands_.SearchStop();
}

// The tick for listening to all counts only while its box is on screen: a box that RefreshTick has
// hidden can still be checked, and that old tick must not take effect.
void TSearchTab::SearchListenButtonClick()
{
    commands_.SearchListenToggle(SearchListenAllCheckBox->isChecked() && SearchListenAllCheckBox->isVisible(),
                                 IdentOpen && IdentOpen());
    RefreshTick();
}

// Offers six question marks as the text to overwrite. Without the InputQuery hook, or when the
// query is cancelled, nothing changes.
void TSearchTab::SearchAddIDButtonClick()
{
    QString text = QStringLiteral("??????");
    if (!InputQuery || !InputQuery(LngText("SearchTab/AddElement"), LngText("SearchTab/InputID"), text))
        return;
    // The command runs first, whether or not a rebuild hook is set; the tree is rebuilt only when
    // the command reports success.
    if (commands_.SearchAddID(text.trimmed(), IsDbgFcnEnabled()) && TreeRebuild)
        TreeRebuild();
}

// Reached from the route button and from a double click on the field. The field itself is not
// typed in: the query edits a copy of the route text, SearchAreaEdit takes the result, and
// RefreshTick writes the new area into the field.
void TSearchTab::SearchRouteEditDblClick()
{
    QString text = commands_.SearchRoute.GetRouteString(0);
    if (!InputQuery || !InputQuery(LngText("PopupMenu/RouteChangeTitle") + QStringLiteral(" [") +
                                       LngText("SearchTab/SearchAreaRoute") + QLatin1Char(']'),
                                   LngText("PopupMenu/RouteChangeQuery"), text))
        return;
    commands_.SearchAreaEdit(text);
    RefreshTick();
}

// SearchItemToAdd decides whether the selection can join the project; a null answer makes the
// click do nothing.
void TSearchTab::SearchTreeToolAddBtnClick()
{
    TZRF8Element *e = TSearchCommands::SearchItemToAdd(SelectedItem());
    if (e && AddToProject)
        AddToProject(e);
}

// The order matters: the setup changes first, the tree is rebuilt from it, and only then does the
// grid collect the visible nodes and set both level buttons from the setup.
void TSearchTab::SearchTreeToolLevelClick(bool deviceGroup)
{
    TSearchCommands::SearchLevelToggle(setup_, deviceGroup);
    if (TreeRebuild)
        TreeRebuild();
    SearchGridRefresh();
}

// The grid comes last because it lists its rows by the nodes and the expansion the view has after
// the cleaning.
void TSearchTab::SearchCleanButtonClick()
{
    TSearchCommands::SearchClean(ViewRefresh);
    if (ViewRefresh)
        ViewRefresh();
    SearchGridRefresh();
}

// Handles double clicks and drags on the route field. Returning true keeps them from the line
// edit, which would otherwise mark a word or take dropped text into itself.
bool TSearchTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != SearchRouteEdit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // The double click obeys the same lock as the button, so the route cannot be edited this
        // way while RefreshTick has the button disabled.
        if (SearchRouteBtn->isEnabled())
            SearchRouteEditDblClick();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // One cast serves all three cases, since Qt's drag enter and drag move events derive from
        // QDropEvent.
        auto *de = static_cast<QDropEvent *>(event);
        TEIOClass *item = DragSourceItem ? DragSourceItem(de->source()) : nullptr;
        const int32_t kind = TEIOClass::GetEIOType(item);
        // Only elements and objects are taken. Without the DragSourceItem hook the item is null. A
        // refused drag still returns true, so the line edit does not get to accept it after all.
        if (kind != EIOKind::Element && kind != EIOKind::Object) {
            de->ignore();
            return true;
        }
        // A copy is reported to the drag's source, so that it does not treat the drop as a move
        // and remove the item on its side.
        de->setDropAction(Qt::CopyAction);
        de->accept();
        if (event->type() == QEvent::Drop) {
            // Entering and moving only signal acceptance; the route changes on the drop alone. An
            // item that yields no element leaves it unchanged. The state of the Shift key at the
            // drop is passed on to SearchAreaDrop.
            TZRF8Element *e = TEIOClass::asTZRF8Element(item, true);
            if (e) {
                SearchAreaDrop(commands_.SearchRoute, e->ID, de->modifiers().testFlag(Qt::ShiftModifier));
                RefreshTick();
            }
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
