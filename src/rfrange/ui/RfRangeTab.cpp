/*
 * Builds the page's controls once, copies the model's row views into them on each refresh, and
 * turns mouse and drag events back into model operations. The controls of a row are not held in
 * members; they carry an integer tag and are found through their row's group, whose own tag
 * encodes the row number. One event filter sits on the groups, their children, the scrolled panel
 * and the drawing, so clicks and drags are handled in a single place. After changing the model the
 * handlers call Refresh, which reads the option boxes, lets the model recompute its view and then
 * writes the result to the controls.
 */
#include "rfrange/ui/RfRangeTab.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "ui_RfRangeTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr const char *kTag = "tag";
// The drop handling in eventFilter takes the source row from the drag's source widget and does not
// read this payload.
constexpr const char *kRowMime = "application/x-fendral-rfrange-row";

// Returns the widget itself, so a control can be created, tagged and added to a layout in one
// expression.
template <typename W>
W *Tagged(W *w, int tag)
{
    w->setProperty(kTag, tag);
    return w;
}

// A null object or one without the property gives 0, which no control of the page uses as its tag.
int TagOf(const QObject *o) { return o ? o->property(kTag).toInt() : 0; }

// Restyles only when the colour changed: the page is refreshed ten times a second.
void SetBackground(QLabel *l, const QColor &c)
{
    // The validity test makes the first call apply a style even for an invalid colour, which would
    // otherwise equal the missing property's default value.
    if (l->property("bg").value<QColor>() == c && l->property("bg").isValid())
        return;
    l->setProperty("bg", c);
    // A style sheet replaces the previous one completely, so SetBackground and SetForeground must
    // not be used on the same label: the later call would drop the other's colour.
    l->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: white; border: 1px solid #404040; }").arg(c.name()));
}

void SetForeground(QLabel *l, const QColor &c)
{
    if (l->property("fg").value<QColor>() == c && l->property("fg").isValid())
        return;
    l->setProperty("fg", c);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(c.name()));
}

void SetText(QLabel *l, const QString &t)
{
    if (l->text() != t)
        l->setText(t);
}

void SetHint(QWidget *w, const QString &t)
{
    if (w->toolTip() != t)
        w->setToolTip(t);
}

} // namespace

TRfRangeTab::TRfRangeTab(QWidget *parent) : QWidget(parent), ui_(std::make_unique<Ui::TRfRangeTab>())
{
    // The model has no window of its own and must get the font before the first refresh.
    model_.WindowFont = font();
    BuildControls();
}

TRfRangeTab::~TRfRangeTab() = default;

void TRfRangeTab::BuildControls()
{
    ui_->setupUi(this);
    DosahHorniPanel = ui_->DosahHorniPanel;
    DosahScanBtn = ui_->DosahScanBtn;
    DosahOfflineMemo = ui_->DosahOfflineMemo;
    DosahDBMBox = ui_->DosahDBMBox;
    DosahTabBox = ui_->DosahTabBox;
    DosahGrafBox = ui_->DosahGrafBox;
    DosahStredPanel = ui_->DosahStredPanel;
    DosahLocationImage = ui_->DosahLocationImage;
    connect(DosahScanBtn, &QPushButton::clicked, this, &TRfRangeTab::ScanClick);
    connect(DosahDBMBox, &QCheckBox::toggled, this, [this] { Refresh(); });
    const std::array<QColor, 4> colours = TRfRangeModel::LegendColours();
    for (size_t i = 0; i < DosahLegendaPanel.size(); ++i) {
        // The form must contain labels named DosahLegendaPanel0 to DosahLegendaPanel3, because the
        // result is used without a null check.
        QLabel *l = findChild<QLabel *>(QStringLiteral("DosahLegendaPanel%1").arg(i));
        l->setContentsMargins(6, 2, 6, 2);
        SetBackground(l, colours[i]);
        DosahLegendaPanel[i] = l;
    }
    // Only the graphic button needs a connection: Refresh reads the choice from this button alone,
    // and it toggles when selected as well as when deselected.
    connect(DosahGrafBox, &QRadioButton::toggled, this, [this] { Refresh(); });

    // The rows (one group per row, made here) and the drawing need more room than a small
    // window has: they scroll.
    DosahStredPanel->installEventFilter(this);
    // The position in DosahDeviceGroup must equal the row passed to BuildGroup, since DosahControl
    // goes from row to group while DosahRowOf goes from the group's tag back to the row.
    for (int r = 0; r < TRfRangeModel::kRows; ++r)
        ui_->DosahGroupsLayout->addWidget(DosahDeviceGroup[size_t(r)] = BuildGroup(r));
    ui_->DosahGroupsLayout->addStretch(1);
    DosahLocationImage->setFixedSize(TRfRangeModel::kImageWidth, TRfRangeModel::kImageHeight);
    DosahLocationImage->installEventFilter(this);
}

QGroupBox *TRfRangeTab::BuildGroup(int row)
{
    auto *g = Tagged(new QGroupBox(this), 1000 + 100 * row);
    g->setObjectName(QStringLiteral("DosahDevice%1Group").arg(row));
    // The transceiver in row 0 cannot be replaced. Drag events reach the group even over a child,
    // because the children do not accept drops themselves.
    g->setAcceptDrops(row > 0);
    g->setMinimumWidth(350);
    auto *outer = new QHBoxLayout(g);
    outer->setContentsMargins(4, 2, 4, 2);
    // Holds what belongs to a placed device, so Refresh can hide it as one while the add button
    // beside it stays available on an empty row.
    auto *inner = Tagged(new QWidget(g), 10);
    auto *lay = new QVBoxLayout(inner);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    auto *line1 = new QHBoxLayout;
    auto *name = Tagged(new QLabel(inner), 11);
    QFont f = name->font();
    f.setPointSize(11);
    name->setFont(f);
    name->setAutoFillBackground(true);
    name->setMinimumWidth(120);
    line1->addWidget(name, 1);
    line1->addWidget(Tagged(new QLabel(QStringLiteral("ID:"), inner), 12));
    line1->addWidget(Tagged(new QLabel(inner), 13));
    line1->addWidget(Tagged(new QLabel(QStringLiteral("RT:"), inner), 14));
    line1->addWidget(Tagged(new QLabel(inner), 15));
    lay->addLayout(line1);
    auto *line2 = new QHBoxLayout;
    line2->setSpacing(3);
    for (int i = 0; i < TRfRangeModel::kRows; ++i) {
        auto *panel = Tagged(new QLabel(QString::number(i), inner), 20 + i);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFixedSize(22, 20);
        panel->setCursor(Qt::PointingHandCursor);
        line2->addWidget(panel);
    }
    line2->addSpacing(8);
    // A row has four other participants, hence four pairs, tagged 31/32, 41/42, 51/52 and 61/62.
    for (int pair = 0; pair < 4; ++pair) {
        auto *number = Tagged(new QLabel(inner), 31 + 10 * pair);
        auto *level = Tagged(new QLabel(inner), 32 + 10 * pair);
        level->setMinimumWidth(56);
        line2->addWidget(number);
        line2->addWidget(level);
    }
    line2->addStretch(1);
    lay->addLayout(line2);
    // Why the scan measured nothing for the device (hidden while there is nothing to say).
    auto *note = Tagged(new QLabel(inner), 16);
    note->setWordWrap(true);
    note->hide();
    lay->addWidget(note);
    inner->hide();
    outer->addWidget(inner, 1);
    // Tags 70 and 71 exist on rows 1-4 only, so loops that fetch these buttons must leave out row
    // 0.
    if (row > 0) {
        auto *add = Tagged(new QPushButton(g), 70);
        add->setText(QStringLiteral(">>>"));
        connect(add, &QPushButton::clicked, this, [this, row] { AddButtonClick(row); });
        outer->addWidget(add, 0, Qt::AlignVCenter);
        auto *del = Tagged(new QPushButton(QStringLiteral("X"), g), 71);
        del->setFixedSize(22, 20);
        connect(del, &QPushButton::clicked, this, [this, row] {
            model_.DeleteRow(row);
            Refresh();
        });
        outer->addWidget(del, 0, Qt::AlignTop);
        outer->addStretch(0);
    }
    g->installEventFilter(this);
    // Mouse events go to the child under the cursor first, so each child needs the filter too.
    // This must stay after the last control is created; a child added later would not react to
    // clicks or drags.
    for (QWidget *w : g->findChildren<QWidget *>())
        w->installEventFilter(this);
    return g;
}

// Searches the group's children at any depth for the tag and returns null for a bad row or an
// unknown tag. Callers cast the result without checking it, so a tag must be unique within its
// group and keep its widget type.
QWidget *TRfRangeTab::DosahControl(int row, int tag) const
{
    if (row < 0 || row >= TRfRangeModel::kRows)
        return nullptr;
    QGroupBox *g = DosahDeviceGroup[size_t(row)];
    if (tag >= 1000)
        return g;
    for (QWidget *w : g->findChildren<QWidget *>())
        if (TagOf(w) == tag)
            return w;
    return nullptr;
}

// Looks at the control and up to four of its parents for a group tag. For level panel 23 in row 2
// the path is label, inner panel, group; the group's tag 1200 gives 1200 / 100 - 10 = 2. A control
// nested deeper than that would yield -1.
int TRfRangeTab::DosahRowOf(const QObject *control)
{
    const QObject *o = control;
    for (int depth = 0; o && depth <= 4; ++depth, o = o->parent())
        if (const int tag = TagOf(o); tag >= 1000)
            return tag / 100 - 10;
    return -1;
}

void TRfRangeTab::LngApplyTexts()
{
    DosahScanBtn->setText(LngText("RFRange/RescanBtn"));
    DosahScanBtn->setToolTip(LngText("RFRange/RescanBtnHint"));
    DosahDBMBox->setText(LngText("RFRange/ShowdBm"));
    DosahGrafBox->setText(LngText("RFRange/Graphic"));
    DosahTabBox->setText(LngText("RFRange/Table"));
    for (int r = 1; r < TRfRangeModel::kRows; ++r) {
        auto *add = static_cast<QPushButton *>(DosahControl(r, 70));
        add->setText(LngText("RFRange/SetDeviceBtn"));
        add->setToolTip(LngText("RFRange/SetDeviceBtnHint"));
        DosahControl(r, 71)->setToolTip(LngText("RFRange/DeleteDeviceBtnHint"));
    }
    // The offline note is composed in Refresh, so a language change has to run through it as well.
    Refresh();
}

void TRfRangeTab::showEvent(QShowEvent *event)
{
    // The widget already counts as visible when its show event arrives, so the Refresh that
    // follows passes its visibility check.
    QWidget::showEvent(event);
    Refresh();
}

void TRfRangeTab::Reset()
{
    model_.Reset();
    Refresh();
}

void TRfRangeTab::ScanClick()
{
    model_.Scan();
    Refresh();
}

void TRfRangeTab::AddButtonClick(int row)
{
    // The element may be null when nothing is selected or no provider is set; AcceptDrop gets it
    // in either case and decides.
    TZRF8Element *e = TreeSelectedElement ? TreeSelectedElement() : nullptr;
    if (model_.AcceptDrop(row, e))
        model_.Drop(row, e);
    Refresh();
}

void TRfRangeTab::PlaceWithRoute(TZRF8Element *element)
{
    model_.PlaceWithRoute(element);
    Refresh();
}

void TRfRangeTab::Refresh()
{
    // A hidden page is brought up to date when it shows: its rows and drawing are made then,
    // not at the program's start.
    if (!isVisible())
        return;
    // Both switches must reach the model before its Refresh, which computes the views and the
    // drawing from them. They are read even while their boxes are hidden, so a hidden box's state
    // still counts.
    model_.ShowDbm = DosahDBMBox->isChecked();
    model_.Graphic = DosahGrafBox->isChecked();
    model_.Refresh();

    const bool open = model_.LinkOpen();
    // A scan that measured nothing says why, above the offline note while the link is gone.
    const QString failure = model_.ScanFailureText();
    const QString memo = !open && !failure.isEmpty() ? failure + QLatin1Char('\n') + LngText("RFRange/Offline")
                         : !open                     ? LngText("RFRange/Offline")
                                                     : failure;
    // The flag makes the first pass set the text whatever the label held before; afterwards only a
    // changed text is written.
    if (!offlineNoteGiven_ || DosahOfflineMemo->text() != memo) {
        offlineNoteGiven_ = true;
        DosahOfflineMemo->setText(memo);
    }
    DosahScanBtn->setEnabled(model_.ScanEnabled());
    DosahScanBtn->setVisible(open);
    DosahOfflineMemo->setVisible(!memo.isEmpty());
    DosahGrafBox->setVisible(AppSetup.DbgFcnEn & DBGFCN_RF_CHART);
    DosahTabBox->setVisible(AppSetup.DbgFcnEn & DBGFCN_RF_CHART);
    DosahDBMBox->setVisible(AppSetup.DbgFcnEn & DBGFCN_DEVELOPER);
    const std::array<QString, 4> legend = model_.LegendTexts();
    for (size_t i = 0; i < legend.size(); ++i) {
        SetText(DosahLegendaPanel[i], legend[i]);
        DosahLegendaPanel[i]->setVisible(true);
    }

    for (int p = 0; p < TRfRangeModel::kRows; ++p) {
        const TRfRangeRowView &v = model_.View[size_t(p)];
        QGroupBox *g = DosahDeviceGroup[size_t(p)];
        if (g->title() != v.caption)
            g->setTitle(v.caption);
        DosahControl(p, 10)->setVisible(v.hasDevice);
        auto *name = static_cast<QLabel *>(DosahControl(p, 11));
        SetText(name, v.name);
        SetHint(name, v.name);
        SetText(static_cast<QLabel *>(DosahControl(p, 13)), v.idText);
        SetText(static_cast<QLabel *>(DosahControl(p, 15)), v.retrText);
        DosahControl(p, 14)->setVisible(!v.retrText.isEmpty());
        DosahControl(p, 15)->setVisible(!v.retrText.isEmpty());
        for (int i = 0; i < TRfRangeModel::kRows; ++i) {
            auto *panel = static_cast<QLabel *>(DosahControl(p, 20 + i));
            const TRfRangeRowView::Panel &pv = v.panels[size_t(i)];
            // A row has no level to itself, so the panel with its own number stays hidden whatever
            // the view says.
            panel->setVisible(i != p && pv.visible);
            SetBackground(panel, pv.colour);
            SetHint(panel, pv.hint);
        }
        for (int pair = 0; pair < 4; ++pair) {
            const TRfRangeRowView::Label &lv = v.labels[size_t(pair)];
            auto *number = static_cast<QLabel *>(DosahControl(p, 31 + 10 * pair));
            auto *level = static_cast<QLabel *>(DosahControl(p, 32 + 10 * pair));
            number->setVisible(lv.visible);
            level->setVisible(lv.visible);
            SetText(number, lv.number);
            SetText(level, lv.level);
            // The colour of a hidden label need not be set in the view, so the label keeps its
            // last style until it shows again.
            if (lv.visible)
                SetForeground(level, lv.colour);
        }
        auto *note = static_cast<QLabel *>(DosahControl(p, 16));
        SetText(note, v.note);
        note->setVisible(!v.note.isEmpty());
        if (!v.note.isEmpty())
            SetForeground(note, RangeLevelColor(kRangeNoRx));
        if (p > 0) {
            DosahControl(p, 70)->setVisible(v.addVisible);
            DosahControl(p, 71)->setVisible(v.deleteVisible);
        }
    }
    DosahLocationImage->setVisible(model_.Graphic);
    if (model_.Graphic)
        ShowImage();
}

// The label gets a copy of the image, so this has to be called again after the drawing changed.
void TRfRangeTab::ShowImage() { DosahLocationImage->setPixmap(QPixmap::fromImage(model_.LocationImage)); }

// Returning true ends the event here, while false or the base call lets the watched control handle
// it as well. The drawing and the scrolled panel are checked first because they belong to no row.
bool TRfRangeTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DosahLocationImage) {
        if (event->type() == QEvent::MouseButtonPress && model_.Location) {
            model_.Location->Update(0xFFFF);
            model_.Location->Paint();
            ShowImage();
        } else if (event->type() == QEvent::MouseMove && model_.Location) {
            // The label is fixed at the model's image size, so its own coordinates serve as image
            // coordinates.
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            model_.Location->ImageMouseMove(pos.x(), pos.y());
        }
        return false;
    }
    if (watched == DosahStredPanel) {
        if (event->type() == QEvent::MouseButtonDblClick && (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER)) {
            model_.SetTestIDs();
            Refresh();
        }
        return false;
    }
    const int row = DosahRowOf(watched);
    if (row < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // Global coordinates keep the drag distance independent of which child received the
            // press.
            dragStart_ = me->globalPosition().toPoint();
            dragRow_ = row;
            const int tag = TagOf(watched);
            // Tags 20-24 are the level panels, so tag 23 toggles participant 3. The click ends
            // here, but the possible start of a drag is already noted.
            if (tag >= 20 && tag <= 24) {
                model_.ToggleListed(row, tag - 20);
                Refresh();
                return true;
            }
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A drag needs the left button held, a press that began in this same row, a row from 1 to
        // 4 and a real element. Devices set by test ID have no element and cannot be dragged.
        if (!(me->buttons() & Qt::LeftButton) || dragRow_ != row || row < 1 || !model_.Rows[size_t(row)].Element ||
            (me->globalPosition().toPoint() - dragStart_).manhattanLength() < QApplication::startDragDistance())
            break;
        // Cleared before exec, which runs its own event loop until the drop; further moves cannot
        // start a second drag, and the next one needs a new press.
        dragRow_ = -1;
        // The group is the drag's source, which lets the drop side recover the row through
        // DosahRowOf.
        auto *drag = new QDrag(DosahDeviceGroup[size_t(row)]);
        auto *mime = new QMimeData;
        mime->setData(kRowMime, QByteArray::number(row));
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton && model_.Rows[size_t(row)].HasDevice()) {
            emit rowMenuRequested(model_.Rows[size_t(row)].DeviceID, me->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Enter and move events derive from QDropEvent, so one cast serves all three types.
        auto *de = static_cast<QDropEvent *>(event);
        const int sourceRow = DosahRowOf(de->source());
        TZRF8Element *element = nullptr;
        // A source outside the rows is offered to the window's callback; without a callback or a
        // matching element the drop is judged with a null element.
        if (sourceRow < 0)
            element = TreeDragElement ? TreeDragElement(de->source()) : nullptr;
        const bool ok = isVisible() &&
                        (sourceRow >= 0 ? model_.AcceptDrop(row, nullptr, sourceRow) : model_.AcceptDrop(row, element));
        if (!ok) {
            de->ignore();
            return true;
        }
        // A row's drag permits only the move action, so any other answer would not fit it. A drag
        // from the tree copies, as the element stays in the project.
        de->setDropAction(sourceRow >= 0 ? Qt::MoveAction : Qt::CopyAction);
        de->accept();
        if (event->type() == QEvent::Drop) {
            model_.Drop(row, element, sourceRow);
            Refresh();
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
