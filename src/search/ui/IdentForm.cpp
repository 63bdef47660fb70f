#include "search/ui/IdentForm.h"

#include "base/Codings.h"
#include "base/EventChain.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "messages/MessageLayer.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_IdentForm.h"

#include <QCloseEvent>
#include <QColor>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr int kRefreshMs = 200;

QString Hex6(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Grid model

TIdentGridModel::TIdentGridModel(TIdentTable &table, QObject *parent) : QAbstractTableModel(parent), table_(table)
{
    ApplyTexts();
}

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
        TIdentRec *s = table_.SlotOfRow(r);
        const bool changed = !s || s->Change;
        if (s)
            s->Change = false;
        emit dataChanged(index(r - 1, changed ? 0 : ColTime), index(r - 1, ColCount - 1));
    }
}

int TIdentGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }
int TIdentGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColCount; }

QString TIdentGridModel::CellText(const TIdentRec &r, int column) const
{
    const double now = Now ? Now() : Clock().now();
    const QString pad = QStringLiteral("    ");
    switch (column) {
    case ColBatt:
        if (r.StateData[0] == 0)
            return QString();
        return pad + ((r.StateData[2] & 0x40) ? batteryLow_ : batteryGood_);
    case ColRssi: {
        const int32_t v = table_.ShownRssi(r);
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
        if (r.LastIniMsgTime > 0 && now - r.LastIniMsgTime < 2 * kSecond)
            return initMsg_;
        if (r.StateData[0] == 0)
            return QString();
        if (r.StateData[2] & 0x80)
            return initMsg_;
        return r.State;
    case ColTime: {
        const double age = now - r.LastMsgTime;
        if (r.LastMsgTime <= 0 || age >= 1.0 || age < 0)
            return QString();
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
    if (role == Qt::ToolTipRole)
        return CellText(*r, index.column()).trimmed();
    if (role == Qt::UserRole)
        return r->DevID;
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

QVariant TIdentGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColCount)
        return headers_[section];
    return QVariant();
}

Qt::ItemFlags TIdentGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

QStringList TIdentGridModel::mimeTypes() const { return {QLatin1String(kHeardDeviceMime)}; }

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
    for (int i = 0; i < 4; ++i)
        IdentFiltrTabControl->addTab(QString());
    IdentFiltrTabControl->setCurrentIndex(IdentFilter::None);
    IdentConfigPopup = new QMenu(this);
    IdentConfigPopup->setObjectName(QStringLiteral("IdentConfigPopup"));
    IdentAdvanceButton->setMenu(IdentConfigPopup);

    model_ = new TIdentGridModel(table_, this);
    IdentGrid->setModel(model_);
    const int widths[TIdentGridModel::ColCount] = {80, 80, 60, 72, 168, 140, 179, 61};
    for (int c = 0; c < TIdentGridModel::ColCount; ++c)
        IdentGrid->setColumnWidth(c, widths[c]);

    // Options: a check mark each, kept in the table's bit sets.
    struct TOption {
        const char *name, *text;
        uint32_t *bits;
        uint32_t bit;
    };
    const TOption options[] = {
        {"IdentPopupIniTop", "Listening/PopupIniTop", &table_.Config, IdentConfig::IniTop},
        {"IdentPopupAutoSetLeftTree", "Listening/PopupSearchInTree", &table_.Config, IdentConfig::AutoSetLeftTree},
        {"IdentPopupAutoClose", "Listening/PopupCloseAfterTree", &table_.Config, IdentConfig::AutoClose},
        {"IdentPopupAddNonIni", "Listening/PopupAddStateMsgs", &table_.Config, IdentConfig::AddNonIni},
        {"IdentPopupAutoErase", "Listening/PopupEraseNews", &table_.Config, IdentConfig::AutoErase},
        {"IdentPopupdBm", "Listening/PopupdBm", &table_.Mode, IdentMode::dBm},
    };
    for (const TOption &o : options) {
        QAction *a = IdentConfigPopup->addAction(QString());
        a->setObjectName(QLatin1String(o.name));
        a->setProperty("lng", QLatin1String(o.text));
        a->setCheckable(true);
        a->setChecked((*o.bits & o.bit) != 0);
        uint32_t *bits = o.bits;
        const uint32_t bit = o.bit;
        connect(a, &QAction::toggled, this, [this, bits, bit](bool on) {
            *bits = on ? (*bits | bit) : (*bits & ~bit);
            IdentRefresh();
        });
    }
    // Listening to state telegrams and dBm are offered to developers (or once chosen).
    for (const char *name : {"IdentPopupAddNonIni", "IdentPopupdBm"}) {
        QAction *a = IdentConfigPopup->findChild<QAction *>(QLatin1String(name));
        if (a)
            a->setVisible(a->isChecked() || (AppSetup.DbgFcnEn & (DBGFCN_LISTEN_ALL | DBGFCN_DEVELOPER)) != 0);
    }
    QAction *clear = IdentConfigPopup->addAction(QString());
    clear->setObjectName(QStringLiteral("IdentPopupClearData"));
    clear->setProperty("lng", QStringLiteral("Listening/PopupClean"));
    connect(clear, &QAction::triggered, this, [this] {
        table_.ClearAll();
        IdentRefresh();
    });

    connect(IdentFiltrTabControl, &QTabBar::currentChanged, this, [this](int tab) {
        table_.FilterTab = tab;
        IdentRefresh();
    });
    connect(IdentInfoLeftButton, &QPushButton::clicked, this, [this] { SelectedToTree(); });
    connect(IdentGrid, &QTableView::doubleClicked, this, [this] { SelectedToTree(); });
    connect(IdentInfoAddButton, &QPushButton::clicked, this, [this] {
        if (const int32_t id = IdentSelectedID(); id > 0 && AddToProject)
            AddToProject(id);
        IdentRefresh();
    });
    connect(IdentInfoDeleteButton, &QPushButton::clicked, this, [this] {
        const QModelIndex cur = IdentGrid->currentIndex();
        if (!cur.isValid())
            return;
        table_.ClearSlot(table_.SlotIndexOfRow(cur.row() + 1), true, true);
        IdentRefresh();
    });

    // Transmitters of the trees may be dropped on the grid, the header or the window.
    for (QWidget *w :
         {static_cast<QWidget *>(this), static_cast<QWidget *>(ui_->IdentHeaderPanel), IdentGrid->viewport()}) {
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }

    table_.SelectInTree = [this](int32_t id) { return SelectInTree && SelectInTree(id); };
    ListenEvent(table_.OnCloseRequest, this, [this] { QTimer::singleShot(0, this, [this] { close(); }); });
    table_.ClearAll();
    table_.Ready = true;

    LngApplyTexts();
    IdentRefreshTimer = new QTimer(this);
    IdentRefreshTimer->setInterval(kRefreshMs);
    connect(IdentRefreshTimer, &QTimer::timeout, this, [this] { IdentRefresh(); });
    IdentRefresh();
    IdentRefreshTimer->start();
}

TIdentForm::~TIdentForm()
{
    table_.Ready = false;
    // Closing leaves the message layer not listening.
    sniffer_.SearchListenMode = false;
    sniffer_.SearchListenAll = false;
}

void TIdentForm::closeEvent(QCloseEvent *event)
{
    IdentRefreshTimer->stop();
    table_.Ready = false;
    table_.FilterTab = IdentFilter::None;
    sniffer_.SearchListenMode = false;
    sniffer_.SearchListenAll = false;
    table_.ClearAll();
    QWidget::closeEvent(event);
}

int32_t TIdentForm::ObjectDropped(TZRF8Object *object)
{
    const int32_t slot = table_.AddMessage(nullptr, object, true);
    IdentRefresh();
    return slot;
}

bool TIdentForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto *de = static_cast<QDropEvent *>(event);
    // The window's own rows are dragged out, not in.
    if (de->mimeData() && de->mimeData()->hasFormat(QLatin1String(kHeardDeviceMime)))
        return false;
    TZRF8Object *o = DragSourceObject ? DragSourceObject(de->source()) : nullptr;
    if (!o) {
        de->ignore();
        return true;
    }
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
    for (QAction *a : IdentConfigPopup->actions())
        a->setText(LngText(a->property("lng").toString()));
    model_->ApplyTexts();
}

void TIdentForm::ApplyOptions(uint32_t options)
{
    if (options & 0x02)
        table_.ClearSlot(TIdentTable::kSlots - 1, true, true);
    int tab = IdentFiltrTabControl->currentIndex();
    if (options & 0x10)
        tab = IdentFilter::None;
    if (options & 0x20)
        tab = (tab == IdentFilter::New || tab == IdentFilter::All) ? IdentFilter::All : IdentFilter::Project;
    if (options & 0x40)
        tab = (tab == IdentFilter::Project || tab == IdentFilter::All) ? IdentFilter::All : IdentFilter::New;
    IdentFiltrTabControl->setCurrentIndex(tab);
    table_.FilterTab = tab;
    IdentRefresh();
}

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
    if (!r || !(r->TxArrayIdent & ElementList::Project) || r->TxArrayIdent < 0)
        return;
    const bool found = SelectInTree && SelectInTree(r->DevID);
    r->TreeNotFound = !found;
    if (found && (table_.Config & IdentConfig::AutoClose))
        close();
}

void TIdentForm::IdentRefresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    const bool connected = Connected && Connected();
    table_.RenewNames();
    table_.ApplyListenMode(sniffer_, connected);
    model_->Refresh();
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
    if (IdentHeaderLabel->text() != text)
        IdentHeaderLabel->setText(text);
    IdentHeaderProgress->setVisible(connected && st < 5);
    // The selected row: a project device can be selected in the tree, another one added.
    const QModelIndex cur = IdentGrid->currentIndex();
    const TIdentRec *r = cur.isValid() ? table_.SlotOfRow(cur.row() + 1) : nullptr;
    const bool inProject = r && r->TxArrayIdent >= 0 && (r->TxArrayIdent & ElementList::Project);
    IdentInfoLeftButton->setVisible(!r || inProject);
    IdentInfoAddButton->setVisible(r && !inProject);
    IdentInfoLeftButton->setEnabled(r && inProject);
    IdentInfoAddButton->setEnabled(r && !inProject);
    IdentInfoDeleteButton->setEnabled(r != nullptr);
    refreshing_ = false;
}

// ---------------------------------------------------------------------------------------------
// Drop target

THeardDeviceDropTarget::THeardDeviceDropTarget(QWidget *viewport, std::function<void(int32_t id)> onDrop)
    : QObject(viewport), onDrop_(std::move(onDrop))
{
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
}

bool THeardDeviceDropTarget::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return false;
    auto *de = static_cast<QDropEvent *>(event);
    const QMimeData *m = de->mimeData();
    if (!m || !m->hasFormat(QLatin1String(kHeardDeviceMime)))
        return false;
    bool ok = false;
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
