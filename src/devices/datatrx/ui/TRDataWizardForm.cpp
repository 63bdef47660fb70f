#include "devices/datatrx/ui/TRDataWizardForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TTRDataWizardForm::TTRDataWizardForm(TTrDataWizardModel &model, QWidget *parent) : QDialog(parent), model_(model)
{
    setObjectName(QStringLiteral("TTRDataWizardForm"));
    AskFile = [this](const QString &folder) {
        QFileDialog d(this, Lng("ObjData/Presets/CreateNew"), folder, QStringLiteral("*.xml"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QStringLiteral("xml"));
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
    };
    AskName = [this](QString &name) {
        bool ok = false;
        name = QInputDialog::getText(this, Lng("ObjData/Presets/NewTitle"), Lng("ObjData/Presets/NewQuery"),
                                     QLineEdit::Normal, name, &ok);
        return ok;
    };
    Build();
    setWindowTitle(Lng("ObjData/Presets/Title"));
    connect(wizardsList_, &QListWidget::currentRowChanged, this, [this] { WizardsListClick(); });
    connect(partsList_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = partsList_->row(item);
        if (row >= 0 && row < int(model_.Checked.size()))
            model_.Checked[size_t(row)] = item->checkState() == Qt::Checked;
    });
    connect(selectAllButton_, &QPushButton::clicked, this, [this] {
        model_.CheckAll(true);
        UpdateParts();
    });
    connect(unselectAllButton_, &QPushButton::clicked, this, [this] {
        model_.CheckAll(false);
        UpdateParts();
    });
    connect(clearBox_, &QCheckBox::toggled, this, [this](bool on) { model_.Clear = on; });
    connect(createButton_, &QPushButton::clicked, this, &TTRDataWizardForm::CreateNewWizardBtnClick);
    connect(okButton_, &QPushButton::clicked, this, &TTRDataWizardForm::OKButtonClick);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    listGroup_->installEventFilter(this);
    WizardsGroupDblClick();
}

QString TTRDataWizardForm::Lng(const char *path) const { return LngText(model_.Lng(), QLatin1String(path)); }

void TTRDataWizardForm::Build()
{
    auto *form = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    listGroup_ = new QGroupBox(Lng("ObjData/Presets/List"), this);
    listGroup_->setObjectName(QStringLiteral("WizardsGroup"));
    auto *listLayout = new QVBoxLayout(listGroup_);
    wizardsList_ = new QListWidget(listGroup_);
    wizardsList_->setObjectName(QStringLiteral("WizardsList"));
    wizardsList_->setMinimumSize(300, 320);
    listLayout->addWidget(wizardsList_);
    createButton_ = new QPushButton(Lng("ObjData/Presets/CreateNew"), listGroup_);
    createButton_->setObjectName(QStringLiteral("CreateNewButton"));
    createButton_->setAutoDefault(false);
    listLayout->addWidget(createButton_);
    columns->addWidget(listGroup_);

    partsGroup_ = new QGroupBox(Lng("ObjData/Presets/Parts"), this);
    partsGroup_->setObjectName(QStringLiteral("PartsGroup"));
    auto *partsLayout = new QVBoxLayout(partsGroup_);
    partsList_ = new QListWidget(partsGroup_);
    partsList_->setObjectName(QStringLiteral("PartsList"));
    partsList_->setMinimumSize(420, 320);
    partsLayout->addWidget(partsList_);
    auto *checks = new QHBoxLayout;
    selectAllButton_ = new QPushButton(Lng("Buttons/SelectAll"), partsGroup_);
    selectAllButton_->setObjectName(QStringLiteral("SelectAllButton"));
    unselectAllButton_ = new QPushButton(Lng("Buttons/UnselectAll"), partsGroup_);
    unselectAllButton_->setObjectName(QStringLiteral("UnselectAllButton"));
    for (QPushButton *b : {selectAllButton_, unselectAllButton_}) {
        b->setAutoDefault(false);
        checks->addWidget(b);
    }
    checks->addStretch(1);
    partsLayout->addLayout(checks);
    clearBox_ = new QCheckBox(Lng("ObjData/Presets/ClearPrevios"), partsGroup_);
    clearBox_->setObjectName(QStringLiteral("ClearBox"));
    partsLayout->addWidget(clearBox_);
    columns->addWidget(partsGroup_, 1);
    form->addLayout(columns);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    okButton_ = new QPushButton(Lng("ObjData/Presets/ApplyParts"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    cancelButton_ = new QPushButton(Lng("Buttons/Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setAutoDefault(false);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    form->addLayout(buttons);
}

bool TTRDataWizardForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == listGroup_ && event->type() == QEvent::MouseButtonDblClick) {
        WizardsGroupDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TTRDataWizardForm::WizardsGroupDblClick()
{
    const QStringList errors = model_.List();
    {
        const QSignalBlocker block(wizardsList_);
        wizardsList_->clear();
        for (const TTrDataPresetEntry &e : model_.Entries())
            wizardsList_->addItem(e.Text);
    }
    UpdateParts();
    // A file that is not a preset is reported once and the others stay listed.
    if (!errors.isEmpty())
        Prompt().Ask(TPromptKind::Error, windowTitle(), errors.join(QLatin1Char('\n')), TPromptAnswer::Ok);
}

void TTRDataWizardForm::WizardsListClick()
{
    QString error;
    if (!model_.Select(wizardsList_->currentRow(), &error))
        Prompt().Ask(TPromptKind::Error, windowTitle(), error, TPromptAnswer::Ok);
    UpdateParts();
}

void TTRDataWizardForm::UpdateParts()
{
    const QSignalBlocker block(partsList_);
    partsList_->clear();
    for (size_t i = 0; i < model_.Parts.size(); ++i) {
        auto *item = new QListWidgetItem(model_.Parts[i].Text, partsList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(i < model_.Checked.size() && model_.Checked[i] ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, model_.Parts[i].Value);
    }
    partsGroup_->setVisible(model_.Previewed());
    okButton_->setVisible(model_.Previewed());
    okButton_->setEnabled(model_.Previewed());
}

void TTRDataWizardForm::OKButtonClick()
{
    if (!model_.Apply()) {
        okButton_->setEnabled(false);
        return;
    }
    okButton_->setEnabled(false);
    accept();
}

void TTRDataWizardForm::CreateNewWizardBtnClick()
{
    QDir().mkpath(model_.Folder());
    QString file = AskFile ? AskFile(model_.Folder()) : QString();
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xml");
    SaveWizardFile(file);
}

int32_t TTRDataWizardForm::SaveWizardFile(const QString &file)
{
    QString name;
    if (!AskName || !AskName(name))
        return -1;
    if (!model_.Save(file, name))
        Prompt().Ask(TPromptKind::Error, windowTitle(),
                     QStringLiteral("Wizard file error! Please, check file \"") + file + QLatin1Char('"'),
                     TPromptAnswer::Ok);
    WizardsGroupDblClick();
    return -1;
}
