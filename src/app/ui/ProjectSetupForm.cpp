/*
 * Edits a project's place tree, group names and project information through a model. Changes to
 * places and groups reach the model as they are made, while name, owner, version and description
 * are written to it only on OK. The place tree is rebuilt from the project's place list after each
 * successful add or delete, and the selected node's place ID decides which buttons are enabled. A
 * counter, init_, is above zero while code fills the controls, and the edit handlers write to the
 * model only when it is zero.
 */
#include "app/ui/ProjectSetupForm.h"
#include "ui_ProjectSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "project/ProjectFile.h"

#include <QTreeWidgetItem>

namespace {

// Each tree node carries its place ID under this role; the root carries 0, which the handlers take
// as "no place".
constexpr int kPlaceRole = Qt::UserRole;

QString Text(const char *path) { return LngText(QLatin1String(path)); }

} // namespace

TProjectSetupForm::TProjectSetupForm(TProjectSetupModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TProjectSetupForm>()), model_(model)
{
    init_ = 1;
    ui_->setupUi(this);
    setWindowTitle(Text("ProjectSetup/Title"));
    ui_->AddSectionButton->setText(Text("ProjectSetup/HouseSetup/SectionButton"));
    ui_->AddFloorButton->setText(Text("ProjectSetup/HouseSetup/FloorButton"));
    ui_->AddRoomButton->setText(Text("ProjectSetup/HouseSetup/RoomButton"));
    ui_->AddCabinetButton->setText(Text("ProjectSetup/HouseSetup/CabinetButton"));
    ui_->DeleteButton->setText(Text("ProjectSetup/HouseSetup/DeleteButton"));
    // AddButtonClick() casts these tags straight to TPlaceKind, so they must stay equal to that
    // enum's values.
    ui_->AddSectionButton->setProperty("tag", 4);
    ui_->AddFloorButton->setProperty("tag", 3);
    ui_->AddRoomButton->setProperty("tag", 1);
    ui_->AddCabinetButton->setProperty("tag", 2);
    ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->GroupsTab), Text("ProjectSetup/HouseSetup/Groups"));
    ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->ProjInfoTab), Text("ProjectSetup/ProjectInfo/Title"));
    ui_->DefGroupsGroup->setTitle(Text("ProjectSetup/HouseSetup/DefGroups"));
    ui_->UserGroupsGroup->setTitle(Text("ProjectSetup/HouseSetup/UserGroups"));
    ui_->DeviceGroupsGroup->setTitle(Text("ProjectSetup/HouseSetup/DeviceGroups"));
    ui_->ProjNameLabel->setText(Text("ProjectSetup/ProjectInfo/ProjName"));
    ui_->ProjOwnerLabel->setText(Text("ProjectSetup/ProjectInfo/ProjOwner"));
    ui_->ProjVersionLabel->setText(Text("ProjectSetup/ProjectInfo/ProjVersion"));
    ui_->ProjDescLabel->setText(Text("ProjectSetup/ProjectInfo/ProjDescription"));
    ui_->OKButton->setText(Text("Buttons/OK"));
    ui_->CancelButton->setText(Text("Buttons/Cancel"));

    ui_->ProjNameEdit->setText(model_.ProjName);
    ui_->ProjOwnerEdit->setText(model_.Owner);
    ui_->ProjVersionEdit->setValue(model_.Version);
    ui_->ProjDescMemo->setPlainText(model_.Desc.join('\n'));
    // Read back from the controls, not from the model, because a control may alter what it is
    // given. With a spin box maximum of 99, a version of 500 shows as 99; 99 is remembered, so OK
    // sees no change and the model keeps 500.
    shown_ = {ui_->ProjNameEdit->text(), ui_->ProjOwnerEdit->text(), ui_->ProjVersionEdit->value(),
              ui_->ProjDescMemo->toPlainText()};

    ui_->DeviceGroupListBox->addItems(model_.DeviceGroupItems());
    ui_->UserGroupListBox->addItems(model_.UserGroupItems());
    ui_->DefaultGroupListBox->addItems(TProjectSetupModel::DefaultGroupItems());

    for (QToolButton *b : {ui_->AddSectionButton, ui_->AddFloorButton, ui_->AddRoomButton, ui_->AddCabinetButton})
        connect(b, &QToolButton::clicked, this, [this, b] { AddButtonClick(b->property("tag").toInt()); });
    connect(ui_->DeleteButton, &QToolButton::clicked, this, [this] {
        // The root gives 0 and is never deleted. After a deletion the rebuild gets 0, which puts
        // the selection back on the root.
        const uint32_t id = SelectedPlace();
        if (id && model_.DeletePlace(id))
            PlaceTreeBuild(0);
    });
    connect(ui_->PlaceTreeView, &QTreeWidget::currentItemChanged, this, [this] { PlaceTreeViewChange(); });
    // The signal also fires when the build sets a node's data or flags, so without the init_ test
    // a rebuild would send renames to the model.
    connect(ui_->PlaceTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        const uint32_t id = item->data(0, kPlaceRole).toUInt();
        if (init_ == 0 && id)
            model_.RenamePlace(id, item->text(0));
    });

    // Device groups: group 0 is shown and cannot be renamed.
    connect(ui_->DeviceGroupListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        init_++;
        // With no row selected (-1) the edit shows group 0's name but stays disabled.
        ui_->DeviceGroupEdit->setText(model_.DeviceGroupName(std::max(row, 0)));
        ui_->DeviceGroupEdit->setEnabled(row > 0);
        init_--;
    });
    connect(ui_->DeviceGroupEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int row = ui_->DeviceGroupListBox->currentRow();
        // The row number is also the group number. The list caption follows only when the model
        // takes the name: row 3 with "Lights" becomes "3 Lights".
        if (init_ == 0 && row > 0 && model_.SetDeviceGroupName(row, text))
            ui_->DeviceGroupListBox->item(row)->setText(QString::number(row) + ' ' + text);
    });
    connect(ui_->UserGroupListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        init_++;
        ui_->UserGroupEdit->setText(model_.UserGroupName(row));
        // Unlike device groups, user groups can be renamed from row 0 on; only a missing selection
        // disables the edit.
        ui_->UserGroupEdit->setEnabled(row >= 0);
        init_--;
    });
    connect(ui_->UserGroupEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int row = ui_->UserGroupListBox->currentRow();
        if (init_ == 0 && row >= 0 && model_.SetUserGroupName(row, text))
            ui_->UserGroupListBox->item(row)->setText(QString::number(row) + ' ' + text);
    });
    connect(ui_->OKButton, &QPushButton::clicked, this, &TProjectSetupForm::OKButtonClick);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    ui_->PageControl->setCurrentWidget(ui_->ProjInfoTab);
    ui_->Splitter->setSizes({300, 500});
    init_ = 0;
    PlaceTreeBuild(0);
}

TProjectSetupForm::~TProjectSetupForm() = default;

// Builds the tree in one pass, remembering only the latest section and floor, so the place list
// must have each parent ahead of its children and the children before the next parent of the same
// level. An ID that matches no node leaves the root selected.
void TProjectSetupForm::PlaceTreeBuild(uint32_t selectID)
{
    init_++;
    QTreeWidget *tree = ui_->PlaceTreeView;
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {Text("ProjectGroup/Title")});
    root->setData(0, kPlaceRole, 0u);
    QTreeWidgetItem *select = root;
    QTreeWidgetItem *section = nullptr, *floor = nullptr;
    uint32_t sectionID = 0, floorID = 0;
    const TZRF8ProjectFile *p = model_.Project();
    for (PZRF8PlaceElement e = p ? p->Config.PlaceArray : nullptr; e; e = e->Dalsi) {
        QTreeWidgetItem *parent = nullptr;
        // The ID holds section, floor and room or cabinet in one byte each. 0x020103 has a low
        // byte, so it needs floor 0x020100, which in turn needs section 0x020000. A floor left
        // over from an earlier section cannot match, because its ID includes the section byte.
        if (e->ID & 0xFF)
            parent = floor && floorID == (e->ID & 0xFFFF00) ? floor : nullptr;
        else if (e->ID & 0xFF00)
            parent = section && sectionID == (e->ID & 0xFF0000) ? section : nullptr;
        else
            parent = root;
        // A place whose parent has no node gets none.
        if (!parent)
            continue;
        auto *node = new QTreeWidgetItem(parent, {e->Text});
        node->setData(0, kPlaceRole, e->ID);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        if (!(e->ID & 0xFFFF)) {
            section = node;
            sectionID = e->ID;
        } else if (!(e->ID & 0xFF)) {
            floor = node;
            floorID = e->ID;
        }
        if (e->ID == selectID)
            select = node;
    }
    // Sorting waits until all nodes exist and affects only the display; parents were found by ID
    // in list order.
    tree->sortItems(0, Qt::AscendingOrder);
    tree->expandAll();
    tree->setCurrentItem(select);
    init_--;
    PlaceTreeViewChange();
}

uint32_t TProjectSetupForm::SelectedPlace() const
{
    const QTreeWidgetItem *item = ui_->PlaceTreeView->currentItem();
    // The root and an empty selection both give 0.
    return item ? item->data(0, kPlaceRole).toUInt() : 0;
}

void TProjectSetupForm::PlaceTreeViewChange()
{
    const TProjectSetupModel::TButtons b = TProjectSetupModel::ButtonsFor(SelectedPlace());
    ui_->AddSectionButton->setEnabled(b.Section);
    ui_->AddFloorButton->setEnabled(b.Floor);
    ui_->AddRoomButton->setEnabled(b.Room);
    ui_->AddCabinetButton->setEnabled(b.Cabinet);
    ui_->DeleteButton->setEnabled(b.Delete);
}

void TProjectSetupForm::AddButtonClick(int tag)
{
    // The wider signed result leaves room for both a 32-bit ID and the failure codes. The two
    // named failures show a message; any other result of zero or below ends silently.
    const int64_t id = model_.AddPlace(TPlaceKind(tag), SelectedPlace());
    if (id == PLACE_ADD_FULL) {
        Prompt().Ask(TPromptKind::Warning, windowTitle(), LngText(QStringLiteral("WindowTexts/NoFreeIndex")),
                     TPromptAnswer::Ok);
        return;
    }
    if (id == PLACE_ADD_FAILED) {
        Prompt().Ask(TPromptKind::Error, windowTitle(), LngText(QStringLiteral("WindowTexts/PlaceNotMade")),
                     TPromptAnswer::Ok);
        return;
    }
    if (id <= 0)
        return;
    PlaceTreeBuild(uint32_t(id));
    // The rebuild destroyed the old nodes, so the new one is fetched as the current item. Its name
    // is opened for editing only in a visible window, and the typed text reaches the model through
    // the itemChanged handler.
    if (QTreeWidgetItem *item = ui_->PlaceTreeView->currentItem(); item && isVisible())
        ui_->PlaceTreeView->editItem(item, 0);
}

void TProjectSetupForm::OKButtonClick()
{
    // A control left as it was shown keeps the project's own value: the spin box's range or the
    // memo's lines must not change a project that was only looked at.
    if (ui_->ProjNameEdit->text() != shown_.name)
        model_.ProjName = ui_->ProjNameEdit->text();
    if (ui_->ProjOwnerEdit->text() != shown_.owner)
        model_.Owner = ui_->ProjOwnerEdit->text();
    if (ui_->ProjVersionEdit->value() != shown_.version)
        model_.Version = ui_->ProjVersionEdit->value();
    if (const QString desc = ui_->ProjDescMemo->toPlainText(); desc != shown_.desc) {
        model_.Desc = desc.split('\n');
        // Splitting an empty text yields a list with one empty string, so a description the user
        // has emptied is stored as an empty list.
        if (model_.Desc == QStringList{QString()})
            model_.Desc.clear();
    }
    accept();
}
