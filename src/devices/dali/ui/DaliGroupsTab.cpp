/*
 * Shows lamps in one list for the unassigned and four for the dimming channels, and lets the user
 * move, switch and configure them. The model decides what the rows, buttons and menus offer and
 * carries out the commands; the tab stores the model's answers as "tag" properties on the buttons
 * and reads them back on a click. ListsUpdate brings the rows up to date, and ControlsUpdate
 * afterwards sets the buttons and places the switch panel by the selected row. Most actions end in
 * afterChange, which runs both steps in that order or leaves the lists to the Changed callback.
 */
#include "devices/dali/ui/DaliGroupsTab.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/dali/DaliAC.h"
#include "devices/dali/DaliFlashCfg.h"
#include "devices/dali/DaliSearch.h"
#include "model/AppSetup.h"
#include "ui_DaliGroupsTab.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

// The rows of one list: the slot of each row and its text.
class TDaliGroupListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Has to be sorted by slot with no slot twice, as set() relies on it. Changes go through
    // set(), which tells the view about each of them.
    std::vector<TDaliGroupsModel::TRow> rows;
    // The list is flat, so a valid parent has no rows below it.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows.size()))
            return {};
        if (role == Qt::DisplayRole)
            return rows[size_t(index.row())].text;
        // The slot travels with the row under this role. Callers read it from here, since a row's
        // position says nothing about its slot.
        if (role == Qt::UserRole)
            return rows[size_t(index.row())].slot;
        if (role == Qt::FontRole) {
            // Equal character widths keep the parts of the texts aligned from row to row; the
            // style hint asks for such a font if the named one is absent.
            QFont f(QStringLiteral("Monospace"));
            f.setStyleHint(QFont::TypeWriter);
            return f;
        }
        return {};
    }
    // Takes new rows (both sorted by slot) row for row: rows that went are removed, a row whose
    // text changed is replaced in place and a new row inserted at its place, so the view keeps
    // its selection and its scroll position; an unchanged list touches no row.
    bool set(const std::vector<TDaliGroupsModel::TRow> &nrows)
    {
        if (nrows == rows)
            return false;
        // Runs backwards, so erasing a row does not shift those still to be visited.
        for (size_t i = rows.size(); i-- > 0;) {
            const int32_t slot = rows[i].slot;
            if (std::any_of(nrows.begin(), nrows.end(),
                            [slot](const TDaliGroupsModel::TRow &r) { return r.slot == slot; }))
                continue;
            beginRemoveRows({}, int(i), int(i));
            rows.erase(rows.begin() + ptrdiff_t(i));
            endRemoveRows();
        }
        // What is left is a part of the new list in the same order, so a row at j either matches
        // or is missing. Slots 2, 5, 9 becoming 2, 6, 9: 5 was removed above, at j = 1 slot 9 is
        // not 6 so 6 is inserted, and at j = 2 slot 9 matches.
        for (size_t j = 0; j < nrows.size(); ++j) {
            if (j < rows.size() && rows[j].slot == nrows[j].slot) {
                if (rows[j].text != nrows[j].text) {
                    rows[j].text = nrows[j].text;
                    emit dataChanged(index(int(j)), index(int(j)));
                }
                continue;
            }
            beginInsertRows({}, int(j), int(j));
            rows.insert(rows.begin() + ptrdiff_t(j), nrows[j]);
            endInsertRows();
        }
        return true;
    }
};

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

} // namespace

TDaliGroupsTab::TDaliGroupsTab(TDALISEARCH &search, bool online, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TDaliGroupsTab>()), search_(search), model_(search), online_(online)
{
    ui_->setupUi(this);
    // The list of unassigned lamps has just a label and a view; box and buttons belong to the four
    // columns.
    x_.label = ui_->GroupXLabel;
    x_.view = ui_->GroupXList;
    // The null in each line is the place of the list model, which connectList creates.
    cols_ = {
        {{ui_->Group0Box, ui_->Group0Label, ui_->Group0List, nullptr, ui_->Group0AddButton, ui_->Group0DelButton},
         {ui_->Group1Box, ui_->Group1Label, ui_->Group1List, nullptr, ui_->Group1AddButton, ui_->Group1DelButton},
         {ui_->Group2Box, ui_->Group2Label, ui_->Group2List, nullptr, ui_->Group2AddButton, ui_->Group2DelButton},
         {ui_->Group3Box, ui_->Group3Label, ui_->Group3List, nullptr, ui_->Group3AddButton, ui_->Group3DelButton}}};
    connectList(x_);
    for (TColumn &c : cols_) {
        connectList(c);
        for (QToolButton *b : {c.add, c.del})
            connect(b, &QToolButton::clicked, this, [this, b] {
                // The tag was written by ControlsUpdate and names the change to make. It is 0
                // while the button is disabled.
                if (model_.GroupButton(b->property("tag").toUInt()))
                    afterChange();
            });
    }
    assignCombo_ = ui_->DebugAssignGtoDevCombo;
    assignCombo_->hide();
    connect(assignCombo_, &QComboBox::activated, this, [this](int k) {
        // Row 0 is no choice, so the list stays open until a real row is picked.
        if (k < 1)
            return;
        assignCombo_->setCurrentIndex(0);
        assignCombo_->hide();
        model_.ServiceAssign(k);
        afterChange();
    });
    cols_[0].label->installEventFilter(this);
    // The handlers connected above use shortPanel_. They cannot have run yet because the lists are
    // still empty, but the panel has to exist before the first ListsUpdate.
    buildShortPanel();
    lampMenu_ = new QMenu(this);
    lampMenu_->setObjectName(QStringLiteral("LampPopupMenu"));
    groupMenu_ = new QMenu(this);
    groupMenu_->setObjectName(QStringLiteral("GroupPopupMenu"));
    // Needs the switch panel's buttons, so it follows buildShortPanel.
    ApplyTexts();
}

void TDaliGroupsTab::connectList(TColumn &c)
{
    // The view owns its model and deletes it.
    c.rows = new TDaliGroupListModel(c.view);
    c.view->setModel(c.rows);
    // The list last worked in keeps the switch panel when the focus moves on.
    const int tag = c.view->property("tag").toInt();
    // The view's tag is its list number plus 10, and focusedList turns it back. Selection changes
    // that ListsUpdate causes are ignored through filling_, as they are not the user's.
    auto touched = [this, tag] {
        if (filling_)
            return;
        shortPanel_->setProperty("tag", tag);
        ControlsUpdate();
    };
    // setModel creates the selection model, so this connection can only be made after it.
    connect(c.view->selectionModel(), &QItemSelectionModel::currentChanged, this, touched);
    connect(c.view, &QAbstractItemView::pressed, this, touched);
    connect(c.view, &QListView::doubleClicked, this, [this](const QModelIndex &i) {
        const int32_t slot = i.data(Qt::UserRole).toInt();
        if (OpenLampEdit)
            OpenLampEdit(slot, 0x06000000u);
        afterChange();
    });
    QListView *view = c.view;
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &p) {
        // A scroll area reports this position in viewport coordinates, which suits indexAt and is
        // why the viewport does the mapping to the screen.
        const QModelIndex i = view->indexAt(p);
        if (i.isValid())
            LampPopupAt(i.data(Qt::UserRole).toInt(), view->viewport()->mapToGlobal(p));
    });
}

// The switch panel stands over the selected row of a list, outside the layout.
void TDaliGroupsTab::buildShortPanel()
{
    shortPanel_ = new QFrame(this);
    shortPanel_->setObjectName(QStringLiteral("ShortPanel"));
    shortPanel_->setAutoFillBackground(true);
    auto *sp = new QHBoxLayout(shortPanel_);
    sp->setContentsMargins(0, 0, 0, 0);
    sp->setSpacing(1);
    // Buttons line up in the order of the calls below. The click handler copies b, since the local
    // variables here are gone when a click comes.
    auto mk = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(shortPanel_);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        sp->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { shortBtnClick(b); });
        return b;
    };
    shortOff_ = mk("ShortOffBtn", QStringLiteral("OFF"));
    shortOn_ = mk("ShortOnBtn", QStringLiteral("ON"));
    shortPopup_ = mk("ShortPopupBtn", QStringLiteral("..."));
    shortBlink_ = mk("ShortBlinkBtn", QStringLiteral("*"));
    shortPanel_->hide();
}

TDaliGroupsTab::~TDaliGroupsTab() = default;

// The height is fixed at 250, so the lists' own hints cannot make the window taller; the width
// still follows the layout.
QSize TDaliGroupsTab::sizeHint() const { return {QWidget::sizeHint().width(), 250}; }

void TDaliGroupsTab::ApplyTexts()
{
    x_.label->setText(T("DALIConfig/LampGroupFree"));
    for (TColumn &c : cols_) {
        c.add->setToolTip(T("DALIConfig/SetGroupHint"));
        c.del->setToolTip(T("DALIConfig/ClrGroupHint"));
    }
    shortOn_->setToolTip(T("DALIConfig/LampOnHint"));
    shortOff_->setToolTip(T("DALIConfig/LampOffHint"));
    shortBlink_->setToolTip(T("DALIConfig/LampFlash"));
}

int32_t TDaliGroupsTab::SelectedSlot(int32_t list) const
{
    const QModelIndex i = column(list).view->currentIndex();
    // -1 means that the list has no current row, and callers test for it before using the slot.
    return i.isValid() ? i.data(Qt::UserRole).toInt() : -1;
}

// A slot that is not in the list leaves the selection as it was. A hit counts as a touch of the
// list and so moves the switch panel there.
void TDaliGroupsTab::SelectSlot(int32_t list, int32_t slot)
{
    const TColumn &c = column(list);
    for (size_t r = 0; r < c.rows->rows.size(); ++r)
        if (c.rows->rows[r].slot == slot)
            c.view->setCurrentIndex(c.rows->index(int(r)));
}

void TDaliGroupsTab::ListsUpdate()
{
    // Keeps the selection handlers quiet until all lists are done; otherwise ControlsUpdate would
    // run between two lists and read rows not yet updated.
    filling_ = true;
    model_.Layout();
    for (int32_t list = TDaliGroupsModel::Unassigned; list < TDaliGroupsModel::Columns; ++list) {
        TColumn &c = column(list);
        if (list != TDaliGroupsModel::Unassigned) {
            const bool shown = model_.ColumnShown(list);
            c.box->setVisible(shown);
            c.label->setText(model_.ChannelText[size_t(list)]);
            c.add->setVisible(shown && online_);
            c.del->setVisible(shown && online_);
            const TDaliColor col = GrGetDimmChColor(list);
            QPalette pal = c.view->palette();
            // A negative red part means that the channel has no colour, and the list takes the
            // button colour instead.
            pal.setColor(QPalette::Base, col.r < 0 ? palette().color(QPalette::Button) : QColor(col.r, col.g, col.b));
            c.view->setPalette(pal);
        }
        // The merge works on a copy, so that set() can compare it with the old rows and report the
        // differences to the view. sel is passed along to be moved with its row.
        std::vector<TDaliGroupsModel::TRow> rows = c.rows->rows;
        const QModelIndex cur = c.view->currentIndex();
        int32_t sel = cur.isValid() ? cur.row() : -1;
        const int32_t before = sel;
        TDaliGroupsModel::MergeRows(rows, sel, model_.ListRows(list));
        const bool changed = c.rows->set(rows);
        // Only a selection that moved is set again (setting it scrolls the list to it).
        if ((changed || sel != before) && sel >= 0 &&
            (c.view->currentIndex().row() != sel || !c.view->selectionModel()->isSelected(c.rows->index(sel))))
            c.view->setCurrentIndex(c.rows->index(sel));
    }
    filling_ = false;
}

int32_t TDaliGroupsTab::focusedList() const
{
    for (int32_t list = TDaliGroupsModel::Unassigned; list < TDaliGroupsModel::Columns; ++list)
        if (column(list).view->hasFocus())
            return list;
    // Without a focused list the panel's tag names the last one touched: 9 is the unassigned list
    // (-1) and 13 is column 3. Another tag gives a number below Unassigned, which stands for no
    // list.
    const int tag = shortPanel_->property("tag").toInt();
    return tag >= 9 && tag <= 13 ? tag - 10 : TDaliGroupsModel::Unassigned - 1;
}

void TDaliGroupsTab::ControlsUpdate()
{
    // While the search machine is in a state above 1 the panel is hidden and all add and delete
    // buttons are disabled.
    const bool idle = search_.AState <= 1;
    bool placed = false;
    const int32_t list = focusedList();
    if (online_ && idle && list >= TDaliGroupsModel::Unassigned) {
        const TColumn &c = column(list);
        const QModelIndex i = c.view->currentIndex();
        const int32_t s = SelectedSlot(list);
        if (i.isValid() && s >= 0 && c.view->isVisible()) {
            const TDaliGroupsModel::TShortTags t = model_.ShortTags(s);
            // These tags are what shortBtnClick sends later, so they must be renewed whenever
            // another slot is selected.
            shortBlink_->setProperty("tag", t.blink);
            shortOn_->setProperty("tag", t.on);
            shortOff_->setProperty("tag", t.off);
            shortPopup_->setProperty("tag", t.popup);
            // Remembers this list, so the panel stays with it when a click moves the focus to one
            // of the panel's buttons.
            shortPanel_->setProperty("tag", int(c.view->property("tag").toInt()));
            const QRect r = c.view->visualRect(i);
            shortPanel_->adjustSize();
            // The panel is a child of the tab and not of the list, so the row's corner is mapped
            // into the tab. With the row ending at x = 300 and a panel 90 wide, the panel starts
            // at 208, which leaves 2 pixels free. adjustSize comes first because this needs the
            // final width.
            const QPoint right = c.view->viewport()->mapTo(this, QPoint(r.right(), r.top()));
            shortPanel_->setGeometry(right.x() - shortPanel_->width() - 2, right.y(), shortPanel_->width(),
                                     std::max(r.height(), shortPanel_->sizeHint().height()));
            placed = true;
        }
    }
    const int32_t xs = SelectedSlot(TDaliGroupsModel::Unassigned);
    for (int32_t ch = 0; ch < TDaliGroupsModel::Columns; ++ch) {
        TColumn &c = cols_[size_t(ch)];
        // Adding takes the lamp selected in the unassigned list, and deleting takes the one
        // selected in the column itself. A missing selection gives tag 0, which disables the
        // button.
        const uint32_t add = idle && xs >= 0 ? model_.AddTag(ch, xs) : 0;
        const int32_t own = SelectedSlot(ch);
        const uint32_t del = idle && own >= 0 ? model_.DelTag(ch, own) : 0;
        c.add->setProperty("tag", add);
        c.del->setProperty("tag", del);
        c.add->setEnabled(add != 0);
        c.del->setEnabled(del != 0);
    }
    shortBlink_->setVisible(!model_.Older);
    shortPopup_->setVisible(!model_.Older);
    // While ON or OFF has the focus the panel stays where it is, even if no row could place it, so
    // the button in use does not vanish. Being offline or busy still hides it.
    const bool keep = shortOn_->hasFocus() || shortOff_->hasFocus();
    shortPanel_->setVisible(placed || (keep && online_ && idle));
    if (shortPanel_->isVisible())
        shortPanel_->raise();
}

void TDaliGroupsTab::shortBtnClick(QToolButton *b)
{
    if (b == shortPopup_) {
        // The menu button's tag is the slot itself, and the menu opens at the button's lower edge.
        LampPopupAt(b->property("tag").toInt(), b->mapToGlobal(QPoint(0, b->height())));
        return;
    }
    // With Older set the flash and menu buttons are hidden, so ON and OFF are what arrives here.
    if (model_.Older)
        search_.SetSearchStateWithCmd(256, b->property("tag").toInt()); // no flashing path there
    else
        search_.RCFLASHCmd(b->property("tag").toInt(), 0);
    ControlsUpdate();
    if (Changed)
        Changed();
}

void TDaliGroupsTab::lampCommand(int32_t slot, uint32_t cmd)
{
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    // The model carries out the command and answers with the window that has to follow, if any.
    // Opening it is left to the tab, which holds the callbacks.
    switch (model_.LampCommand(slot, cmd, ctrl)) {
    case TDaliLampCmdWindow::LampEdit:
        if (OpenLampEdit)
            OpenLampEdit(slot, cmd);
        break;
    case TDaliLampCmdWindow::Flashing:
        ShowDaliFlashCfgForm();
        break;
    case TDaliLampCmdWindow::None:
        break;
    }
    afterChange();
}

void TDaliGroupsTab::LampPopupAt(int32_t slot, const QPoint &global)
{
    // Lets lamp slots pass and turns away the group slots from Group0 on, as well as the -1 of an
    // empty selection.
    if (slot < 0 || slot >= DaliSlot::Group0)
        return;
    lampMenu_->clear();
    const std::vector<TDaliMenuItem> items = model_.LampMenu(slot, IsDbgFcnEnabled());
    std::map<QString, QMenu *> subs;
    // An item is a submenu when another item names it as parent. It has to come before its
    // children, because their menu is looked up in subs by that name.
    for (const TDaliMenuItem &it : items) {
        QMenu *into = it.parent.isEmpty() ? lampMenu_ : subs[it.parent];
        const bool parent =
            std::any_of(items.begin(), items.end(), [&](const TDaliMenuItem &o) { return o.parent == it.name; });
        QAction *a;
        if (parent) {
            QMenu *sub = into->addMenu(it.caption);
            sub->setObjectName(it.name);
            subs[it.name] = sub;
            a = sub->menuAction();
        } else {
            a = into->addAction(it.caption);
            // popup() returns while the menu is still open, so items is gone by the time an entry
            // is chosen. The handler therefore needs its own copy of the tag.
            const uint32_t tag = it.tag;
            connect(a, &QAction::triggered, this, [this, slot, tag] { lampCommand(slot, tag); });
        }
        a->setObjectName(it.name);
        a->setProperty("tag", it.tag);
        a->setVisible(it.visible);
        a->setEnabled(it.enabled);
        a->setCheckable(it.checkable);
        a->setChecked(it.checked);
    }
    lampMenu_->setProperty("tag", slot);
    lampMenu_->popup(global);
}

void TDaliGroupsTab::GroupPopupAt(int32_t g, const QPoint &global)
{
    // Groups are numbered 0 to 15.
    if (g < 0 || g > 15)
        return;
    groupMenu_->clear();
    for (const TDaliMenuItem &it : model_.GroupMenu(g)) {
        QAction *a = groupMenu_->addAction(it.caption);
        a->setObjectName(it.name);
        a->setProperty("tag", it.tag);
        a->setVisible(it.visible);
        a->setEnabled(it.enabled);
        const int32_t d = int32_t(it.tag);
        connect(a, &QAction::triggered, this, [this, g, d] {
            // Tested when an entry is chosen, before any question is asked: without memory 6 the
            // choice does nothing.
            if (!model_.AC().HasMem6())
                return;
            // Stays false when the model has no question to ask or the answer is No, which is also
            // the preset answer.
            bool following = false;
            if (model_.GroupAssignAsks(d))
                following = Prompt().Ask(TPromptKind::Question, window()->windowTitle(), model_.GroupAssignQuestion(g),
                                         TPromptAnswer::No) == TPromptAnswer::Yes;
            model_.GroupAssign(g, d, following);
            afterChange();
        });
    }
    // Groups are stored as 64 plus their number, so group 3 gives 67.
    groupMenu_->setProperty("tag", 64 + g);
    if (!groupMenu_->isEmpty())
        groupMenu_->popup(global);
}

void TDaliGroupsTab::serviceAssignOpen()
{
    // The service list rewrites the controller's whole group table: developers only, and asked.
    if (!IsDbgFcnEnabled())
        return;
    if (Prompt().Ask(TPromptKind::Question, window()->windowTitle(), T("DALIConfig/AskServiceAssign"),
                     TPromptAnswer::No) != TPromptAnswer::Yes)
        return;
    // Starts on row 0, which the handler ignores, so opening the list assigns nothing by itself.
    assignCombo_->setCurrentIndex(0);
    assignCombo_->show();
    assignCombo_->setFocus();
}

bool TDaliGroupsTab::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed here, so the label still receives its double click.
    if (event->type() == QEvent::MouseButtonDblClick && watched == cols_[0].label)
        serviceAssignOpen();
    return QWidget::eventFilter(watched, event);
}

void TDaliGroupsTab::afterChange()
{
    // A receiver of Changed is expected to update the lists itself; without one it is done here.
    // ControlsUpdate comes last because tags and panel position depend on the final rows.
    if (Changed)
        Changed();
    else
        ListsUpdate();
    ControlsUpdate();
}
