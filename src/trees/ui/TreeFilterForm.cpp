/*
 * Lets the user edit a tree filter through a working copy, Edit, which is applied to the real
 * filter on OK. The place controls (section, floor, room or cabinet, groups) write to Edit at
 * once, and FilterDialogSync then redraws them from Edit.EditPlace. The other lists and the
 * "without place" box hold their state in the widgets until ReadLists collects it. Init is the
 * shared guard: while it is above zero the code itself is changing widgets, and the handlers
 * ignore the signals this causes.
 */
#include "trees/ui/TreeFilterForm.h"
#include "ui_TreeFilterForm.h"

#include "base/LanguageTexts.h"
#include "project/ProjectFile.h"
#include "trees/TreeFilter.h"

#include <QTimer>

namespace {

void Check(QListWidgetItem *item, bool on) { item->setCheckState(on ? Qt::Checked : Qt::Unchecked); }
bool Checked(const QListWidgetItem *item) { return item->checkState() == Qt::Checked; }

bool AnyChecked(const QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (Checked(list->item(i)))
            return true;
    return false;
}

// Walks the linked list of places to the first one with this ID. A null project or an unknown ID
// gives an empty string, which the callers replace with a plain number.
QString PlaceNameOf(const TZRF8Project *project, uint32_t id)
{
    for (const TZRF8PlaceElement *p = project ? project->PlaceArray : nullptr; p; p = p->Dalsi)
        if (p->ID == id)
            return p->Text;
    return QString();
}

} // namespace

// The filter is kept by pointer and written on OK, so it must outlive the dialog. Without a
// project the main project's configuration supplies the names; if there is none either, the
// entries show numbers.
TTreeViewFilterSetupForm::TTreeViewFilterSetupForm(TZRF8TreeFilter &filter, TZRF8Element *first,
                                                   const TZRF8Project *project, QWidget *parent)
    : QDialog(parent), AFilterSetup(&filter), AProject(project), PrvniPrvek(first),
      ui_(std::make_unique<Ui::TTreeViewFilterSetupForm>())
{
    ui_->setupUi(this);
    if (!AProject && TZRF8ProjectFile::GetMainProject())
        AProject = &TZRF8ProjectFile::GetMainProject()->Config;
    // The tags are bits for ClearBtnClick: 1, 2 and 4 each clear one list. 255 sets them all and
    // also bit 8, the place settings, which have no clear button of their own.
    ui_->FCClearBtn->setProperty("tag", 1);
    ui_->ObjTypeClearBtn->setProperty("tag", 2);
    ui_->DeviceGroupClearBtn->setProperty("tag", 4);
    ui_->ClearBtn->setProperty("tag", 255);
    ui_->DeviceGroupList->setViewMode(QListView::ListMode);
    ui_->DeviceGroupList->setFlow(QListView::TopToBottom);

    connect(ui_->WithPlaceBox, &QCheckBox::clicked, this, [this](bool on) {
        if (Init > 0)
            return;
        Edit.SetWithPlace(on);
        FilterDialogSync();
    });
    connect(ui_->SectionCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Init > 0)
            return;
        // Qt reports -1 when a combo has no current entry; it is taken as 0, the "-" entry.
        Edit.SetSection(std::max(i, 0));
        FilterDialogSync();
    });
    connect(ui_->FloorCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (Init > 0)
            return;
        Edit.SetFloor(std::max(i, 0));
        FilterDialogSync();
    });
    for (QComboBox *c : {ui_->RoomCombo, ui_->CabinetCombo})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c](int i) {
            // Both combos feed the one Room value, so only the one on show may write it.
            if (Init > 0 || !c->isEnabled() || !c->isVisible())
                return;
            Edit.SetRoom(std::max(i, 0));
            FilterDialogSync();
        });
    // One handler serves both buttons, since the cabinet button's state alone tells which of the
    // two is chosen.
    for (QRadioButton *r : {ui_->RoomRadio, ui_->CabinetRadio})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (Init > 0)
                return;
            Edit.SetCabinet(ui_->CabinetRadio->isChecked());
            FilterDialogSync();
        });
    // itemChanged also fires when code sets a check mark, so GroupListClick depends on Init to
    // tell the user's clicks from FilterDialogSync's own changes.
    for (QListWidget *l : {ui_->DefaultGroupList, ui_->UserGroupList})
        connect(l, &QListWidget::itemChanged, this, [this] { GroupListClick(); });
    for (QToolButton *b : {ui_->FCClearBtn, ui_->ObjTypeClearBtn, ui_->DeviceGroupClearBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { ClearBtnClick(b->property("tag").toInt()); });
    connect(ui_->ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(255); });
    connect(ui_->OKButton, &QPushButton::clicked, this, &TTreeViewFilterSetupForm::OKButtonClick);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The FC, type and device group lists and the "without place" box have no change handler here;
    // this timer polls them, so the clear buttons follow within about half a second.
    EraseBtnTimer = new QTimer(this);
    EraseBtnTimer->setObjectName(QStringLiteral("EraseBtnTimer"));
    EraseBtnTimer->setInterval(500);
    connect(EraseBtnTimer, &QTimer::timeout, this, &TTreeViewFilterSetupForm::EraseBtnTimerTimer);
    EraseBtnTimer->start();
    // Runs with all signals already connected, which is why FormShow raises Init before it touches
    // the widgets.
    FormShow();
}

TTreeViewFilterSetupForm::~TTreeViewFilterSetupForm() = default;

void TTreeViewFilterSetupForm::FormShow()
{
    Init = 1;
    ui_->FCLabel->setText(LngText("PlaceSetup/FC"));
    ui_->ObjTypeLabel->setText(LngText("PlaceSetup/ObjType"));
    ui_->DeviceGroupLabel->setText(LngText("PlaceSetup/DeviceGroup"));
    ui_->DefGroupLabel->setText(LngText("PlaceSetup/DefGroup"));
    ui_->UserGroupLabel->setText(LngText("PlaceSetup/UserGroup"));
    ui_->WithoutPlaceBox->setText(LngText("TreeViewFilterSetup/WithOutPlace"));
    ui_->WithoutPlaceBox->setToolTip(LngText("TreeViewFilterSetup/WithOutPlaceHint"));
    ui_->WithPlaceBox->setText(LngText("TreeViewFilterSetup/WithPlace"));
    ui_->WithPlaceBox->setToolTip(LngText("TreeViewFilterSetup/WithPlaceHint"));
    ui_->SectionLabel->setText(LngText("PlaceSetup/Section"));
    ui_->FloorLabel->setText(LngText("PlaceSetup/Floor"));
    ui_->RoomRadio->setText(LngText("PlaceSetup/Room"));
    ui_->CabinetRadio->setText(LngText("PlaceSetup/Cabinet"));
    ui_->CabinetRowLabel->setText(LngText("PlaceSetup/CabinetRow"));
    ui_->CabinetColLabel->setText(LngText("PlaceSetup/CabinetCol"));
    ui_->ClearBtn->setText(LngText("PlaceSetup/ClearButton"));
    ui_->OKButton->setText(LngText("Buttons/OK"));
    ui_->CancelButton->setText(LngText("Buttons/Cancel"));

    // Must come before the lists are filled, because they take their entries and check marks from
    // Edit.
    Edit.Load(AFilterSetup, PrvniPrvek);
    ui_->DeviceGroupList->clear();
    // The row is the device group number, and ReadLists relies on it. An unnamed group shows its
    // number from 0, while unnamed user groups below count from 1.
    for (int i = 0; i < 256; ++i) {
        const QString name = AProject ? AProject->DeviceGroupName[size_t(i)] : QString();
        auto *it = new QListWidgetItem(name.isEmpty() ? QString::number(i) : name, ui_->DeviceGroupList);
        Check(it, Edit.DeviceGroups[size_t(i)]);
    }
    // The default and user groups start unchecked; the FilterDialogSync call at the end sets their
    // marks from Edit.EditPlace.
    ui_->DefaultGroupList->clear();
    for (int i = 0; i < 8; ++i)
        Check(new QListWidgetItem(LngText(QStringLiteral("PlaceSetup/GroupDef%1").arg(i)), ui_->DefaultGroupList),
              false);
    ui_->UserGroupList->clear();
    for (int i = 0; i < 16; ++i) {
        const QString name = AProject ? AProject->UserGroupName[size_t(i)] : QString();
        Check(new QListWidgetItem(name.isEmpty() ? QString::number(i + 1) : name, ui_->UserGroupList), false);
    }
    ui_->FCList->clear();
    // Rows follow the order of Edit.FCItems, and ReadLists pairs them by position, so this list
    // must not be sorted or filtered; the same holds for the type list.
    for (const TTreeFilterEdit::TItem &t : Edit.FCItems) {
        auto *it = new QListWidgetItem(TTreeFilterEdit::FCItemText(t.index), ui_->FCList);
        it->setData(Qt::UserRole, t.index);
        Check(it, t.checked);
    }
    ui_->ObjTypeList->clear();
    for (const TTreeFilterEdit::TItem &t : Edit.ObjTypeItems) {
        auto *it = new QListWidgetItem(TTreeFilterEdit::ObjTypeItemText(t.index), ui_->ObjTypeList);
        it->setData(Qt::UserRole, t.index);
        Check(it, t.checked);
    }
    ui_->WithoutPlaceBox->setChecked(Edit.WithoutPlace);
    ui_->SectionCombo->clear();
    ui_->SectionCombo->addItem(QStringLiteral("-"));
    // With "-" at index 0, the combo index equals the section number. A section's place ID carries
    // that number from bit 16 up: section 3 is looked up as 0x30000.
    for (int s = 1; s <= 255; ++s) {
        const QString name = PlaceNameOf(AProject, uint32_t(s) << 16);
        ui_->SectionCombo->addItem(name.isEmpty() ? QString::number(s) : name);
    }
    // Real tags are never negative, so -1 makes the sync below refill these three combos.
    for (QComboBox *c : {ui_->FloorCombo, ui_->RoomCombo, ui_->CabinetCombo}) {
        c->clear();
        c->setProperty("tag", -1);
    }
    // Has to be back at 0 first, or FilterDialogSync would return without doing anything.
    Init = 0;
    FilterDialogSync();
    EraseBtnTimerTimer();
}

// Entry i is named after the place with ID base + i * step, plus 0x80 for a cabinet. In section 2,
// floor 5 is 0x20500, room 3 on it 0x20503 and cabinet 3 0x20583; as bit 0x80 marks cabinets, both
// kinds end at 127. Clearing and filling changes the current index, so Init must be above zero
// during the call.
void TTreeViewFilterSetupForm::FillCombo(QComboBox *combo, int count, uint32_t base, uint32_t step, bool cabinet)
{
    combo->clear();
    combo->addItem(QStringLiteral("-"));
    for (int i = 1; i <= count; ++i) {
        const QString name = PlaceNameOf(AProject, base + uint32_t(i) * step + (cabinet ? 0x80u : 0u));
        combo->addItem(name.isEmpty() ? QString::number(i) : name);
    }
}

void TTreeViewFilterSetupForm::FilterDialogSync()
{
    if (Init >= 1)
        return;
    // Nearly every setter below emits a change signal; without this the handlers would write
    // half-updated widgets back to Edit and call this method again.
    Init = 10;
    const TZRF8Place &p = Edit.EditPlace;
    const bool e = p.Enabled;
    if (ui_->WithPlaceBox->isChecked() != e)
        ui_->WithPlaceBox->setChecked(e);
    // Row i stands for bit i: a DefGroup of 0x05 checks rows 0 and 2.
    for (int i = 0; i < 8; ++i)
        Check(ui_->DefaultGroupList->item(i), (p.DefGroup >> i) & 1);
    for (int i = 0; i < 16; ++i)
        Check(ui_->UserGroupList->item(i), (p.UserGroup >> i) & 1);
    for (QWidget *w : {static_cast<QWidget *>(ui_->DefaultGroupList), static_cast<QWidget *>(ui_->UserGroupList),
                       static_cast<QWidget *>(ui_->DefGroupLabel), static_cast<QWidget *>(ui_->UserGroupLabel),
                       static_cast<QWidget *>(ui_->SectionLabel), static_cast<QWidget *>(ui_->SectionCombo)})
        w->setEnabled(e);
    ui_->SectionCombo->setCurrentIndex(p.Section);
    // Each level needs the one above it: a floor can be chosen only within a section, and a room
    // or cabinet only on a floor.
    const bool e2 = e && p.Section != 0;
    ui_->FloorLabel->setEnabled(e2);
    ui_->FloorCombo->setEnabled(e2);
    // The tag remembers which section the floor names were loaded for. Refilling searches the
    // place list once for each of 255 entries, so it is done only when the section has changed.
    const int floorTag = p.Section * 0x10000;
    if (ui_->FloorCombo->property("tag").toInt() != floorTag) {
        ui_->FloorCombo->setProperty("tag", floorTag);
        FillCombo(ui_->FloorCombo, 255, uint32_t(floorTag), 0x100, false);
    }
    // Set after the refill, which leaves the combo on "-".
    ui_->FloorCombo->setCurrentIndex(p.Floor);
    // Section 2 with floor 5 gives 0x20500, so a change of either one reloads the room and cabinet
    // names.
    const int roomTag = floorTag + p.Floor * 0x100;
    if (ui_->RoomCombo->property("tag").toInt() != roomTag || ui_->CabinetCombo->property("tag").toInt() != roomTag) {
        ui_->RoomCombo->setProperty("tag", roomTag);
        ui_->CabinetCombo->setProperty("tag", roomTag);
        FillCombo(ui_->RoomCombo, 127, uint32_t(roomTag), 1, false);
        FillCombo(ui_->CabinetCombo, 127, uint32_t(roomTag), 1, true);
    }
    const bool e3 = e2 && p.Floor != 0;
    for (QWidget *w : {static_cast<QWidget *>(ui_->RoomRadio), static_cast<QWidget *>(ui_->CabinetRadio),
                       static_cast<QWidget *>(ui_->RoomCombo), static_cast<QWidget *>(ui_->CabinetCombo)})
        w->setEnabled(e3);
    ui_->RoomRadio->setChecked(!p.Cabinet);
    ui_->CabinetRadio->setChecked(p.Cabinet);
    ui_->CabinetCombo->setVisible(p.Cabinet);
    ui_->RoomCombo->setVisible(!p.Cabinet);
    (p.Cabinet ? ui_->CabinetCombo : ui_->RoomCombo)->setCurrentIndex(p.Room);
    Init = 0;
}

// Rebuilds both masks from all rows instead of tracking the changed one: default groups checked in
// rows 0 and 3 give 0x09. A disabled list means that the place condition is off, and its marks are
// then not taken over.
void TTreeViewFilterSetupForm::GroupListClick()
{
    if (Init > 0 || !ui_->DefaultGroupList->isEnabled())
        return;
    uint8_t def = 0;
    uint16_t user = 0;
    for (int i = 0; i < 8; ++i)
        if (Checked(ui_->DefaultGroupList->item(i)))
            def = uint8_t(def | (1u << i));
    for (int i = 0; i < 16; ++i)
        if (Checked(ui_->UserGroupList->item(i)))
            user = uint16_t(user | (1u << i));
    Edit.SetGroups(def, user);
    FilterDialogSync();
}

// Besides the timer, FormShow and ClearBtnClick call this directly, so the buttons are right at
// once after a fill or a clear.
void TTreeViewFilterSetupForm::EraseBtnTimerTimer()
{
    ui_->FCClearBtn->setVisible(AnyChecked(ui_->FCList));
    ui_->ObjTypeClearBtn->setVisible(AnyChecked(ui_->ObjTypeList));
    ui_->DeviceGroupClearBtn->setVisible(AnyChecked(ui_->DeviceGroupList));
    ui_->ClearBtn->setEnabled(AnyChecked(ui_->FCList) || AnyChecked(ui_->ObjTypeList) ||
                              AnyChecked(ui_->DeviceGroupList) || ui_->WithoutPlaceBox->isChecked() ||
                              ui_->WithPlaceBox->isChecked());
}

void TTreeViewFilterSetupForm::ClearBtnClick(int bits)
{
    if (Init > 0)
        return;
    auto clear = [](QListWidget *l) {
        for (int i = 0; i < l->count(); ++i)
            Check(l->item(i), false);
    };
    if (bits & 1)
        clear(ui_->FCList);
    if (bits & 2)
        clear(ui_->ObjTypeList);
    if (bits & 4)
        clear(ui_->DeviceGroupList);
    // The "without place" box is only unchecked, as ReadLists fetches it later. The place part is
    // changed in Edit, and the sync carries the result to its widgets.
    if (bits & 8) {
        ui_->WithoutPlaceBox->setChecked(false);
        Edit.SetWithPlace(false);
        FilterDialogSync();
    }
    EraseBtnTimerTimer();
}

// Collects what the handlers don't put into Edit as it changes; the place values are already
// there. Rows are matched by position, and the double bounds stop at the shorter of list and
// array.
void TTreeViewFilterSetupForm::ReadLists()
{
    for (int i = 0; i < ui_->FCList->count() && i < int(Edit.FCItems.size()); ++i)
        Edit.FCItems[size_t(i)].checked = Checked(ui_->FCList->item(i));
    for (int i = 0; i < ui_->ObjTypeList->count() && i < int(Edit.ObjTypeItems.size()); ++i)
        Edit.ObjTypeItems[size_t(i)].checked = Checked(ui_->ObjTypeList->item(i));
    for (int i = 0; i < ui_->DeviceGroupList->count() && i < 256; ++i)
        Edit.DeviceGroups[size_t(i)] = Checked(ui_->DeviceGroupList->item(i));
    Edit.WithoutPlace = ui_->WithoutPlaceBox->isChecked();
}

void TTreeViewFilterSetupForm::OKButtonClick()
{
    // Must precede Apply, or the check marks of the three lists and the "without place" box would
    // be lost. Cancel goes straight to reject and skips both steps.
    ReadLists();
    Edit.Apply(*AFilterSetup);
    accept();
}
