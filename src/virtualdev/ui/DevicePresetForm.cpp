/*
 * Lists the model's entries in a dialog and shows the description of the chosen one. The model
 * holds the state (factory-only flag, entries, chosen entry), while a list row carries just the
 * address of its entry. The constructor connects the signals and then fills the list; toggling the
 * check box changes the flag and fills it again. Row changes and clicks both pass through
 * SelectRow, which rewrites the description when the model reports a new choice.
 */
#include "virtualdev/ui/DevicePresetForm.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/ui/SetupWidgets.h"
#include "model/Element.h"
#include "ui_DevicePresetForm.h"

TZrf8DevicePresetForm::TZrf8DevicePresetForm(TDevicePresetModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TZrf8DevicePresetForm>()), m_(model)
{
    ui_->setupUi(this);
    CfgTxGroup = ui_->CfgTxGroup;
    PresetList = ui_->PresetList;
    CfgTxVarBtn = ui_->CfgTxVarBtn;
    CfgTxMsgBtn = ui_->CfgTxMsgBtn;
    DebugOnlyFactoryBox = ui_->DebugOnlyFactoryBox;
    DebugInfoGroup = ui_->DebugInfoGroup;
    DeviceInfoMemo = ui_->DeviceInfoMemo;
    OKButton = ui_->OKButton;
    OKAllButton = ui_->OKAllButton;
    CancelButton = ui_->CancelButton;
    DebugOnlyFactoryBox->setText(QStringLiteral("Show only factory templates"));
    DebugOnlyFactoryBox->setChecked(m_.onlyFactory);
    // Applying a template is not offered: both apply buttons stay hidden (the form hides them).
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(OKAllButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PresetList, &QListWidget::currentRowChanged, this, [this](int row) { SelectRow(row); });
    // A click on the row that is already current emits no currentRowChanged, so clicks are heard
    // too; a click on another row brings both signals.
    connect(PresetList, &QListWidget::itemClicked, this, [this] { SelectRow(PresetList->currentRow()); });
    connect(DebugOnlyFactoryBox, &QCheckBox::toggled, this, [this](bool on) {
        m_.onlyFactory = on;
        FillList();
    });

    // Showing the window: no entry, the shared captions of the edit windows' buttons, the list.
    m_.selInit = nullptr;
    GrEditFormBtn(nullptr, CancelButton, nullptr, OKButton, OKAllButton);
    CfgTxGroup->setTitle(LngText(QStringLiteral("ObjData/Config/TxSetup")));
    // The two kinds of sending offered by the template window; they do nothing yet.
    CfgTxVarBtn->setText(LngText(QStringLiteral("DevicePreset/CfgTxVar")));
    CfgTxMsgBtn->setText(LngText(QStringLiteral("DevicePreset/CfgTxMsg")));
    setWindowTitle(LngText(QStringLiteral("DevicePreset/Title")) +
                   (m_.Prvek ? QStringLiteral(" - ") + m_.Prvek->Nazev(-1, true) : QString()));
    FillList();
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// forward-declares that type.
TZrf8DevicePresetForm::~TZrf8DevicePresetForm() = default;

void TZrf8DevicePresetForm::FillList()
{
    // Blocks until the function returns, so setCurrentRow below does not reach SelectRow by
    // signal; row 0 needs the direct call.
    const QSignalBlocker block(PresetList);
    PresetList->clear();
    m_.Fill();
    for (TZRF8InitElement *e : m_.entries) {
        auto *item = new QListWidgetItem(VirtualEntryLine(e, false), PresetList);
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(e));
    }
    // Emptying selInit makes row 0 count as a new choice, so the memo cleared here is filled
    // again.
    TZRF8InitElement *first = m_.selInit;
    m_.selInit = nullptr;
    DeviceInfoMemo->clear();
    DebugInfoGroup->setTitle(QString());
    if (first) {
        PresetList->setCurrentRow(0);
        SelectRow(0);
    }
}

void TZrf8DevicePresetForm::SelectRow(int row)
{
    // Qt reports row -1 when the list has no current item.
    if (row < 0 || row >= PresetList->count())
        return;
    auto *entry = static_cast<TZRF8InitElement *>(PresetList->item(row)->data(Qt::UserRole).value<void *>());
    if (!m_.Select(entry))
        return; // the selected line again: the description stays
    DebugInfoGroup->setTitle(VirtualEntryInfoCaption(entry));
    DeviceInfoMemo->setPlainText(VirtualEntryInfo(entry).join(QLatin1Char('\n')));
}
