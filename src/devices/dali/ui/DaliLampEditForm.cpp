/*
 * Edits one lamp's name, lock, groups and short address as a dialog over a model that holds the
 * working copies. The constructor fills the form and connects the controls so that an edit goes to
 * the model first and Refresh then writes the model's state back into the widgets. Only okClick
 * calls the model's Apply. The model is kept by reference, so it must outlive the dialog.
 */
#include "devices/dali/ui/DaliLampEditForm.h"

#include "ui_DaliLampEditForm.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliLampEdit.h"

#include <QEvent>
#include <QMouseEvent>
#include <QToolButton>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

// A double click on the address panel offers the address change.
class TDblClickFilter : public QObject {
public:
    TDblClickFilter(QObject *parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}

protected:
    // The event is passed on whether or not the callback ran, so the watched panel still gets its
    // double click.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick)
            f_();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> f_;
};

} // namespace

TDaliLampEditForm::TDaliLampEditForm(TDaliLampEditModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TDaliLampEditForm>()), model_(model)
{
    ui_->setupUi(this);
    setWindowTitle(model_.Caption());
    ui_->ActLampNameLabel->setText(T("DALILampEdit/Name"));
    ui_->ActLampLockBox->setText(T("DALILampEdit/UserFlag"));
    ui_->ActLampGroupLabel->setText(T("DALILampEdit/Groups"));
    ui_->ChangeSALabel1->setText(T("DALILampEdit/ChangeAddressTo"));
    ui_->ChangeSABtn->setText(T("DALILampEdit/Replace"));
    ui_->OKButton->setText(T("DALILampEdit/Set"));
    ui_->OkFlagButton->setText(T("DALILampEdit/SetWithFlag"));
    ui_->ActLampSAPanel->setToolTip(T("DALILampEdit/AddressHint"));

    // Object names count from 1, captions and tags from 0: group 0 is ToolButton1 with the text
    // G0.
    for (int32_t g = 0; g < 16; ++g) {
        auto *b = new QToolButton(ui_->GroupsToolBar);
        b->setObjectName(QStringLiteral("ToolButton%1").arg(g + 1));
        b->setText(QStringLiteral("G%1").arg(g));
        b->setProperty("tag", g);
        b->setCheckable(true);
        // A group some dimming channel drives stands out (bold); the others are plain.
        const bool driven = model_.GroupDriven(g);
        b->setProperty("driven", driven);
        QFont f = b->font();
        f.setBold(driven);
        b->setFont(f);
        ui_->GroupsToolLayout->addWidget(b);
        groups_[size_t(g)] = b;
        // Qt has already toggled the checkable button when this runs. Refresh sets all sixteen
        // from shadowGroup again, so they show what SetGroup decided and not the raw toggle.
        connect(b, &QToolButton::clicked, this, [this, g] {
            if (refreshing_)
                return;
            model_.SetGroup(g);
            Refresh();
        });
    }
    for (const auto &[a, text] : model_.Targets())
        ui_->ChangeSACombo->addItem(text, a);
    // The first item added to an empty combo box becomes current by itself; this clears it until
    // Refresh takes the choice from the model.
    ui_->ChangeSACombo->setCurrentIndex(-1);

    // textEdited comes from typing only, not from setText, so Refresh can fill the edit without
    // calling back here.
    connect(ui_->ActLampNameEdit, &QLineEdit::textEdited, this, [this](const QString &t) {
        model_.SetName(t);
        Refresh();
    });
    connect(ui_->ActLampLockBox, &QCheckBox::clicked, this, [this] {
        if (refreshing_)
            return;
        model_.ToggleLock();
        Refresh();
    });
    // activated is emitted for the user's choice only, so the setCurrentIndex in Refresh does not
    // choose a target.
    connect(ui_->ChangeSACombo, &QComboBox::activated, this, [this](int i) {
        model_.ChooseTarget(i >= 0 ? ui_->ChangeSACombo->itemData(i).toInt() : -1);
        Refresh();
    });
    connect(ui_->ChangeSABtn, &QPushButton::clicked, this, [this] {
        model_.Replace();
        Refresh();
    });
    // The dialog is the filter's parent and deletes it.
    ui_->ActLampSAPanel->installEventFilter(new TDblClickFilter(this, [this] {
        model_.OfferAddressChange();
        Refresh();
    }));
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] { okClick(false); });
    connect(ui_->OkFlagButton, &QPushButton::clicked, this, [this] { okClick(true); });

    Refresh();
    if (model_.focusAddress)
        ui_->ChangeSACombo->setFocus();
    else
        ui_->ActLampNameEdit->setFocus();
}

TDaliLampEditForm::~TDaliLampEditForm() = default;

void TDaliLampEditForm::Refresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    ui_->ActLampSAPanel->setText(model_.AddressText());
    // Setting the same text again would move the cursor to the end on each typed character.
    if (ui_->ActLampNameEdit->text() != model_.shadowName)
        ui_->ActLampNameEdit->setText(model_.shadowName);
    ui_->ActLampLockBox->setChecked(model_.shadowLock);
    // The shift binds tighter than the &, so bit g of the mask is tested: 0x0005 checks G0 and G2.
    for (int32_t g = 0; g < 16; ++g)
        groups_[size_t(g)]->setChecked(model_.shadowGroup >> g & 1);
    ui_->OkFlagButton->setVisible(model_.SetWithFlagVisible());
    ui_->ActLampGroupLabel->setVisible(model_.showGroups);
    ui_->GroupsToolBar->setVisible(model_.showGroups);
    ui_->ChangeSAPanel->setVisible(model_.ChangePanelVisible());
    ui_->ChangeSALabel1->setEnabled(model_.EditSAAble);
    ui_->ChangeSACombo->setEnabled(model_.EditSAAble);
    ui_->ChangeSABtn->setEnabled(model_.EditSAAble);
    // findData gives -1 for a value not in the list, which leaves the combo box without a
    // selection.
    ui_->ChangeSACombo->setCurrentIndex(ui_->ChangeSACombo->findData(model_.shadowNewSAIndex));
    ui_->ChangeSABtn->setVisible(model_.ReplaceVisible());
    ui_->ChangeSAWarningLabel->setText(model_.Warning());
    refreshing_ = false;
    // Panels may just have been shown or hidden, so the window is fitted to what is left.
    adjustSize();
}

void TDaliLampEditForm::okClick(bool withFlag)
{
    model_.Apply(withFlag);
    accept();
}
