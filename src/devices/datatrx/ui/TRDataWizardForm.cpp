/*
 * Shows the preset files and the parts of the chosen one, and passes each user action on to the
 * wizard model, which holds the entries, the parts and their check marks. Choosing a row makes the
 * model load that preset, then UpdateParts redraws the check list from it. A tick made by the user
 * goes straight into the model, so Apply needs nothing from the widgets. Saving a preset ends by
 * listing the folder again.
 */
#include "devices/datatrx/ui/TRDataWizardForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "ui_TRDataWizardForm.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

TTRDataWizardForm::TTRDataWizardForm(TTrDataWizardModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TTRDataWizardForm>()), model_(model)
{
    // Both questions go through public function members, so a caller can replace these dialogs.
    // Cancelling gives an empty string here and false from AskName.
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
    ui_->setupUi(this);
    SetTexts();
    Connect();
    // A group box has no double-click signal, so the form watches its events instead.
    ui_->WizardsGroup->installEventFilter(this);
    WizardsGroupDblClick();
}

TTRDataWizardForm::~TTRDataWizardForm() = default;

QString TTRDataWizardForm::Lng(const char *path) const { return LngText(model_.Lng(), QLatin1String(path)); }

void TTRDataWizardForm::SetTexts()
{
    ui_->WizardsGroup->setTitle(Lng("ObjData/Presets/List"));
    ui_->CreateNewButton->setText(Lng("ObjData/Presets/CreateNew"));
    ui_->PartsGroup->setTitle(Lng("ObjData/Presets/Parts"));
    ui_->SelectAllButton->setText(Lng("Buttons/SelectAll"));
    ui_->UnselectAllButton->setText(Lng("Buttons/UnselectAll"));
    ui_->ClearBox->setText(Lng("ObjData/Presets/ClearPrevios"));
    ui_->OKButton->setText(Lng("ObjData/Presets/ApplyParts"));
    ui_->CancelButton->setText(Lng("Buttons/Cancel"));
    setWindowTitle(Lng("ObjData/Presets/Title"));
}

void TTRDataWizardForm::Connect()
{
    connect(ui_->WizardsList, &QListWidget::currentRowChanged, this, [this] { WizardsListClick(); });
    // itemChanged also reports changes other than the tick, which just store the same state again.
    // The range check covers an item that is not in the list (row -1) and a Checked vector shorter
    // than the list.
    connect(ui_->PartsList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = ui_->PartsList->row(item);
        if (row >= 0 && row < int(model_.Checked.size()))
            model_.Checked[size_t(row)] = item->checkState() == Qt::Checked;
    });
    connect(ui_->SelectAllButton, &QPushButton::clicked, this, [this] {
        model_.CheckAll(true);
        UpdateParts();
    });
    connect(ui_->UnselectAllButton, &QPushButton::clicked, this, [this] {
        model_.CheckAll(false);
        UpdateParts();
    });
    connect(ui_->ClearBox, &QCheckBox::toggled, this, [this](bool on) { model_.Clear = on; });
    connect(ui_->CreateNewButton, &QPushButton::clicked, this, &TTRDataWizardForm::CreateNewWizardBtnClick);
    connect(ui_->OKButton, &QPushButton::clicked, this, &TTRDataWizardForm::OKButtonClick);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TTRDataWizardForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->WizardsGroup && event->type() == QEvent::MouseButtonDblClick) {
        WizardsGroupDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TTRDataWizardForm::WizardsGroupDblClick()
{
    const QStringList errors = model_.List();
    {
        // Clearing the list would emit currentRowChanged and run WizardsListClick in the middle of
        // the refill, when the model already holds the new entries.
        const QSignalBlocker block(ui_->WizardsList);
        ui_->WizardsList->clear();
        for (const TTrDataPresetEntry &e : model_.Entries())
            ui_->WizardsList->addItem(e.Text);
    }
    UpdateParts();
    // A file that is not a preset is reported once and the others stay listed.
    if (!errors.isEmpty())
        Prompt().Ask(TPromptKind::Error, windowTitle(), errors.join(QLatin1Char('\n')), TPromptAnswer::Ok);
}

void TTRDataWizardForm::WizardsListClick()
{
    QString error;
    // Without a current row the model gets -1. The parts are redrawn after a failure as well, so
    // the window shows what the model holds then.
    if (!model_.Select(ui_->WizardsList->currentRow(), &error))
        Prompt().Ask(TPromptKind::Error, windowTitle(), error, TPromptAnswer::Ok);
    UpdateParts();
}

void TTRDataWizardForm::UpdateParts()
{
    // Each item is in the list before its check state is set, so without the blocker itemChanged
    // would write to model_.Checked while this loop reads it.
    const QSignalBlocker block(ui_->PartsList);
    ui_->PartsList->clear();
    for (size_t i = 0; i < model_.Parts.size(); ++i) {
        auto *item = new QListWidgetItem(model_.Parts[i].Text, ui_->PartsList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // A part without an entry in Checked is shown unticked.
        item->setCheckState(i < model_.Checked.size() && model_.Checked[i] ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, model_.Parts[i].Value);
    }
    ui_->PartsGroup->setVisible(model_.Previewed());
    ui_->OKButton->setVisible(model_.Previewed());
    ui_->OKButton->setEnabled(model_.Previewed());
}

void TTRDataWizardForm::OKButtonClick()
{
    // When Apply fails the dialog stays open with the button disabled; the next UpdateParts
    // enables it again if a preset is previewed.
    if (!model_.Apply()) {
        ui_->OKButton->setEnabled(false);
        return;
    }
    ui_->OKButton->setEnabled(false);
    accept();
}

void TTRDataWizardForm::CreateNewWizardBtnClick()
{
    // The folder is created first so that the save dialog has an existing place to open in.
    QDir().mkpath(model_.Folder());
    QString file = AskFile ? AskFile(model_.Folder()) : QString();
    if (file.isEmpty())
        return;
    // A name without any suffix gets one: "hall" becomes "hall.xml", while "hall.v2" already has
    // the suffix "v2" and is kept.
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
    // The folder is listed again whether or not the save worked. Cancelling the name leaves
    // earlier and changes nothing.
    WizardsGroupDblClick();
    return -1;
}
