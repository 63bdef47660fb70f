/*
 * Lets the user edit the place, label and groups held by a TPlaceSetupModel, which keeps the
 * working values while the widgets only show them. A user's edit calls one setter of the model,
 * and PlaceFormRefresh() then redraws the controls from the model, so dependent lists and enabled
 * states follow at once. The counter init_ separates the two directions: while it is above zero,
 * the guarded handlers ignore the signals that filling the controls causes. Apply() is called only
 * by the OK button; Cancel closes the dialog without it.
 */
#include "app/ui/PlaceSetupForm.h"
#include "ui_PlaceSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Element.h"
#include "project/ProjectFile.h"

#include <QEvent>
#include <QInputDialog>
#include <QMenu>

#include <functional>

namespace {

// The path is read as Latin-1, so keys passed here must be plain literals without other
// characters.
QString Text(const char *path) { return LngText(QLatin1String(path)); }

} // namespace

// Holds init_ at 1 while the widgets are made, filled and connected, so no handler writes
// half-built control states into the model. It must be back at 0 before PlaceFormRefresh(), which
// returns at once otherwise and would leave the dialog without the model's values. The model is
// kept by reference and has to outlive the form.
TPlaceSetupForm::TPlaceSetupForm(TPlaceSetupModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPlaceSetupForm>()), model_(model)
{
    init_ = 1;
    ui_->setupUi(this);
    SetTexts();
    FillLists();
    BuildGeneratorMenu();
    ConnectEdits();
    ui_->StredniPanel->installEventFilter(this);

    init_ = 0;
    PlaceFormRefresh();
    ui_->LabelEdit->setFocus();
}

// Defined here, where ui_PlaceSetupForm.h is included, because unique_ptr needs the complete Ui
// type to delete it.
TPlaceSetupForm::~TPlaceSetupForm() = default;

// Sets the captions that stay the same for the dialog's life. Those that differ between a device
// and a channel, such as the title and the NoneButton text, are set by PlaceFormRefresh().
void TPlaceSetupForm::SetTexts()
{
    ui_->GenLabelBtn->setText(Text("PlaceSetup/GenLabel"));
    ui_->DeviceGroupLabel->setText(Text("PlaceSetup/DeviceGroup"));
    ui_->SectionLabel->setText(Text("PlaceSetup/Section"));
    ui_->FloorLabel->setText(Text("PlaceSetup/Floor"));
    ui_->RoomRadio->setText(Text("PlaceSetup/Room"));
    ui_->CabinetRadio->setText(Text("PlaceSetup/Cabinet"));
    ui_->RowLabel->setText(Text("PlaceSetup/CabinetRow"));
    ui_->ColLabel->setText(Text("PlaceSetup/CabinetCol"));
    ui_->DefaultGroupLabel->setText(Text("PlaceSetup/DefGroup"));
    ui_->UserGroupLabel->setText(Text("PlaceSetup/UserGroup"));
    ui_->OKButton->setText(Text("Buttons/OK"));
    ui_->CancelButton->setText(Text("Buttons/Cancel"));
    ui_->CopyBtn->setText(LngTextDef(QStringLiteral("Buttons/Copy"), QStringLiteral("Copy")));
    ui_->CopyBtn->setToolTip(Text("PlaceSetup/CopyHint"));
    ui_->PasteBtn->setText(LngTextDef(QStringLiteral("Buttons/Paste"), QStringLiteral("Paste")));
}

// Fills the lists whose rows don't change with the place. Section, floor, room and cabinet depend
// on each other and are refilled on each refresh instead.
void TPlaceSetupForm::FillLists()
{
    ui_->DeviceGroupCombo->addItems(model_.DeviceGroupItems());
    // The dash takes index 0, so an item's index equals its number (index 7 is "7"). SetRow(),
    // SetCol() and the refresh rely on this and pass the index without conversion.
    for (QComboBox *c : {ui_->RowCombo, ui_->ColCombo}) {
        c->addItem(QStringLiteral("-"));
        for (int i = 1; i <= 15; ++i)
            c->addItem(QString::number(i));
    }
    for (int i = 0; i < 8; ++i) {
        auto *item = new QListWidgetItem(Text("PlaceSetup/GroupDef") + QString::number(i), ui_->DefaultGroupList);
        item->setText(LngText(QStringLiteral("PlaceSetup/GroupDef") + QString::number(i)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The row number is the bit number in the user group mask. The loops over this list read rows
    // 0 to 15 without a check, so the model has to supply at least 16 names.
    for (const QString &name : model_.UserGroupItems()) {
        auto *item = new QListWidgetItem(name, ui_->UserGroupList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TPlaceSetupForm::BuildGeneratorMenu()
{
    // The generator's menu: the presets and the user's macro.
    genMenu_ = new QMenu(this);
    genMenu_->setObjectName(QStringLiteral("GenLabPopupMenu"));
    const char *names[] = {"GenLabMenuDefault", "GenLabMenuTypeID", "Place1", "GenLabMenuUser"};
    const char *captions[] = {"Default", "ID and Device type", "Place", "Users makro"};
    for (int i = 0; i < 4; ++i) {
        menuItems_[i] = genMenu_->addAction(QLatin1String(captions[i]));
        menuItems_[i]->setObjectName(QLatin1String(names[i]));
        menuItems_[i]->setCheckable(true);
        // The preset's number is captured by value, since the loop variable is gone when the item
        // is clicked. The fourth item opens the macro prompt instead and is connected separately
        // below.
        if (i < TPlaceSetupModel::PresetCount)
            connect(menuItems_[i], &QAction::triggered, this, [this, i] { model_.ChoosePreset(i); });
    }
    connect(menuItems_[3], &QAction::triggered, this, &TPlaceSetupForm::GenLabMenuUserClick);
    connect(genMenu_, &QMenu::aboutToShow, this, &TPlaceSetupForm::GenLabPopupMenuPopup);
    // Qt sends this signal only while the button's context menu policy is CustomContextMenu. The
    // position is relative to the button and must be mapped to the screen for popup().
    connect(ui_->GenLabelBtn, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { genMenu_->popup(ui_->GenLabelBtn->mapToGlobal(at)); });
    // Kept as a replaceable function, which GenLabMenuUserClick() tests before calling. The
    // argument carries the starting text in and the answer out; on cancel it stays untouched and
    // false is returned.
    AskUserMacro = [this](QString &macro) {
        QString prompt = QStringLiteral(" Input makro string");
        const std::pair<const char *, const char *> lines[] = {
            {"%i = ", "InfoTab/ColID"},  {"%t, %T = ", "InfoTab/ColType"}, {"%d = ", "InfoTab/ColDG"},
            {"%s = ", "InfoTab/ColSec"}, {"%f = ", "InfoTab/ColFloor"},    {"%r = ", "InfoTab/ColRoom"}};
        for (const auto &l : lines)
            prompt += QStringLiteral("\n") + QLatin1String(l.first) + LngText(QLatin1String(l.second));
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, QStringLiteral(" Name wizard"), prompt, QLineEdit::Normal, macro, &ok);
        if (ok)
            macro = text;
        return ok;
    };
}

void TPlaceSetupForm::ConnectEdits()
{
    connect(ui_->LabelEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (init_ > 0)
            return;
        model_.SetLabel(text);
        PlaceFormRefresh();
    });
    connect(ui_->GenLabelBtn, &QPushButton::clicked, this, [this] {
        model_.GenerateLabel();
        PlaceFormRefresh();
    });
    // Each edit does nothing while the controls are being filled, and refreshes them after.
    auto edit = [this](std::function<void()> apply) {
        // The action is captured by copy because the handler outlives ConnectEdits() and its
        // locals.
        return [this, apply] {
            if (init_ > 0)
                return;
            apply();
            PlaceFormRefresh();
        };
    };
    // The same guard for combo boxes, passing on the chosen index. Section, floor, room and
    // cabinet ignore that index and read the item's data, because their rows are place numbers in
    // list order, possibly with an unnamed one added at the end.
    auto editIndex = [this](std::function<void(int)> apply) {
        return [this, apply](int index) {
            if (init_ > 0)
                return;
            apply(index);
            PlaceFormRefresh();
        };
    };
    connect(ui_->NoneButton, &QRadioButton::clicked, this, edit([this] { model_.SetOwnPlace(false); }));
    connect(ui_->SetButton, &QRadioButton::clicked, this, edit([this] { model_.SetOwnPlace(true); }));
    connect(ui_->DeviceGroupCombo, &QComboBox::activated, this, editIndex([this](int i) { model_.SetDeviceGroup(i); }));
    connect(ui_->SectionCombo, &QComboBox::activated, this,
            editIndex([this](int) { model_.SetSection(ui_->SectionCombo->currentData().toInt()); }));
    connect(ui_->FloorCombo, &QComboBox::activated, this,
            editIndex([this](int) { model_.SetFloor(ui_->FloorCombo->currentData().toInt()); }));
    connect(ui_->RoomRadio, &QRadioButton::clicked, this, edit([this] { model_.SetCabinet(false); }));
    connect(ui_->CabinetRadio, &QRadioButton::clicked, this, edit([this] { model_.SetCabinet(true); }));
    connect(ui_->RoomCombo, &QComboBox::activated, this,
            editIndex([this](int) { model_.SetRoom(ui_->RoomCombo->currentData().toInt()); }));
    connect(ui_->CabinetCombo, &QComboBox::activated, this,
            editIndex([this](int) { model_.SetRoom(ui_->CabinetCombo->currentData().toInt()); }));
    connect(ui_->RowCombo, &QComboBox::activated, this, editIndex([this](int i) { model_.SetRow(i); }));
    connect(ui_->ColCombo, &QComboBox::activated, this, editIndex([this](int i) { model_.SetCol(i); }));
    // Rebuilds both masks from all the ticks, whichever list changed: rows 0 and 3 ticked give 1 |
    // 8 = 9. Unlike clicked or activated, itemChanged is also sent when the code sets a tick, so
    // without the init_ guard a refresh would write partly updated masks back to the model.
    auto groups = edit([this] {
        uint8_t def = 0;
        uint16_t user = 0;
        for (int i = 0; i < 8; ++i)
            if (ui_->DefaultGroupList->item(i)->checkState() == Qt::Checked)
                def = uint8_t(def | (1u << i));
        for (int i = 0; i < 16; ++i)
            if (ui_->UserGroupList->item(i)->checkState() == Qt::Checked)
                user = uint16_t(user | (1u << i));
        model_.SetGroups(def, user);
    });
    connect(ui_->DefaultGroupList, &QListWidget::itemChanged, this, groups);
    connect(ui_->UserGroupList, &QListWidget::itemChanged, this, groups);
    connect(ui_->CopyBtn, &QPushButton::clicked, this, [this] {
        model_.Copy();
        PlaceFormRefresh();
    });
    connect(ui_->PasteBtn, &QPushButton::clicked, this, edit([this] { model_.Paste(); }));
    // The model is applied before accept(), so whoever waits for the dialog's result finds the
    // changes made.
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] {
        model_.Apply();
        accept();
    });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// A double click on the middle panel switches the model's all-places setting and refills the
// lists. Returning true ends the event here; everything else goes on to QDialog.
bool TPlaceSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->StredniPanel && event->type() == QEvent::MouseButtonDblClick) {
        model_.ToggleAllPlaces();
        PlaceFormRefresh();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Refills a list and selects the item whose data equals value. Clearing first also drops an
// unnamed item added by an earlier refresh. With items 0, 1 and 2 and the value 5, findData()
// gives -1, an item for 5 is appended and index 3 is selected.
void TPlaceSetupForm::FillCombo(QComboBox *combo, const TPlaceSetupModel::TItems &items, int32_t value,
                                const char *kindText)
{
    combo->clear();
    for (const auto &i : items)
        combo->addItem(i.first, i.second);
    int at = combo->findData(value);
    if (at < 0) {
        // A number without a named place stays selectable.
        combo->addItem(TPlaceSetupModel::UnnamedPlaceText(kindText, value), value);
        at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
}

// Redraws every control that depends on the model. It returns at once if called while the form is
// being built or another refresh is running, and holds init_ at 10 until the end so that its own
// changes aren't taken for the user's.
void TPlaceSetupForm::PlaceFormRefresh()
{
    if (init_ >= 1)
        return;
    init_ = 10;
    const TZRF8Element *e = model_.AElement;
    const TZRF8Place &p = model_.EditPlace;
    const bool own = p.Enabled;

    // Header.
    ui_->HorniPanel->setVisible(e != nullptr);
    ui_->DeviceGroupLabel->setVisible(e != nullptr);
    ui_->DeviceGroupCombo->setVisible(e != nullptr);
    // A channel can take its place from its device, so the "none" choice reads that way, and its
    // device group is shown but can't be changed. With no element the header is hidden and these
    // texts stay as they were.
    if (e && model_.IsChannel()) {
        ui_->LabelEditLabel->setText(Text("PlaceSetup/ChannelLabel"));
        setWindowTitle(Text("PlaceSetup/Title") + " - " + model_.AElement->Nazev(-1, true));
        ui_->NoneButton->setText(Text("PlaceSetup/FromDevice"));
        ui_->NoneButton->setToolTip(Text("PlaceSetup/FromDeviceHint"));
        ui_->DeviceGroupCombo->setEnabled(false);
    } else if (e) {
        ui_->LabelEditLabel->setText(Text("PlaceSetup/DeviceLabel"));
        setWindowTitle(Text("PlaceSetup/Title") + " - " + model_.AElement->Nazev(63, false));
        ui_->NoneButton->setText(Text("PlaceSetup/NotSet"));
        ui_->NoneButton->setToolTip(Text("PlaceSetup/NotSetHint"));
        ui_->DeviceGroupCombo->setEnabled(true);
    }
    ui_->SetButton->setText(Text("PlaceSetup/Set"));
    ui_->SetButton->setToolTip(Text("PlaceSetup/SetHint"));
    ui_->DeviceGroupCombo->setCurrentIndex(model_.DeviceGroup);

    (own ? ui_->SetButton : ui_->NoneButton)->setChecked(true);
    ui_->LabelEdit->setMaxLength(model_.LabelMaxLength());
    // Written only when different, because setText() moves the cursor to the end, which would
    // disturb typing in the middle of the label: each keystroke comes through here.
    if (ui_->LabelEdit->text() != model_.Label)
        ui_->LabelEdit->setText(model_.Label);

    for (int i = 0; i < 8; ++i)
        ui_->DefaultGroupList->item(i)->setCheckState((p.DefGroup >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < 16; ++i)
        ui_->UserGroupList->item(i)->setCheckState((p.UserGroup >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    for (QWidget *w : {static_cast<QWidget *>(ui_->DefaultGroupList), static_cast<QWidget *>(ui_->UserGroupList),
                       static_cast<QWidget *>(ui_->DefaultGroupLabel), static_cast<QWidget *>(ui_->UserGroupLabel),
                       static_cast<QWidget *>(ui_->RowCombo), static_cast<QWidget *>(ui_->ColCombo),
                       static_cast<QWidget *>(ui_->SectionCombo)})
        w->setEnabled(own);
    ui_->RowCombo->setCurrentIndex(p.Row);
    ui_->ColCombo->setCurrentIndex(p.Col);

    FillCombo(ui_->SectionCombo, model_.SectionItems(), p.Section, "PlaceSetup/Section");
    FillCombo(ui_->FloorCombo, model_.FloorItems(), p.Floor, "PlaceSetup/Floor");
    // The levels open from the top down: a floor needs an own place and a section other than 0, a
    // room or cabinet needs a floor other than 0.
    ui_->FloorCombo->setEnabled(own && p.Section != 0);
    // Room and cabinet share the number p.Room, and p.Cabinet tells which is meant. For cabinet 12
    // the room list gets 0 and the cabinet list 12; only the matching list is shown.
    FillCombo(ui_->RoomCombo, model_.RoomItems(false), p.Cabinet ? 0 : p.Room, "PlaceSetup/Room");
    FillCombo(ui_->CabinetCombo, model_.RoomItems(true), p.Cabinet ? p.Room : 0, "PlaceSetup/Cabinet");
    const bool rooms = own && p.Floor != 0;
    for (QWidget *w : {static_cast<QWidget *>(ui_->RoomRadio), static_cast<QWidget *>(ui_->CabinetRadio),
                       static_cast<QWidget *>(ui_->RoomCombo), static_cast<QWidget *>(ui_->CabinetCombo)})
        w->setEnabled(rooms);
    (p.Cabinet ? ui_->CabinetRadio : ui_->RoomRadio)->setChecked(true);
    ui_->RoomCombo->setVisible(!p.Cabinet);
    ui_->CabinetCombo->setVisible(p.Cabinet);

    // Uses the NoneButton text, so it must come after the header part has set it for a device or a
    // channel.
    ui_->PasteBtn->setToolTip(model_.PasteHint(ui_->NoneButton->text()));
    init_ = 0;
}

// Runs each time the menu is about to show, so ticks follow the model's current choice. A negative
// preset number means that no preset matches and ticks the user's macro; 1 ticks the second item.
void TPlaceSetupForm::GenLabPopupMenuPopup()
{
    const int checked = model_.CheckedPreset();
    for (int i = 0; i < 4; ++i) {
        menuItems_[i]->setChecked(i == 3 ? checked < 0 : i == checked);
        menuItems_[i]->setVisible(model_.GeneratorMacros);
    }
}

// Offers the project's stored macro for editing, or an empty text without a project. Cancelling
// changes nothing; when the model refuses the macro, a warning is shown and the prompt isn't
// reopened.
void TPlaceSetupForm::GenLabMenuUserClick()
{
    const TZRF8ProjectFile *p = model_.AProject;
    QString macro = p ? p->Config.DevNameGenerator : QString();
    if (!AskUserMacro || !AskUserMacro(macro))
        return;
    if (!model_.SetUserMacro(macro))
        Prompt().Ask(TPromptKind::Warning, QStringLiteral(" Name wizard"), Text("PlaceSetup/MacroRefused"),
                     TPromptAnswer::Ok);
}
