/*
 * Shows a device copy model in the tab and passes the user's choices back to it. The set buttons,
 * drops on the two panels and the mode tabs each change the model and then call Show, which
 * rewrites the widgets from the model; no copy choice is kept here. The refresh call makes the
 * model the first time and later redraws when the model's gChange flag is set. Two more model
 * flags steer Show: gNowUpdate is true while it runs and keeps it from being entered again, and
 * LngInit asks for the fixed texts to be set anew.
 */
#include "devcopy/ui/DevCopyTab.h"

#include "base/LanguageTexts.h"
#include "devcopy/DeviceCopy.h"
#include "links/TxRecGridSetup.h"
#include "model/Element.h"
#include "model/InitRecord.h"
#include "ui_DevCopyTab.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>

TDevCopyTab::TDevCopyTab(QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TDevCopyTab>()), inGrid_(std::make_unique<TZRF8TxRecGridSetup>()),
      outGrid_(std::make_unique<TZRF8TxRecGridSetup>())
{
    // setupUi makes the controls children of this widget, so Qt deletes them; the pointers taken
    // below are borrowed and ui_ itself owns none of them.
    ui_->setupUi(this);
    modeLabel_ = ui_->DevCopyModeLabel;
    modeTabs_ = ui_->DevCopyModeTabControl;
    srcPanel_ = ui_->DevCopySrcPanel;
    srcLabel_ = ui_->DevCopySrcLabel;
    srcName_ = ui_->DevCopySrcNameLabel;
    srcNote_ = ui_->DevCopySrcNoteLabel;
    srcSet_ = ui_->DevCopySrcAddBtn;
    dstPanel_ = ui_->DevCopyDstPanel;
    dstLabel_ = ui_->DevCopyDstLabel;
    dstName_ = ui_->DevCopyDstNameLabel;
    dstNote_ = ui_->DevCopyDstNoteLabel;
    dstSet_ = ui_->DevCopyDstAddBtn;
    dstVirtual_ = ui_->DevCopyDstVirtualBtn;
    start_ = ui_->DevCopyStartBtn;
    result_ = ui_->DevCopyResultLabel;
    itemsGroup_ = ui_->DevCopyItemsGroup;
    items_ = ui_->StringGrid1;
    items_->setColumnCount(5);
    linksPanel_ = ui_->DeviceCopyLinksPanel;
    inGroup_ = ui_->DevCopyLinksInGroup;
    inTable_ = ui_->DevCopyLinksInGrid;
    outGroup_ = ui_->DevCopyLinksOutGroup;
    outTable_ = ui_->DevCopyLinksOutGrid;
    debugPanel_ = ui_->DevCopyDebugPanel;
    debugMemo_ = ui_->DevCopyDebugMemo;
    debugList_ = ui_->DevCopyDebugList;
    // Until the first refresh the source, destination, items and links stay hidden (the form
    // hides them): the model is made there.

    for (QWidget *w : {static_cast<QWidget *>(srcPanel_), static_cast<QWidget *>(dstPanel_)})
        w->installEventFilter(this);
    connect(srcSet_, &QPushButton::clicked, this, [this] { DevCopySetBtnClick(105); });
    connect(dstSet_, &QPushButton::clicked, this, [this] { DevCopySetBtnClick(205); });
    connect(dstVirtual_, &QPushButton::clicked, this, [this] { DevCopySetBtnClick(206); });
    connect(start_, &QPushButton::clicked, this, &TDevCopyTab::StartClicked);
    // Show itself adds, removes and selects tabs, which fires this signal too. The gNowUpdate test
    // keeps those changes from being taken for a user's choice, and an index of -1 means that no
    // tab is left.
    connect(modeTabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (!model_ || model_->gNowUpdate || index < 0)
            return;
        // The mode is read from the tab's data because it is not the tab's index: the third tab
        // has index 2 but carries CopyMode::Clone, which is 4.
        model_->SetCopyMode(modeTabs_->tabData(index).toInt());
        Show();
    });
    // A double click on a header sizes the column to its texts.
    for (QTableWidget *t : {items_, inTable_, outTable_})
        connect(t->horizontalHeader(), &QHeaderView::sectionDoubleClicked, t,
                [t](int column) { t->resizeColumnToContents(column); });
}

TDevCopyTab::~TDevCopyTab()
{
    // The grids' rows point at the model's link rows: forget them before the model goes.
    inGrid_->firstTxRecDisplay = nullptr;
    outGrid_->firstTxRecDisplay = nullptr;
}

// Has three outcomes: the first call makes the model and draws everything, a later call redraws
// when gChange is set, and otherwise only the result text is brought up to date.
void TDevCopyTab::DevCopyRefresh(bool developer)
{
    debugPanel_->setVisible(developer);
    debugList_->setVisible(developer);
    // The developer setting decides the columns and texts of the item grid, so a switch must force
    // a full redraw. On the first call there is no model yet, and Show runs anyway.
    if (model_ && developer != developer_)
        model_->gChange = true;
    developer_ = developer;
    if (!model_) {
        model_ = std::make_unique<TZRF8DeviceCopy>();
        // Sent before the first Show, so that a directly connected owner can set the model's hooks
        // before anything is read through them.
        emit modelMade(model_.get());
        srcPanel_->setVisible(true);
        dstPanel_->setVisible(true);
        itemsGroup_->setVisible(true);
        Show();
        return;
    }
    model_->FollowProject();
    if (model_->gChange) {
        Show();
    } else if (const QString result = model_->ResultText(); result_->text() != result) {
        // The result follows its destination: renamed, or its changes written since.
        result_->setText(result);
    }
}

// Does nothing before the model exists; a new model starts with LngInit true, so the first Show
// sets the texts in the language then in use.
void TDevCopyTab::LngApplyTexts()
{
    if (!model_)
        return;
    model_->LngInit = true;
    Show();
}

void TDevCopyTab::Show()
{
    if (!model_ || model_->gNowUpdate)
        return;
    TZRF8DeviceCopy &m = *model_;
    // The items and link rows point into the project: looked up again first when the project
    // changed under them (the tab is redrawn on a language change also while another page shows).
    m.FollowProject();
    // Every path from here must reach the reset at the end. Left true, the flag would make later
    // calls of Show return at once and the mode tabs ignore clicks.
    m.gNowUpdate = true;
    // Cleared before the drawing and not after it, so a change flagged while the redraw runs is
    // still seen by the next refresh.
    m.gChange = false;
    const bool texts = m.LngInit;

    modeLabel_->setText(LngText(QStringLiteral("DeviceCopyTab/DCMode")) + QStringLiteral(": "));
    static const char *const modeTexts[] = {"DeviceCopyTab/DCModeInfo", "DeviceCopyTab/DCModeCopy",
                                            "DeviceCopyTab/DCModeClone", "DeviceCopyTab/DCModeReplace"};
    // Runs parallel to modeTexts: the same index gives a tab's place, its text and its mode.
    static const int modes[] = {CopyMode::Info, CopyMode::Copy, CopyMode::Clone, CopyMode::Replace};
    // The tabs are built once, with their texts; afterwards a language change only renames them,
    // which keeps their data and the selection.
    if (modeTabs_->count() != 4) {
        while (modeTabs_->count() > 0)
            modeTabs_->removeTab(0);
        for (int i = 0; i < 4; ++i) {
            modeTabs_->addTab(LngText(QLatin1String(modeTexts[i])));
            modeTabs_->setTabData(i, modes[i]);
        }
    } else if (texts) {
        for (int i = 0; i < 4; ++i)
            modeTabs_->setTabText(i, LngText(QLatin1String(modeTexts[i])));
    }
    for (int i = 0; i < 4; ++i)
        if (modes[i] == m.iCopyMode)
            modeTabs_->setCurrentIndex(i);

    if (texts) {
        srcLabel_->setText(LngText(QStringLiteral("DeviceCopyTab/DCSource")));
        srcSet_->setText(">> " + LngText(QStringLiteral("DeviceCopyTab/DCSetBtn")));
        dstSet_->setText(">> " + LngText(QStringLiteral("DeviceCopyTab/DCSetBtn")));
        dstLabel_->setText(LngText(QStringLiteral("DeviceCopyTab/DCDest")));
        dstVirtual_->setText(LngText(QStringLiteral("DeviceCopyTab/DCNewVirtualBtn")));
        start_->setText(LngText(QStringLiteral("DeviceCopyTab/DCGoBtn")));
        itemsGroup_->setTitle(LngText(QStringLiteral("DeviceCopyTab/DCSourceData")));
        inGroup_->setTitle(LngText(QStringLiteral("DeviceCopyTab/DCLinkIn")));
        outGroup_->setTitle(LngText(QStringLiteral("DeviceCopyTab/DCLinkOut")));
    }

    srcName_->setText(m.SourceName());
    srcNote_->setText(m.iSource ? QString() : QStringLiteral("---"));
    if (m.iDestNewVirtual) {
        dstName_->setText(LngText(m.IsDestVirtualAvailable() ? QStringLiteral("DeviceCopyTab/DCVirtualAllowed")
                                                             : QStringLiteral("DeviceCopyTab/DCVirtualCannot")));
        dstNote_->clear();
        dstVirtual_->setEnabled(false);
    } else {
        dstName_->setText(m.DestName());
        dstNote_->setText(m.iDest ? QString() : QStringLiteral("---"));
        dstVirtual_->setEnabled(true);
    }

    // The items in words: what each is, whether a start takes it, its note. The records
    // themselves, their numbering and state bits are for the developer functions.
    std::vector<TZRF8DeviceCopy::TItemRow> rows = m.ItemRows();
    // In words the root (the whole of it) is no item of its own.
    if (!developer_ && !rows.empty() && rows.front().Item && !rows.front().Item->parent)
        rows.erase(rows.begin());
    if (developer_) {
        items_->setColumnCount(5);
        items_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("state"), QStringLiteral("caption"),
                                           QStringLiteral("note"), QStringLiteral("record")});
    } else {
        items_->setColumnCount(3);
        items_->setHorizontalHeaderLabels({LngText(QStringLiteral("DeviceCopyTab/ColItem")),
                                           LngText(QStringLiteral("DeviceCopyTab/ColTaken")),
                                           LngText(QStringLiteral("DeviceCopyTab/ColNote"))});
    }
    items_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TZRF8DeviceCopy::TItemRow &row = rows[size_t(r)];
        // Words are indented by three spaces for each level below the first: an item of level 3
        // gets (3 - 1) * 3 = 6 spaces, one of level 1 none.
        const QStringList cells =
            developer_
                ? QStringList{row.Cells[0], row.Cells[1], row.Cells[2], row.Cells[3], row.Cells[4]}
                : QStringList{QString(row.Item->Level() - 1, QLatin1Char(' ')).repeated(3) + m.ItemText(*row.Item),
                              m.ItemTaken(*row.Item), row.Cells[3]};
        for (int c = 0; c < int(cells.size()); ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            // Only 1, not supported, is greyed; items not yet analysed (0) and supported ones (2)
            // keep the normal colour.
            if (row.Item->destSupport == 1)
                cell->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            // The table takes ownership of the cell and deletes the one it held at that place, so
            // repeated redraws do not pile up items.
            items_->setItem(r, c, cell);
        }
    }
    // In words the columns are fitted at each redraw, which replaces widths set by hand; the
    // developer columns keep theirs.
    if (!developer_)
        items_->resizeColumnsToContents();
    const QString result = m.ResultText();
    if (result_->text() != result)
        result_->setText(result);

    TZRF8TxRecDisplay *in = m.SearchFirstLink(true, false);
    TZRF8TxRecDisplay *out = m.SearchFirstLink(false, true);
    // The old starting rows may have been freed when the items were made anew, so both grids drop
    // them before they are set up for the new chains.
    inGrid_->firstTxRecDisplay = nullptr;
    outGrid_->firstTxRecDisplay = nullptr;
    inGrid_->GridInit(0x436, in != nullptr, in != nullptr, in ? -1 : 0);
    inGrid_->GridUpdate(in, false);
    outGrid_->GridInit(0x27, out != nullptr, out != nullptr, out ? -1 : 0);
    outGrid_->GridUpdate(out, false);
    FillLinkGrid(inTable_, *inGrid_);
    FillLinkGrid(outTable_, *outGrid_);
    inGroup_->setVisible(in != nullptr);
    outGroup_->setVisible(out != nullptr);
    linksPanel_->setVisible(in || out);

    // isVisible is true only when the parents are shown as well, so the text is compiled only if
    // it can be seen.
    if (debugMemo_->isVisible() || debugList_->isVisible()) {
        m.CompileDataStr();
        QStringList lines;
        TZRF8InitRec::ExpandDataStrToStrings(m.compiledText, lines);
        if (debugMemo_->isVisible())
            debugMemo_->setPlainText(lines.join('\n'));
        if (debugList_->isVisible()) {
            debugList_->clear();
            debugList_->addItems(lines);
        }
    }

    start_->setVisible(m.StartVisible());
    start_->setEnabled(m.IsStartAvailable());
    m.gNowUpdate = false;
    m.LngInit = false;
}

// Copies a prepared grid into the table. Row 0 of the grid is the header, so grid row r becomes
// table row r - 1: four grid rows give three table rows, and an empty grid gives none.
void TDevCopyTab::FillLinkGrid(QTableWidget *table, TZRF8TxRecGridSetup &grid)
{
    const int rows = int(grid.Rows.size());
    const int cols = grid.ColCount();
    table->setColumnCount(cols);
    table->setRowCount(std::max(rows - 1, 0));
    QStringList header;
    for (int c = 0; c < cols; ++c) {
        header << (rows > 0 && c < int(grid.Rows[0].size()) ? grid.Rows[0][size_t(c)].Text : QString());
        // Read without a bounds check, unlike the header texts: ColWidths must hold an entry for
        // each of the ColCount() columns.
        table->setColumnWidth(c, grid.ColWidths[size_t(c)]);
    }
    table->setHorizontalHeaderLabels(header);
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < cols && c < int(grid.Rows[size_t(r)].size()); ++c)
            table->setItem(r - 1, c, new QTableWidgetItem(grid.Rows[size_t(r)][size_t(c)].Text));
    table->setEnabled(grid.Enabled);
}

void TDevCopyTab::DevCopySetBtnClick(int tag)
{
    if (!model_)
        return;
    TZRF8Element *e = SelectedDevice ? SelectedDevice() : nullptr;
    if (!e)
        return;
    if (tag == 105)
        model_->SetSourceElement(e);
    else if (tag == 205)
        model_->AddDestElement(e);
    else if (tag == 206)
        model_->SetDestElementVirtual();
    result_->clear();
    Show();
}

// The tag divided by 100 picks the side: 105 gives 1, the source, and 205 gives 2, the
// destination; another result, such as 3 for 301, is refused. True means that the drop was routed,
// not that the model took the device, since the model's return code is not looked at.
bool TDevCopyTab::DevCopyDrop(int tag, TZRF8Element *device)
{
    if (!model_ || !device)
        return false;
    if (tag / 100 == 1)
        model_->SetSourceElement(device);
    else if (tag / 100 == 2)
        model_->AddDestElement(device);
    else
        return false;
    result_->clear();
    Show();
    return true;
}

// Installed on the source and destination panels only. Drag and drop events are handled completely
// here and go no further; other events take the normal way.
bool TDevCopyTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Valid for both types tested, because Qt derives the drag enter and drag move events from
        // QDropEvent.
        auto *e = static_cast<QDropEvent *>(event);
        if (DragDevice && DragDevice(e->source()))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *e = static_cast<QDropEvent *>(event);
        TZRF8Element *device = DragDevice ? DragDevice(e->source()) : nullptr;
        // A panel without a tag property yields 0, which DevCopyDrop refuses, so the drop is then
        // ignored.
        if (device && DevCopyDrop(watched->property("tag").toInt(), device))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TDevCopyTab::StartClicked()
{
    if (!model_)
        return;
    // The returned count or error code is not used here; the outcome reaches the user through
    // ResultText, which Show reads.
    model_->StartCopy();
    Show();
}
