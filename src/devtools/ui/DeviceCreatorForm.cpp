/*
 * Edits one device template entry and generates code text from it. The entry in model_ is the
 * single source: each action first stores the text being typed, then changes the entry, and
 * finally TemplRefresh writes the entry back to the widgets. Skipping the first step would lose
 * the typed text, because the refresh overwrites it. activeEdit_ names the line edit that holds
 * text not yet stored, and filling_ marks a refresh in progress.
 */
#include "devtools/ui/DeviceCreatorForm.h"

#include "base/LanguageTexts.h"
#include "devtools/ui/ModalRunner.h"
#include "model/Element.h"
#include "ui_DeviceCreatorForm.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QRadioButton>

namespace {

// Creates one radio button per item, with the item's index as its group id; the refresh and
// GroupClicked rely on that. In a grid layout the items run row by row: item 5 of a two-column
// group lands in row 2, column 1. The box owns both the group and the buttons.
QButtonGroup *fillGroup(QGroupBox *box, const QStringList &items, int columns)
{
    auto *group = new QButtonGroup(box);
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        if (grid)
            grid->addWidget(b, i / columns, i % columns);
        else
            box->layout()->addWidget(b);
    }
    return group;
}

// An exclusive group does not let its checked button be cleared, so exclusivity is lifted for the
// loop. An item that matches no id, such as -1, then leaves the whole group unchecked.
void checkItem(QButtonGroup *group, int item)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(group->id(b) == item);
    group->setExclusive(true);
}

} // namespace

TDeviceCreaterForm::TDeviceCreaterForm(TZRF8Element *element, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TDeviceCreaterForm>()), prvek_(element)
{
    ui_->setupUi(this);
    setWindowTitle(LngText(QStringLiteral("DevTools/CreatorTitle")));
    ui_->CancelButton->setText(LngText(QStringLiteral("Buttons/Cancel")));
    ui_->TemplRefreshBtn->setText(LngText(QStringLiteral("DevTools/Refresh")));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    ui_->ElementMemo->setFont(fixed);
    ui_->ResultMemo->setFont(fixed);
    mode_ = fillGroup(ui_->TemplCMDIModeGroup, TDeviceCreatorModel::ModeItems(), 1);
    idNum_ = fillGroup(ui_->TemplIDNumGroup, TDeviceCreatorModel::CountItems(), 2);
    objNum_ = fillGroup(ui_->TemplObjNumGroup, TDeviceCreatorModel::CountItems(), 2);
    idStep_ = fillGroup(ui_->TemplIDStepGroup, TDeviceCreatorModel::IDStepItems(), 2);
    ui_->TemplECTCombo->addItems(TDeviceCreatorModel::ClassItems());
    ui_->TemplTemplateCombo->addItems(TDeviceCreatorModel::TemplateItems());
    ui_->TemplIDMaskCombo->addItems(TDeviceCreatorModel::MaskItems());

    for (QLineEdit *e : {ui_->TemplIDMaskEdit, ui_->TemplIDBitsEdit, ui_->TemplTypeNameEdit, ui_->TemplDescriptionEdit,
                         ui_->TemplImageEdit, ui_->TemplVarVerBuildEdit, ui_->TemplMinVVBEdit, ui_->TemplMaxVVBEdit,
                         ui_->TemplInitDataEdit}) {
        // textEdited is emitted for user input only, so setText during a refresh does not make a
        // field active.
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (!filling_)
                activeEdit_ = e;
        });
        e->installEventFilter(this);
    }
    // idClicked comes from user clicks and not from setChecked, so checkItem does not lead back
    // into GroupClicked.
    for (QButtonGroup *g : {mode_, idNum_, objNum_, idStep_})
        connect(g, &QButtonGroup::idClicked, this, [this] { GroupClicked(); });
    connect(ui_->TemplECTCombo, &QComboBox::activated, this, [this](int i) {
        TakeActiveEdit();
        model_.Entry().ElementClassType = TElementClassType(i);
        TemplRefresh();
    });
    connect(ui_->TemplTemplateCombo, &QComboBox::activated, this, [this](int i) {
        TakeActiveEdit();
        model_.Entry().Template = uint8_t(i);
        TemplRefresh();
    });
    connect(ui_->TemplIDMaskCombo, &QComboBox::activated, this, [this](int i) {
        TakeActiveEdit();
        // The chosen mask takes the same path as typed text, so it is interpreted by TakeText like
        // an entry in the mask field.
        model_.TakeText(TDeviceCreatorModel::IDMask, TDeviceCreatorModel::MaskItems().value(i));
        TemplRefresh();
    });
    connect(ui_->TemplTypeNameBtn1, &QPushButton::clicked, this, [this] {
        TakeActiveEdit();
        model_.SetTypeNameStar();
        TemplRefresh();
    });
    connect(ui_->TemplTypeNameBtn2, &QPushButton::clicked, this, [this] {
        TakeActiveEdit();
        model_.SetTypeNameFC();
        TemplRefresh();
    });
    connect(ui_->TemplFromElementBtn, &QPushButton::clicked, this, [this] {
        TakeActiveEdit();
        model_.FromElement(prvek_);
        TemplRefresh();
    });
    // The entry is brought up to date before the code is generated from it. Selecting the result
    // and giving it focus makes it ready for copying.
    connect(ui_->TemplGenerateBtn, &QPushButton::clicked, this, [this] {
        TakeActiveEdit();
        TemplRefresh();
        ui_->ResultMemo->clear();
        ui_->ResultMemo->setPlainText(model_.GenerateCode());
        ui_->ResultMemo->selectAll();
        ui_->ResultMemo->setFocus();
    });
    connect(ui_->TemplRefreshBtn, &QPushButton::clicked, this, [this] {
        TakeActiveEdit();
        TemplRefresh();
    });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Without an element the button is disabled, so FromElement is not reached with a null pointer
    // from here.
    ui_->TemplFromElementBtn->setEnabled(prvek_ != nullptr);

    ui_->DevInitsList->addItems(TDeviceCreatorModel::DevInitsLines());
    // Carriage returns are dropped, which leaves plain line feeds for the memo.
    if (prvek_)
        ui_->ElementMemo->setPlainText(prvek_->GetDebugStatusString(256, 64, 16).replace('\r', QString()));
    TemplRefresh();
}

TDeviceCreaterForm::~TDeviceCreaterForm() = default;

// Copies the entry to the widgets and never the other way. Text in a field that has not been taken
// yet is replaced, so callers run TakeActiveEdit first. filling_ also stops a nested call.
void TDeviceCreaterForm::TemplRefresh()
{
    if (filling_)
        return;
    filling_ = true;
    const TZRF8InitElement &e = model_.Entry();
    checkItem(mode_, e.CMDIMode);
    checkItem(idNum_, TDeviceCreatorModel::CountItem(e.IDNum));
    checkItem(objNum_, TDeviceCreatorModel::CountItem(e.ObjNum));
    checkItem(idStep_, TDeviceCreatorModel::IDStepItem(e.IDStep));
    ui_->TemplECTCombo->setCurrentIndex(int(e.ElementClassType));
    ui_->TemplTemplateCombo->setCurrentIndex(e.Template);
    const std::pair<QLineEdit *, TDeviceCreatorModel::TField> fields[] = {
        {ui_->TemplIDMaskEdit, TDeviceCreatorModel::IDMask},
        {ui_->TemplIDBitsEdit, TDeviceCreatorModel::IDBits},
        {ui_->TemplTypeNameEdit, TDeviceCreatorModel::TypeName},
        {ui_->TemplDescriptionEdit, TDeviceCreatorModel::Description},
        {ui_->TemplImageEdit, TDeviceCreatorModel::Image},
        {ui_->TemplVarVerBuildEdit, TDeviceCreatorModel::VarVerBuild},
        {ui_->TemplMinVVBEdit, TDeviceCreatorModel::MinVarVerBuild},
        {ui_->TemplMaxVVBEdit, TDeviceCreatorModel::MaxVarVerBuild},
        {ui_->TemplInitDataEdit, TDeviceCreatorModel::InitData},
    };
    for (const auto &[edit, field] : fields) {
        const QString text = model_.FieldText(field);
        // setText clears the selection and moves the cursor to the end, so fields that already
        // show the right text are left alone.
        if (edit->text() != text)
            edit->setText(text);
    }
    if (ui_->TemplAncestorEdit->text() != model_.AncestorText())
        ui_->TemplAncestorEdit->setText(model_.AncestorText());
    ui_->TemplTypeNameLebel->setText(e.GetTypeNameStr());
    filling_ = false;
}

// Stores only the field the user typed in; the others keep the entry's values without a round trip
// through their text. Clearing activeEdit_ makes a second call do nothing until the next
// keystroke.
void TDeviceCreaterForm::TakeActiveEdit()
{
    if (!activeEdit_)
        return;
    const std::pair<QLineEdit *, TDeviceCreatorModel::TField> fields[] = {
        {ui_->TemplIDMaskEdit, TDeviceCreatorModel::IDMask},
        {ui_->TemplIDBitsEdit, TDeviceCreatorModel::IDBits},
        {ui_->TemplTypeNameEdit, TDeviceCreatorModel::TypeName},
        {ui_->TemplDescriptionEdit, TDeviceCreatorModel::Description},
        {ui_->TemplImageEdit, TDeviceCreatorModel::Image},
        {ui_->TemplVarVerBuildEdit, TDeviceCreatorModel::VarVerBuild},
        {ui_->TemplMinVVBEdit, TDeviceCreatorModel::MinVarVerBuild},
        {ui_->TemplMaxVVBEdit, TDeviceCreatorModel::MaxVarVerBuild},
        {ui_->TemplInitDataEdit, TDeviceCreatorModel::InitData},
    };
    for (const auto &[edit, field] : fields)
        if (edit == activeEdit_)
            model_.TakeText(field, edit->text());
    activeEdit_ = nullptr;
}

// Reads all four groups, not just the clicked one. checkedId() is -1 for a group with nothing
// checked, which happens when the entry's value matches no item; that value is then kept as it is.
void TDeviceCreaterForm::GroupClicked()
{
    TakeActiveEdit();
    TZRF8InitElement &e = model_.Entry();
    if (mode_->checkedId() >= 0)
        e.CMDIMode = mode_->checkedId();
    if (idNum_->checkedId() >= 0)
        e.IDNum = uint8_t(TDeviceCreatorModel::CountFromItem(idNum_->checkedId()));
    if (objNum_->checkedId() >= 0)
        e.ObjNum = uint8_t(TDeviceCreatorModel::CountFromItem(objNum_->checkedId()));
    if (idStep_->checkedId() >= 0)
        e.IDStep = uint8_t(TDeviceCreatorModel::IDStepFromItem(idStep_->checkedId()));
    TemplRefresh();
}

// Leaving a field with typed text stores it and refreshes the form, so dependent texts follow.
// Fields that were only visited are ignored because they are not activeEdit_.
bool TDeviceCreaterForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == activeEdit_) {
        TakeActiveEdit();
        TemplRefresh();
    }
    return QDialog::eventFilter(watched, event);
}

// Returns nothing to the caller; element may be null, which leaves the element memo without a
// status text.
void ShowDeviceCreator(TZRF8Element *element, QWidget *parent)
{
    TDeviceCreaterForm form(element, parent);
    RunModal(form);
}
