/*
 * Shows the transmitters heard while listening as a live grid with a status header, filter tabs,
 * an option menu and a panel of signal strengths. The window owns the table of heard records; the
 * grid model keeps no copy and maps Qt row 0 onto table row 1. Work converges on IdentRefresh, run
 * by a timer and after user actions: it updates the table and the listen mode, then the model, the
 * header, the buttons, the panel and the layout, in that order. Rows leave as drags carrying a
 * hexadecimal ID, which the drop target at the end turns back into a number. Closing stores the
 * settings and switches listening off.
 */
#include "search/ui/IdentForm.h"

#include "base/Codings.h"
#include "base/EventChain.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/LogCategories.h"
#include "base/Services.h"
#include "base/ui/WidgetFunctions.h"
#include "messages/MessageLayer.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "search/SearchRules.h"
#include "ui_IdentForm.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QColor>
#include <QDropEvent>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Times here are counted in days, so one second is 1/86400 and a limit of two seconds is written 2
// * kSecond.
constexpr double kSecond = 1.0 / 86400.0;
constexpr int kRefreshMs = 200;

// Keeps the low 24 bits and pads with zeros, so 0x1A2B becomes "001A2B". The drag data relies on
// this form, which the drop target reads back with base 16.
QString Hex6(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

// isVisibleTo(parent) tells whether the widget would show if its parent did. A plain isVisible()
// is false while the window is hidden, so the comparison would then be wrong for widgets that are
// meant to show.
template <typename W>
void SetVisibleIfDifferent(W *w, bool visible)
{
    if (w->isVisibleTo(w->parentWidget()) != visible)
        w->setVisible(visible);
}

// Called with each refresh, so an unchanged state must not cause another change event and repaint.
template <typename W>
void SetEnabledIfDifferent(W *w, bool enabled)
{
    if (w->isEnabled() != enabled)
        w->setEnabled(enabled);
}

// The window's pictures (TIdentTable::Icon), drawn once.
QIcon IdentIcon(int index)
{
    // The cache is shared by all callers and has no lock; it belongs to the GUI thread, as do the
    // pixmaps drawn here.
    static QHash<int, QIcon> cache;
    if (index <= 0)
        return QIcon();
    if (auto it = cache.constFind(index); it != cache.constEnd())
        return *it;
    constexpr int kSize = 16;
    QPixmap pm(kSize, kSize);
    // A new pixmap has undefined content, so it must be cleared before the shapes are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 1));
    // An outline 12 wide with a small pole at its right. The level is the width of the filling in
    // pixels: 9 looks full, 3 nearly empty, and 0 leaves the bare outline for the column header.
    const auto battery = [&](const QColor &fill, int level) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 4, 12, 8);
        p.fillRect(13, 6, 2, 4, QColor(70, 70, 70));
        if (level > 0)
            p.fillRect(3, 6, level, 5, fill);
    };
    // Four bars of height 3, 6, 9 and 12 standing on one base line; the first "lit" bars from the
    // left are green, the others grey.
    const auto bars = [&](int lit) {
        for (int i = 0; i < 4; ++i) {
            const int h = 3 + 3 * i;
            p.fillRect(1 + 4 * i, kSize - 1 - h, 3, h, i < lit ? QColor(40, 150, 60) : QColor(215, 215, 215));
        }
    };
    switch (index) {
    case TIdentTable::IconBatteryGood:
        battery(QColor(40, 160, 60), 9);
        break;
    case TIdentTable::IconBatteryLow:
        battery(QColor(210, 40, 40), 3);
        break;
    case TIdentTable::IconBatteryHeader:
        battery(QColor(), 0);
        break;
    case TIdentTable::IconLevel1:
    case TIdentTable::IconLevel1 + 1:
    case TIdentTable::IconLevel1 + 2:
    case TIdentTable::IconLevel1 + 3:
        // The first level icon is the strongest: IconLevel1 lights 4 bars, IconLevel1 + 2 lights 4
        // - 2 = 2, and IconLevel1 + 3 just one.
        bars(4 - (index - TIdentTable::IconLevel1));
        break;
    case TIdentTable::IconNotInProject:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(3, 3, 10, 10);
        break;
    case TIdentTable::IconInProject:
        p.setBrush(QColor(40, 160, 60));
        p.drawEllipse(3, 3, 10, 10);
        break;
    case TIdentTable::IconNotInTree:
        p.setBrush(QColor(230, 150, 20));
        p.drawEllipse(3, 3, 10, 10);
        break;
    case TIdentTable::IconTransmitter:
        p.setBrush(QColor(60, 110, 220));
        p.drawPolygon(QPolygon({QPoint(3, 3), QPoint(13, 8), QPoint(3, 13)}));
        break;
    case TIdentTable::IconAck:
        p.setPen(QPen(QColor(40, 150, 60), 2));
        p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 4)}));
        break;
    case TIdentTable::IconRetransmitted:
    case TIdentTable::IconRetrHeader:
        p.setBrush(index == TIdentTable::IconRetransmitted ? QColor(150, 80, 190) : QColor(190, 190, 190));
        p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 8), QPoint(8, 14), QPoint(2, 8)}));
        break;
    default:
        break;
    }
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    const QIcon icon(pm);
    cache.insert(index, icon);
    return icon;
}

// Columns 0-2 are as narrow as their icon: their text is cut, not elided, and shown as the hint.
class TIdentGridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills in the text and the HasDecoration flag from the model, so it must
        // run before they are examined and changed.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() <= TIdentGridModel::ColRetr)
            option->textElideMode = Qt::ElideNone;
        // The leading blanks of a cell's text keep room for its icon; the icon has its own.
        if (option->features & QStyleOptionViewItem::HasDecoration)
            option->text = option->text.trimmed();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Grid model

TIdentGridModel::TIdentGridModel(TIdentTable &table, QObject *parent) : QAbstractTableModel(parent), table_(table)
{
    ApplyTexts();
}

// Reads the texts of the current language again. The keys stand in column order, because the loop
// uses the column number as the index; a new column needs its key at the same place.
void TIdentGridModel::ApplyTexts()
{
    const char *const keys[ColCount] = {"Listening/ColBatt",  "Listening/ColRssi", "Listening/ColRetr",
                                        "Listening/ColID",    "Listening/ColName", "Listening/ColType",
                                        "Listening/ColState", "Listening/ColTime"};
    for (int c = 0; c < ColCount; ++c)
        headers_[c] = (c <= ColRetr ? QStringLiteral("    ") : QString()) + LngText(keys[c]);
    batteryGood_ = LngText("Listening/BatteryGood");
    batteryLow_ = LngText("Listening/BatteryLowLevel");
    initMsg_ = LngText("Listening/InitialMessage");
    emit headerDataChanged(Qt::Horizontal, 0, ColCount - 1);
}

// Brings the model's row count in line with the table. rows_ is kept apart from the table's count
// because Qt requires rowCount() to change only between the begin and end calls. Rows are added or
// removed at the end: going from 3 to 5 inserts rows 3 to 4, going back removes the same two.
// Records that moved to another row are repainted through their Change mark.
void TIdentGridModel::Refresh()
{
    const int rows = table_.LastUsedRow();
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // The time column moves on every refresh; the other cells when their slot changed.
    for (int r = 1; r <= rows_; ++r) {
        // Table rows count from 1, model rows from 0. The Change mark is used up here, so a second
        // reader of the same table would miss changes. A row without a record is repainted whole.
        TIdentRec *s = table_.SlotOfRow(r);
        const bool changed = !s || s->Change;
        if (s)
            s->Change = false;
        emit dataChanged(index(r - 1, changed ? 0 : ColTime), index(r - 1, ColCount - 1));
    }
}

int TIdentGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }
int TIdentGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColCount; }

// Builds a cell's text from the record at the moment of painting. The leading blanks keep room for
// an icon; the delegate and the hint trim them off. Now, when it is set, replaces the clock.
QString TIdentGridModel::CellText(const TIdentRec &r, int column) const
{
    const double now = Now ? Now() : Clock().now();
    const QString pad = QStringLiteral("    ");
    switch (column) {
    case ColBatt:
        // A zero first state byte leaves the battery and state cells empty. Bit 0x40 of the third
        // byte means a low battery; CellIcon makes the same two tests, so text and icon must be
        // changed together.
        if (r.StateData[0] == 0)
            return QString();
        return pad + ((r.StateData[2] & 0x40) ? batteryLow_ : batteryGood_);
    case ColRssi: {
        const int32_t v = table_.ShownRssi(r);
        // Only a negative strength counts as a measured one; zero and above leave the cell empty.
        return v < 0 ? pad + RssiToStr(v, (table_.Mode & IdentMode::dBm) != 0, true) : QString();
    }
    case ColRetr: {
        const QString t = table_.RetrText(r);
        return t.isEmpty() ? QString() : pad + t;
    }
    case ColID:
        return pad + Hex6(uint32_t(r.DevID));
    case ColName:
        return QStringLiteral("     ") + r.TxName;
    case ColType:
        return r.TxType;
    case ColState:
        // For two seconds after an initial message the cell says so, whatever the state data
        // holds. After that, bit 0x80 of the third state byte can still give the same text, and
        // otherwise the record's own state is shown.
        if (r.LastIniMsgTime > 0 && now - r.LastIniMsgTime < 2 * kSecond)
            return initMsg_;
        if (r.StateData[0] == 0)
            return QString();
        if (r.StateData[2] & 0x80)
            return initMsg_;
        return r.State;
    case ColTime: {
        const double age = now - r.LastMsgTime;
        // No time is shown without a message, from an age of a full day on, or when the clock was
        // set back and the age is negative.
        if (r.LastMsgTime <= 0 || age >= 1.0 || age < 0)
            return QString();
        // Rounds to the nearest second: an age of 3725.4 s gives 3725, shown as 1:02:05. Just
        // under a day can round up to 24:00:00.
        const int secs = int(age * 86400.0 + 0.5);
        return QStringLiteral("%1:%2:%3")
            .arg(secs / 3600)
            .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(secs % 60, 2, 10, QLatin1Char('0'));
    }
    default:
        return QString();
    }
}

QVariant TIdentGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const TIdentRec *r = table_.SlotOfRow(index.row() + 1);
    if (!r)
        return QVariant();
    if (role == Qt::DisplayRole)
        return CellText(*r, index.column());
    // The hint repeats the cell's text because the narrow icon columns cut it.
    if (role == Qt::ToolTipRole)
        return CellText(*r, index.column()).trimmed();
    if (role == Qt::UserRole)
        return r->DevID;
    if (role == Qt::DecorationRole)
        return IdentIcon(CellIcon(index));
    // The tests run from the most special to the most general, and the first match wins: yellow
    // for two seconds after an initial message, blue for two seconds after LastNewMsgTime, the
    // view's own background up to a minute after the last message, then grey.
    if (role == Qt::BackgroundRole) {
        const double now = Now ? Now() : Clock().now();
        if (r->LastIniMsgTime > 0 && now - r->LastIniMsgTime < 2 * kSecond)
            return QColor(Qt::yellow);
        if (now - r->LastNewMsgTime < 2 * kSecond)
            return QColor(0xA6, 0xCA, 0xF0); // sky blue
        if (now - r->LastMsgTime < 60 * kSecond)
            return QVariant();
        return QColor(0xF0, 0xF0, 0xF0); // button face
    }
    return QVariant();
}

// Chooses the icon from the same record fields as CellText, so that a cell without text has no
// icon in the battery, strength and retransmission columns.
int TIdentGridModel::CellIcon(const QModelIndex &index) const
{
    const TIdentRec *r = index.isValid() ? table_.SlotOfRow(index.row() + 1) : nullptr;
    if (!r)
        return TIdentTable::IconNone;
    switch (index.column()) {
    case ColBatt:
        if (r->StateData[0] == 0)
            return TIdentTable::IconNone;
        return (r->StateData[2] & 0x40) ? TIdentTable::IconBatteryLow : TIdentTable::IconBatteryGood;
    case ColRssi:
        return TIdentTable::RssiLevelIcon(table_.ShownRssi(*r));
    case ColRetr:
        return table_.RetrText(*r).isEmpty() ? TIdentTable::IconNone : TIdentTable::IconRetransmitted;
    case ColID:
        // The ID column marks the selected row; SelectedRow counts from 1, with 0 for no
        // selection.
        return index.row() + 1 == SelectedRow ? TIdentTable::IconTransmitter : TIdentTable::IconNone;
    case ColName:
        // The sign is tested before the mask: a negative value such as -1 has its high bits set
        // and could pass the project test by accident.
        if (r->TxArrayIdent < 0 || !(r->TxArrayIdent & ElementList::Project))
            return TIdentTable::IconNotInProject;
        return r->TreeNotFound ? TIdentTable::IconNotInTree : TIdentTable::IconInProject;
    default:
        return TIdentTable::IconNone;
    }
}

// Repaints just the ID cells of the row that loses the mark and the row that gets it. The range
// test is needed because 0 stands for no row and the old row may have been removed since.
void TIdentGridModel::SetSelectedRow(int row)
{
    if (row == SelectedRow)
        return;
    const int old = SelectedRow;
    SelectedRow = row;
    for (int r : {old, row})
        if (r >= 1 && r <= rows_)
            emit dataChanged(index(r - 1, ColID), index(r - 1, ColID), {Qt::DecorationRole});
}

// The icon columns return an empty title, so the header shows their icon alone; the hint carries
// the text without its padding.
QVariant TIdentGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColCount)
        return QVariant();
    // The icon columns' headers show their icon; their text is the hint.
    if (role == Qt::DisplayRole)
        return section <= ColRetr ? QString() : headers_[section];
    if (role == Qt::ToolTipRole)
        return headers_[section].trimmed();
    if (role == Qt::DecorationRole) {
        switch (section) {
        case ColBatt:
            return IdentIcon(TIdentTable::IconBatteryHeader);
        case ColRssi:
            return IdentIcon(TIdentTable::IconLevel1);
        case ColRetr:
            return IdentIcon(TIdentTable::IconRetrHeader);
        default:
            break;
        }
    }
    return QVariant();
}

Qt::ItemFlags TIdentGridModel::flags(const QModelIndex &index) const
{
    // Rows can be dragged but carry no drop flag: drops on the grid are taken by the window's
    // event filter, not by the model.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

QStringList TIdentGridModel::mimeTypes() const { return {QLatin1String(kHeardDeviceMime)}; }

// A drag carries one device, taken from the first index that has a record, since a selected row
// may bring an index for each of its columns. The caller takes over the returned object; null
// means that no drag starts.
QMimeData *TIdentGridModel::mimeData(const QModelIndexList &indexes) const
{
    for (const QModelIndex &i : indexes) {
        const TIdentRec *r = table_.SlotOfRow(i.row() + 1);
        if (!r)
            continue;
        auto *m = new QMimeData;
        m->setData(QLatin1String(kHeardDeviceMime), Hex6(uint32_t(r->DevID)).toLatin1());
        return m;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Window

TIdentForm::TIdentForm(TRF868SnifferKernel &sniffer, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::TIdentForm>()), sniffer_(sniffer)
{
    ui_->setupUi(this);
    // Closing deletes the window, so an owner must not keep using a plain pointer to it
    // afterwards. Qt defers the deletion to the event loop, which lets methods that call close()
    // return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    IdentHeaderLabel = ui_->IdentHeaderLabel;
    IdentHeaderProgress = ui_->IdentHeaderProgress;
    IdentFilterLabel = ui_->IdentFilterLabel;
    IdentFiltrTabControl = ui_->IdentFiltrTabControl;
    IdentAdvanceButton = ui_->IdentAdvanceButton;
    IdentGrid = ui_->IdentGrid;
    IdentInfoLeftButton = ui_->IdentInfoLeftButton;
    IdentInfoAddButton = ui_->IdentInfoAddButton;
    IdentInfoDeleteButton = ui_->IdentInfoDeleteButton;
    // The tab positions are the IdentFilter values, so their order is fixed. The texts follow in
    // LngApplyTexts, and the change signal is not connected yet, so choosing the first tab starts
    // no refresh.
    for (int i = 0; i < 4; ++i)
        IdentFiltrTabControl->addTab(QString());
    IdentFiltrTabControl->setCurrentIndex(IdentFilter::None);
    IdentConfigPopup = new QMenu(this);
    IdentConfigPopup->setObjectName(QStringLiteral("IdentConfigPopup"));
    IdentAdvanceButton->setMenu(IdentConfigPopup);

    IdentInfoGroup = ui_->IdentInfoGroup;
    IdentRssiGroup = ui_->IdentRssiGroup;
    IdentRssiGrid = ui_->IdentRssiGrid;

    model_ = new TIdentGridModel(table_, this);
    IdentGrid->setModel(model_);
    IdentGrid->setItemDelegate(new TIdentGridDelegate(IdentGrid));
    IdentGrid->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    IdentGrid->setWordWrap(false);
    // These are the default widths; IdentLoadSettings puts the stored ones in their place later.
    for (int c = 0; c < TIdentGridModel::ColCount; ++c)
        IdentGrid->setColumnWidth(c, settings_.ColWidths[size_t(c)]);
    IdentRssiGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Eight columns share the window's width: smaller icons leave the strengths their room.
    IdentRssiGrid->setIconSize(QSize(12, 12));
    // Room for exactly two rows, the titles and the strengths, plus the frame above and below.
    IdentRssiGrid->setFixedHeight(2 * IdentRssiGrid->verticalHeader()->defaultSectionSize() +
                                  2 * IdentRssiGrid->frameWidth());

    BuildOptionMenu();
    ConnectControls();

    // The window's callback is looked up when it is called, so it may be set after construction.
    // While it is unset, the device counts as not found.
    table_.SelectInTree = [this](int32_t id) { return SelectInTree && SelectInTree(id); };
    // The close waits for the next pass of the event loop, because closeEvent clears the table and
    // the request is raised by that same table. The timer is bound to the window, so nothing
    // happens if the window is gone by then.
    ListenEvent(table_.OnCloseRequest, this, [this] { QTimer::singleShot(0, this, [this] { close(); }); });
    table_.ClearAll();
    table_.Ready = true;

    // The check marks and texts need the menu and the model, so they come after both were built
    // and before the first refresh.
    SyncOptionChecks();
    LngApplyTexts();
    IdentRefreshTimer = new QTimer(this);
    IdentRefreshTimer->setInterval(kRefreshMs);
    connect(IdentRefreshTimer, &QTimer::timeout, this, [this] { IdentRefresh(); });
    // Fills the window at once instead of after the first timer interval.
    IdentRefresh();
    IdentRefreshTimer->start();
}

// The option menu, in its order: the developer's "add transmitter", clearing, then the
// options (a check mark each, kept in the table's bit sets) and the grid's row count.
void TIdentForm::BuildOptionMenu()
{
    QAction *addTx = IdentConfigPopup->addAction(QString());
    addTx->setObjectName(QStringLiteral("IdentPopupAddTx"));
    // The action holds its language key instead of a text; LngApplyTexts reads the property, so a
    // change of language needs no list of actions.
    addTx->setProperty("lng", QStringLiteral("Listening/PopupAddTx"));
    connect(addTx, &QAction::triggered, this, [this] { IdentAddTx(); });
    QAction *clear = clearAction_ = IdentConfigPopup->addAction(QString());
    clear->setObjectName(QStringLiteral("IdentPopupClearData"));
    clear->setProperty("lng", QStringLiteral("Listening/PopupClean"));
    connect(clear, &QAction::triggered, this, [this] {
        table_.ClearAll();
        IdentRefresh();
    });
    IdentConfigPopup->addSeparator();
    AddOption("IdentPopupIniTop", "Listening/PopupIniTop", &table_.Config, IdentConfig::IniTop);
    AddOption("IdentPopupSortLastMsg", "Listening/PopupSort", &table_.Config, IdentConfig::Sort);
    AddOption("IdentPopupAutoSetLeftTree", "Listening/PopupSearchInTree", &table_.Config, IdentConfig::AutoSetLeftTree);
    AddOption("IdentPopupAutoClose", "Listening/PopupCloseAfterTree", &table_.Config, IdentConfig::AutoClose);
    AddOption("IdentPopupAddNonIni", "Listening/PopupAddStateMsgs", &table_.Config, IdentConfig::AddNonIni);
    AddOption("IdentPopupAutoErase", "Listening/PopupEraseNews", &table_.Config, IdentConfig::AutoErase);
    IdentConfigPopup->addSeparator();
    AddOption("IdentPopupInfoShow", "Listening/PopupShowInfo", &table_.Mode, IdentMode::InfoShow);
    AddOption("IdentPopupRssiShow", "Listening/PopupShowRFLevels", &table_.Mode, IdentMode::RssiShow);
    AddOption("IdentPopupdBm", "Listening/PopupdBm", &table_.Mode, IdentMode::dBm);
    IdentPopupSizeMenu = IdentConfigPopup->addMenu(QString());
    IdentPopupSizeMenu->setObjectName(QStringLiteral("IdentPopupSizeMenu"));
    IdentPopupSizeMenu->menuAction()->setProperty("lng", QStringLiteral("Listening/PopupRows"));
    // One size at most; clicking the chosen one again leaves the grid as high as its rows.
    sizeGroup_ = new QActionGroup(this);
    sizeGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (uint32_t size : IdentRows::Sizes) {
        QAction *a = IdentPopupSizeMenu->addAction(QStringLiteral(" %1").arg(size));
        a->setObjectName(QStringLiteral("IdentPopupRows%1").arg(size));
        a->setCheckable(true);
        a->setData(size);
        sizeGroup_->addAction(a);
        connect(a, &QAction::toggled, this, [this] {
            // Choosing another size toggles two actions, the old one and the new one, so the value
            // is gathered from all of them each time. The result is the checked size itself, or 0
            // when none is checked.
            uint32_t bits = 0;
            for (QAction *s : sizeGroup_->actions())
                if (s->isChecked())
                    bits |= s->data().toUInt();
            // While SyncOptionChecks sets the marks, the stored row count is the source and must
            // not be overwritten by a state in between.
            if (syncing_)
                return;
            settings_.RowCount = bits;
            IdentRefresh();
        });
    }
    // The developer functions can change while the window is open, so the entries are checked
    // again each time the menu opens.
    connect(IdentConfigPopup, &QMenu::aboutToShow, this, [this] { OptionsVisibility(); });
}

// The filter tabs, the buttons beside the grid and dropping transmitters on the window.
void TIdentForm::ConnectControls()
{
    connect(IdentFiltrTabControl, &QTabBar::currentChanged, this, [this](int tab) {
        table_.FilterTab = tab;
        IdentRefresh();
    });
    connect(IdentInfoLeftButton, &QPushButton::clicked, this, [this] { SelectedToTree(); });
    connect(IdentGrid, &QTableView::doubleClicked, this, [this] { SelectedToTree(); });
    connect(IdentInfoAddButton, &QPushButton::clicked, this, [this] {
        if (const int32_t id = IdentSelectedID(); id > 0 && AddToProject)
            AddToProject(id);
        // A device that was just added may now belong to the project; the refresh renews the names
        // and swaps the two buttons without waiting for the timer.
        IdentRefresh();
    });
    connect(IdentInfoDeleteButton, &QPushButton::clicked, this, [this] {
        const QModelIndex cur = IdentGrid->currentIndex();
        if (!cur.isValid())
            return;
        // The view's row is first turned into a table row, counted from 1, and then into the slot
        // that holds the record.
        table_.ClearSlot(table_.SlotIndexOfRow(cur.row() + 1), true, true);
        IdentRefresh();
    });

    // Transmitters of the trees may be dropped on the grid, the header or the window.
    for (QWidget *w :
         {static_cast<QWidget *>(this), static_cast<QWidget *>(ui_->IdentHeaderPanel), IdentGrid->viewport()}) {
        // Qt sends drag events to the widget under the pointer, and for an item view that is its
        // viewport. This is why the viewport is in the list and not the grid itself.
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
}

TIdentForm::~TIdentForm()
{
    // A window deleted along with its owner gets no close event, so the switches are set back here
    // as well as in closeEvent.
    table_.Ready = false;
    // Closing leaves the message layer not listening.
    sniffer_.SearchListenMode = false;
    sniffer_.SearchListenAll = false;
}

void TIdentForm::closeEvent(QCloseEvent *event)
{
    // The timer stops first, because a refresh hands the message layer to the table's
    // ApplyListenMode and must not run again after listening is switched off. The settings are
    // stored before the table is cleared, as they are read from it and from the grid.
    IdentRefreshTimer->stop();
    IdentSaveSettings();
    table_.Ready = false;
    table_.FilterTab = IdentFilter::None;
    sniffer_.SearchListenMode = false;
    sniffer_.SearchListenAll = false;
    table_.ClearAll();
    QWidget::closeEvent(event);
}

void TIdentForm::keyPressEvent(QKeyEvent *event)
{
    // A plain window does not close on Escape by itself as a dialog does. With a modifier held,
    // the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Ties a menu entry to one bit of a word in the table. The handler keeps the pointer, so the word
// must live as long as the window. With bit 0x04, switching off turns 0x05 into 0x01 and leaves
// the other options alone.
void TIdentForm::AddOption(const char *name, const char *text, uint32_t *bits, uint32_t bit)
{
    QAction *a = IdentConfigPopup->addAction(QString());
    a->setObjectName(QLatin1String(name));
    a->setProperty("lng", QLatin1String(text));
    a->setCheckable(true);
    connect(a, &QAction::toggled, this, [this, bits, bit](bool on) {
        *bits = on ? (*bits | bit) : (*bits & ~bit);
        if (!syncing_)
            IdentRefresh();
    });
    options_.push_back({a, bits, bit});
}

// Sets the check marks from the stored bits, for use after those words were changed from outside
// the menu. The option handlers still run and write back the value just read, which changes
// nothing; syncing_ holds back the refreshes they would start.
void TIdentForm::SyncOptionChecks()
{
    // The actions' own signals stay on: the size group follows its checked item through them.
    syncing_ = true;
    for (const TOptionItem &o : options_)
        o.action->setChecked((*o.bits & o.bit) != 0);
    const uint32_t rows = IdentRows::Chosen(settings_.RowCount);
    for (QAction *a : sizeGroup_->actions())
        if (a->data().toUInt() != rows)
            a->setChecked(false);
    for (QAction *a : sizeGroup_->actions())
        if (a->data().toUInt() == rows)
            a->setChecked(true);
    syncing_ = false;
    // Comes last because some entries stay visible depending on their check mark.
    OptionsVisibility();
}

// Shows the special entries only with the matching developer functions. Four of them also stay
// visible while checked, so an option that is on can still be switched off after those functions
// are gone. The entries are found by object name, which must match the names given in
// BuildOptionMenu.
void TIdentForm::OptionsVisibility()
{
    const uint32_t dbg = AppSetup.DbgFcnEn;
    const bool developer = (dbg & DBGFCN_DEVELOPER) != 0;
    const auto show = [this](const char *name, bool visible) {
        if (QAction *a = IdentConfigPopup->findChild<QAction *>(QLatin1String(name)); a && a->isVisible() != visible)
            a->setVisible(visible);
    };
    const auto checked = [this](const char *name) {
        const QAction *a = IdentConfigPopup->findChild<QAction *>(QLatin1String(name));
        return a && a->isChecked();
    };
    show("IdentPopupAddTx", (dbg & DBGFCN_ADD_ID) != 0);
    show("IdentPopupSortLastMsg", checked("IdentPopupSortLastMsg") || developer);
    show("IdentPopupAddNonIni", checked("IdentPopupAddNonIni") || (dbg & DBGFCN_LISTEN_ALL) != 0);
    show("IdentPopupInfoShow", checked("IdentPopupInfoShow") || IsDbgModeEnabled() || developer);
    show("IdentPopupdBm", checked("IdentPopupdBm") || IsDbgModeEnabled() || developer);
    ClearItemState();
}

// Runs with the refresh as well as with the menu, so an open menu follows when the first
// transmitter is heard or the last one is removed.
void TIdentForm::ClearItemState()
{
    if (const bool used = table_.UsedCount() > 0; clearAction_->isEnabled() != used)
        clearAction_->setEnabled(used);
}

void TIdentForm::IdentLoadSettings()
{
    // Starts from the defaults, so that without a settings file no values of an earlier load
    // remain.
    settings_ = TIdentSettings();
    if (!IniFileName.isEmpty()) {
        const TIniFile ini(IniFileName);
        settings_.Load(ini);
    }
    // The table's words are the ones in use; settings_ is just their copy for loading and storing.
    // They must be set before SyncOptionChecks, which reads the marks from them.
    table_.Config = settings_.Config;
    table_.Mode = settings_.Mode;
    for (int c = 0; c < TIdentGridModel::ColCount; ++c)
        IdentGrid->setColumnWidth(c, settings_.ColWidths[size_t(c)]);
    // A width kept on a larger screen: no wider than this one with the window's frame.
    resize(std::min(settings_.FormWidth, ScreenRoom(*this).width()), height());
    SyncOptionChecks();
    IdentRefresh();
}

void TIdentForm::IdentSaveSettings()
{
    settings_.FormWidth = width();
    // A hidden column reports a width of 0; its earlier width is kept so that it does not come
    // back invisible.
    for (int c = 0; c < TIdentGridModel::ColCount; ++c)
        if (const int w = IdentGrid->columnWidth(c); w > 0)
            settings_.ColWidths[size_t(c)] = w;
    settings_.Config = table_.Config;
    settings_.Mode = table_.Mode;
    if (IniFileName.isEmpty())
        return;
    TIniFile ini(IniFileName);
    settings_.Save(ini);
    // A failed write is only logged and does not keep the window from closing.
    if (!ini.UpdateFile())
        qCWarning(lcUi) << "the listening window's settings were not stored:" << ini.LastError();
}

// Adds a transmitter by a typed ID, without a received message. Returns its slot, or -1 when the
// dialog is cancelled or the entry is refused.
int32_t TIdentForm::IdentAddTx()
{
    // The question marks show the expected length; they are not hexadecimal digits, so an
    // unchanged answer is refused.
    QString text = QStringLiteral("??????");
    const QString caption = LngText("Listening/AddTxTitle");
    if (!InputQuery || !InputQuery(caption, LngText("Listening/AddTxID"), text))
        return -1;
    // Developers may name any ID of the radio system, not only the families a search offers.
    const int32_t id = SearchManualID(text.trimmed().toUpper(), true);
    // An invalid ID, an ID without an object and a refusal by the table all end in a negative slot
    // and so share one warning.
    TZRF8Object *object = id > 0 && HeardTxForID ? HeardTxForID(id) : nullptr;
    const int32_t slot = object ? table_.AddMessage(nullptr, object, true) : -1;
    if (slot < 0) {
        Prompt().Ask(TPromptKind::Warning, caption, LngText("Listening/AddTxRefused").arg(text.trimmed()),
                     TPromptAnswer::Ok);
        return -1;
    }
    IdentRefresh();
    return slot;
}

int32_t TIdentForm::ObjectDropped(TZRF8Object *object)
{
    const int32_t slot = table_.AddMessage(nullptr, object, true);
    IdentRefresh();
    return slot;
}

// Handles the drags of the window, the header and the grid's viewport alike. Returning true ends
// the handling here, so the grid does not treat the event as one of its own; false passes it on.
bool TIdentForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    // The enter and move events derive from QDropEvent, so one cast serves all three types.
    auto *de = static_cast<QDropEvent *>(event);
    // The window's own rows are dragged out, not in.
    if (de->mimeData() && de->mimeData()->hasFormat(QLatin1String(kHeardDeviceMime)))
        return false;
    TZRF8Object *o = DragSourceObject ? DragSourceObject(de->source()) : nullptr;
    if (!o) {
        de->ignore();
        return true;
    }
    // With a copy the source keeps its item; after a move, a view may delete the dragged rows.
    // Enter and move must be accepted too, or Qt delivers no drop.
    de->setDropAction(Qt::CopyAction);
    de->accept();
    if (event->type() == QEvent::Drop)
        ObjectDropped(o);
    return true;
}

void TIdentForm::LngApplyTexts()
{
    setWindowTitle(LngText("Listening/Title"));
    IdentFilterLabel->setText(LngText("Listening/Filter"));
    IdentFilterLabel->setToolTip(LngText("Listening/FilterHint"));
    IdentFiltrTabControl->setToolTip(LngText("Listening/FilterHint"));
    // The order is that of the tab positions and so of the filter values.
    const char *const tabs[4] = {"Listening/FilterProject", "Listening/FilterNew", "Listening/FilterAll",
                                 "Listening/FilterNone"};
    for (int i = 0; i < 4; ++i)
        IdentFiltrTabControl->setTabText(i, LngText(tabs[i]));
    IdentInfoAddButton->setText(QStringLiteral("<< ") + LngText("Listening/ToPrBtn"));
    IdentInfoAddButton->setToolTip(LngText("Listening/ToPrBtnHint"));
    IdentInfoLeftButton->setText(QStringLiteral("<< ") + LngText("Listening/ToTreeBtn"));
    IdentInfoLeftButton->setToolTip(LngText("Listening/ToTreeBtnHint"));
    IdentInfoDeleteButton->setText(LngText("Listening/DeleteBtn"));
    IdentInfoDeleteButton->setToolTip(LngText("Listening/DeleteBtnHint"));
    // Entries without a key, such as the separators, are passed over. The row counts sit in the
    // submenu and are not visited; their numbers need no translation.
    for (QAction *a : IdentConfigPopup->actions())
        if (const QString key = a->property("lng").toString(); !key.isEmpty())
            a->setText(LngText(key));
    IdentRssiGroup->setTitle(LngText("Listening/RFLevelsGroup"));
    model_->ApplyTexts();
}

// Applies a set of option bits to the open window. The order of the tests matters: 0x08 wins over
// 0x04 when both are given, and the filter bits build on each other's result.
void TIdentForm::ApplyOptions(uint32_t options)
{
    if (options & 0x02)
        table_.ClearSlot(TIdentTable::kSlots - 1, true, true);
    // Compact: only the header until a transmitter is heard.
    if (options & 0x04)
        compact_ = true;
    if (options & 0x08)
        compact_ = false;
    // 0x10 starts from no filter, while 0x20 and 0x40 add the project or the new devices to the
    // current choice. With 0x70, None becomes Project and then All; with 0x40 alone, a Project tab
    // becomes All and a None tab becomes New.
    int tab = IdentFiltrTabControl->currentIndex();
    if (options & 0x10)
        tab = IdentFilter::None;
    if (options & 0x20)
        tab = (tab == IdentFilter::New || tab == IdentFilter::All) ? IdentFilter::All : IdentFilter::Project;
    if (options & 0x40)
        tab = (tab == IdentFilter::Project || tab == IdentFilter::All) ? IdentFilter::All : IdentFilter::New;
    // The tab bar signals just a real change, so the filter is also set directly and the refresh
    // called for the case where the tab stays the same.
    IdentFiltrTabControl->setCurrentIndex(tab);
    table_.FilterTab = tab;
    IdentRefresh();
}

// Returns 0 for a hidden window, for no current row and for a row without a record, so callers
// need to test for a positive ID only.
int32_t TIdentForm::IdentSelectedID() const
{
    if (!isVisible())
        return 0;
    const QModelIndex cur = IdentGrid->currentIndex();
    const TIdentRec *r = cur.isValid() ? table_.SlotOfRow(cur.row() + 1) : nullptr;
    return r ? r->DevID : 0;
}

void TIdentForm::SelectedToTree()
{
    const QModelIndex cur = IdentGrid->currentIndex();
    TIdentRec *r = cur.isValid() ? table_.SlotOfRow(cur.row() + 1) : nullptr;
    // Both tests are needed: a negative value can have the project bit set without naming a
    // project element.
    if (!r || !(r->TxArrayIdent & ElementList::Project) || r->TxArrayIdent < 0)
        return;
    const bool found = SelectInTree && SelectInTree(r->DevID);
    // The result is kept in the record and changes the icon of the name column, so a device
    // missing from the tree can be told apart.
    r->TreeNotFound = !found;
    // Closing clears the table, so the record must not be used after this call.
    if (found && (table_.Config & IdentConfig::AutoClose))
        close();
}

void TIdentForm::IdentRefresh()
{
    // A call that arrives while a refresh is running is dropped; the next timer tick catches up. A
    // return added further down would have to reset the flag, or the window would stop updating.
    if (refreshing_)
        return;
    refreshing_ = true;
    // Without a callback the window counts as disconnected.
    const bool connected = Connected && Connected();
    table_.RenewNames();
    table_.ApplyListenMode(sniffer_, connected);
    model_->Refresh();
    // SelectRow is a single request by the table, counted from 1. It is served after the model's
    // refresh, when a new row already exists in the view, and stays pending while the row is
    // beyond the shown ones.
    if (table_.SelectRow > 0 && table_.SelectRow <= model_->rowCount()) {
        IdentGrid->selectRow(table_.SelectRow - 1);
        IdentGrid->scrollToTop();
        table_.SelectRow = 0;
    }
    // The header: disconnected, waiting per filter, or how many are heard.
    const char *const status[7] = {"Listening/Disconnected", "Listening/WaitToIniProject", "Listening/WaitToIniNewTx",
                                   "Listening/WaitToIni",    "Listening/NotWaitToIni",     "Listening/Listen1Tx",
                                   "Listening/ListenMoreTx"};
    const int32_t st = table_.HeaderStatus(connected);
    const QString text = LngText(status[st]);
    if (IdentHeaderLabel->text() != text) {
        IdentHeaderLabel->setText(text);
        // A narrow window cuts the text: the hint shows it whole.
        IdentHeaderLabel->setToolTip(text);
    }
    // Status 5 and 6 report heard transmitters; below that the progress bar shows that the window
    // is still waiting, provided there is a connection.
    SetVisibleIfDifferent(IdentHeaderProgress, connected && st < 5);
    // The selected row: a project device can be selected in the tree, another one added.
    const QModelIndex cur = IdentGrid->currentIndex();
    const TIdentRec *r = cur.isValid() ? table_.SlotOfRow(cur.row() + 1) : nullptr;
    const bool inProject = r && r->TxArrayIdent >= 0 && (r->TxArrayIdent & ElementList::Project);
    // The two buttons share one place: exactly one of them is visible. Without a selection it is
    // the tree button, which is then disabled.
    IdentInfoLeftButton->setVisible(!r || inProject);
    IdentInfoAddButton->setVisible(r && !inProject);
    IdentInfoLeftButton->setEnabled(r && inProject);
    IdentInfoAddButton->setEnabled(r && !inProject);
    IdentInfoDeleteButton->setEnabled(r != nullptr);
    model_->SetSelectedRow(r ? cur.row() + 1 : 0);
    SelectedPanel(r);
    ClearItemState();
    IdentLayout();
    refreshing_ = false;
}

// Fills the panel with the strengths of the selected record, or blanks and disables it when there
// is none. The title then names the device shown.
void TIdentForm::SelectedPanel(const TIdentRec *r)
{
    QString caption = LngText("Listening/AdvanceInfoGroup");
    const auto setCell = [this](int row, int column, const QString &text, int icon) {
        QTableWidgetItem *item = IdentRssiGrid->item(row, column);
        // Cells are created at first use; the grid owns them once they are set.
        if (!item) {
            item = new QTableWidgetItem;
            IdentRssiGrid->setItem(row, column, item);
        }
        // Icons cannot be compared with each other, so the icon's number is kept in the item and
        // tells whether anything changed.
        if (item->text() != text || item->data(Qt::UserRole).toInt() != icon) {
            item->setText(text);
            item->setToolTip(text.trimmed());
            item->setData(Qt::UserRole, icon);
            item->setIcon(IdentIcon(icon));
        }
    };
    if (!r) {
        for (int c = 0; c < IdentRssiGrid->columnCount(); ++c)
            for (int row = 0; row < 2; ++row)
                setCell(row, c, QString(), TIdentTable::IconNone);
        SetEnabledIfDifferent(IdentRssiGrid, false);
    } else {
        const std::vector<TIdentRssiColumn> columns = TIdentTable::RssiColumns(*r);
        // The number of columns follows the record; without a selection the last number stays, so
        // the panel does not jump.
        if (IdentRssiGrid->columnCount() != int(columns.size()))
            IdentRssiGrid->setColumnCount(int(columns.size()));
        const bool dBm = (table_.Mode & IdentMode::dBm) != 0;
        for (int c = 0; c < int(columns.size()); ++c) {
            const TIdentRssiColumn &col = columns[size_t(c)];
            // A column without a title is unused and must be blanked, since it may still show the
            // previous record.
            if (col.Title.isEmpty()) {
                setCell(0, c, QString(), TIdentTable::IconNone);
                setCell(1, c, QString(), TIdentTable::IconNone);
                continue;
            }
            // Each text stands beside its icon (the blanks of the grid's cells are its room).
            setCell(0, c, col.Title, col.TitleIcon);
            const QString strength = col.Rssi < 0 ? RssiToStr(col.Rssi, dBm, true) : QString();
            setCell(1, c, strength.isEmpty() ? QStringLiteral("-") : strength, TIdentTable::RssiLevelIcon(col.Rssi));
        }
        SetEnabledIfDifferent(IdentRssiGrid, true);
        caption += QStringLiteral(" [ID: ") + Hex6(uint32_t(r->DevID)) + QStringLiteral("] ");
    }
    if (IdentInfoGroup->title() != caption)
        IdentInfoGroup->setTitle(caption);
}

// Fits the window's height to what is shown. The height is fixed, so the user can change only the
// width.
void TIdentForm::IdentLayout()
{
    const int32_t lastUsed = table_.LastUsedRow();
    // The first heard transmitter ends the compact form for good; emptying the grid does not bring
    // it back, only ApplyOptions does.
    if (lastUsed > 0)
        compact_ = false;
    const bool full = !compact_;
    const bool info = (table_.Mode & IdentMode::InfoShow) != 0;
    const bool rssi = (table_.Mode & IdentMode::RssiShow) != 0;
    // The chosen number of rows, or as many as are used, plus the header and a spare row.
    uint32_t rows = IdentRows::Chosen(settings_.RowCount);
    if (rows == 0)
        rows = uint32_t(std::max(lastUsed, 1));
    const int rowHeight = IdentGrid->verticalHeader()->defaultSectionSize();
    // With 5 rows of 20 pixels this gives 5 * 20 + 2 * 20 + 5 = 145. In the compact form the
    // height is 0 and the grid is hidden below.
    const int gridHeight = full ? int(rows) * rowHeight + 2 * rowHeight + 5 : 0;
    // A refresh that changes none of it lays nothing out.
    const std::array<int, 4> shape = {gridHeight, info, rssi, ui_->IdentHeaderPanel->sizeHint().height()};
    // An equal minimum and maximum show that a height was fixed before, so the first call does its
    // work even if the shape happens to match the initial one.
    if (shape == layoutShape_ && minimumHeight() == maximumHeight())
        return;
    layoutShape_ = shape;
    SetVisibleIfDifferent(IdentGrid, full);
    SetVisibleIfDifferent(ui_->IdentInfoTopPanel, full);
    SetVisibleIfDifferent(IdentInfoGroup, info);
    SetVisibleIfDifferent(IdentRssiGroup, rssi);
    if (full && (IdentGrid->minimumHeight() != gridHeight || IdentGrid->maximumHeight() != gridHeight))
        IdentGrid->setFixedHeight(gridHeight);
    // The layout keeps its last size hint; it must be discarded so that the height below counts
    // the widgets just shown, hidden or resized.
    layout()->invalidate();
    const int height = layout()->sizeHint().height();
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

// ---------------------------------------------------------------------------------------------
// Drop target

THeardDeviceDropTarget::THeardDeviceDropTarget(QWidget *viewport, std::function<void(int32_t id)> onDrop)
    : QObject(viewport), onDrop_(std::move(onDrop))
{
    // The viewport is also the parent of this filter, so the filter lives as long as the view and
    // needs no other owner.
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
}

// Takes drags that carry a heard device and leaves all others to the view by returning false.
// Entering and moving get just an answer; the callback runs on the drop alone.
bool THeardDeviceDropTarget::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return false;
    auto *de = static_cast<QDropEvent *>(event);
    const QMimeData *m = de->mimeData();
    if (!m || !m->hasFormat(QLatin1String(kHeardDeviceMime)))
        return false;
    bool ok = false;
    // Reverses the model's mimeData: "1A2B3C" gives 0x1A2B3C, which is 1715004. Text that is not
    // hexadecimal, and an ID of 0, are refused below.
    const int32_t id = QString::fromLatin1(m->data(QLatin1String(kHeardDeviceMime))).toInt(&ok, 16);
    if (!ok || id <= 0) {
        de->ignore();
        return true;
    }
    de->setDropAction(Qt::CopyAction);
    de->accept();
    if (event->type() == QEvent::Drop && onDrop_)
        onDrop_(id);
    return true;
}
