#include "virtualdev/ui/DevicePresetForm.h"

#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/ui/SetupWidgets.h"
#include "model/Element.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TZrf8DevicePresetForm::TZrf8DevicePresetForm(TDevicePresetModel &model, QWidget *parent) : QDialog(parent), m_(model)
{
    setObjectName(QStringLiteral("Zrf8DevicePresetForm"));
    auto *main = new QVBoxLayout(this);
    CfgTxGroup = new QGroupBox(this);
    CfgTxGroup->setObjectName(QStringLiteral("CfgTxGroup"));
    auto *tx = new QVBoxLayout(CfgTxGroup);
    PresetList = new QListWidget(CfgTxGroup);
    PresetList->setObjectName(QStringLiteral("PresetList"));
    tx->addWidget(PresetList);
    auto *txButtons = new QHBoxLayout;
    // The two kinds of sending offered by the template window; they do nothing yet.
    CfgTxVarBtn = new QPushButton(QStringLiteral("Vysilani hodnoty proměnné"), CfgTxGroup);
    CfgTxVarBtn->setObjectName(QStringLiteral("CfgTxVarBtn"));
    CfgTxMsgBtn = new QPushButton(QStringLiteral("Vysilani dat podle šablony"), CfgTxGroup);
    CfgTxMsgBtn->setObjectName(QStringLiteral("CfgTxMsgBtn"));
    txButtons->addWidget(CfgTxVarBtn);
    txButtons->addWidget(CfgTxMsgBtn);
    txButtons->addStretch(1);
    tx->addLayout(txButtons);
    main->addWidget(CfgTxGroup, 1);

    DebugOnlyFactoryBox = new QCheckBox(QStringLiteral("Show only factory templates"), this);
    DebugOnlyFactoryBox->setObjectName(QStringLiteral("DebugOnlyFactoryBox"));
    DebugOnlyFactoryBox->setChecked(m_.onlyFactory);
    DebugOnlyFactoryBox->hide();
    main->addWidget(DebugOnlyFactoryBox);
    DebugInfoGroup = new QGroupBox(this);
    DebugInfoGroup->setObjectName(QStringLiteral("DebugInfoGroup"));
    auto *info = new QVBoxLayout(DebugInfoGroup);
    DeviceInfoMemo = new QPlainTextEdit(DebugInfoGroup);
    DeviceInfoMemo->setObjectName(QStringLiteral("DeviceInfoMemo"));
    DeviceInfoMemo->setReadOnly(true);
    DeviceInfoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    info->addWidget(DeviceInfoMemo);
    main->addWidget(DebugInfoGroup);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKAllButton = new QPushButton(this);
    OKAllButton->setObjectName(QStringLiteral("OKAllButton"));
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton *b : {OKAllButton, OKButton, CancelButton})
        buttons->addWidget(b);
    main->addLayout(buttons);
    // Applying a template is not offered: both apply buttons stay hidden.
    OKAllButton->hide();
    OKButton->hide();
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(OKAllButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PresetList, &QListWidget::currentRowChanged, this, [this](int row) { SelectRow(row); });
    connect(PresetList, &QListWidget::itemClicked, this, [this] { SelectRow(PresetList->currentRow()); });
    connect(DebugOnlyFactoryBox, &QCheckBox::toggled, this, [this](bool on) {
        m_.onlyFactory = on;
        FillList();
    });

    // Showing the window: no entry, the shared captions of the edit windows' buttons, the list.
    m_.selInit = nullptr;
    GrEditFormBtn(nullptr, CancelButton, nullptr, OKButton, OKAllButton);
    CfgTxGroup->setTitle(LngText(QStringLiteral("ObjData/Config/TxSetup")));
    setWindowTitle(LngText(QStringLiteral("DevicePreset/Title")) +
                   (m_.Prvek ? QStringLiteral(" - ") + m_.Prvek->Nazev(-1, true) : QString()));
    FillList();
    resize(620, 520);
}

void TZrf8DevicePresetForm::FillList()
{
    const QSignalBlocker block(PresetList);
    PresetList->clear();
    m_.Fill();
    for (TZRF8InitElement *e : m_.entries) {
        auto *item = new QListWidgetItem(VirtualEntryLine(e, false), PresetList);
        item->setData(Qt::UserRole, QVariant::fromValue<void *>(e));
    }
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
    if (row < 0 || row >= PresetList->count())
        return;
    auto *entry = static_cast<TZRF8InitElement *>(PresetList->item(row)->data(Qt::UserRole).value<void *>());
    if (!m_.Select(entry))
        return; // the selected line again: the description stays
    DebugInfoGroup->setTitle(VirtualEntryInfoCaption(entry));
    DeviceInfoMemo->setPlainText(VirtualEntryInfo(entry).join(QLatin1Char('\n')));
}
