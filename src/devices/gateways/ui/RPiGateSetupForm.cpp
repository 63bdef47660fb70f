/*
 * Fills the gateway's setup window from a model built for it and writes the user's edits back into
 * that model. Selection drives the display: a channel row rebuilds the slot rows, a slot row
 * carries the pointer of its PID, and that PID fills the editor pages and the preview line. The
 * write buttons gather the fields into a settings object, hand it to the model and show the PID
 * again. Channel rows and the add combo are matched to the model by position, so they must be
 * refilled after the model's lists change.
 */
#include "devices/gateways/ui/RPiGateSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/RPIGateSetupModel.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "ui_RPiGateSetupForm.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputDialog>
#include <QSignalBlocker>

namespace {

// The developer detail flag that offers the advanced view.
bool DeveloperDetails() { return (AppSetup.DbgFcnEn & 2) != 0; }

// The PID record a slot row carries.
constexpr int kPIDRole = Qt::UserRole + 1;

} // namespace

// The window and the model both keep working on the caller's element, so it must outlive the form.
// Widgets come first, then captions and combo entries, then rows from the model. The signals are
// connected after that, so the first filling runs none of the handlers connected here.
TRPiGateSetupForm::TRPiGateSetupForm(TZRF8Element &Prvek, QWidget *parent)
    : TDeviceDialog(parent), prvek_(Prvek), ui_(std::make_unique<Ui::TRPiGateSetupForm>()),
      model_(std::make_unique<TRPiGateSetupModel>(Prvek, ProjectElements()))
{
    ui_->setupUi(this);
    GuardElement(&Prvek);
    // The text goes both ways: it is the suggested entry on the way in and the typed one on
    // return. Cancel leaves it as it was and returns false.
    InputQuery = [this](const QString &caption, const QString &prompt, QString &text) {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = typed;
        return ok;
    };
    Captions();
    FillCombos();
    ui_->chTSVLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->LabelEdit0->setText(model_->LabelText());
    for (const TRPIGateListItem &it : model_->ListenItems())
        ui_->ListenCheckList->addItem(it.Text);
    for (const TRPIGateDestItem &it : model_->DestItems())
        ui_->DestList->addItem(it.Text);
    FillChannelAddCombo();
    FillFreeItems();
    FillSiteMapList();

    // textEdited reports typing but not setText, so filling the field from code does not write
    // back into the model.
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this](const QString &t) { model_->SetLabelText(t); });
    connect(ui_->chAddButton, &QPushButton::clicked, this, &TRPiGateSetupForm::chAddButtonClick);
    // The lambda drops the row number. The handler reads the current row itself, which lets
    // FillChannelViewList call it directly after a refill with blocked signals.
    connect(ui_->chViewList, &QListWidget::currentRowChanged, this, [this] { chViewListClick(); });
    connect(ui_->chSelPIDsList, &QListWidget::currentRowChanged, this, [this] { chSelPIDsListClick(); });
    connect(ui_->chSelPIDWriteButton, &QPushButton::clicked, this, &TRPiGateSetupForm::chSelPIDWriteClick);
    connect(ui_->chSelPIDsetBtn, &QPushButton::clicked, this, &TRPiGateSetupForm::chSelPIDsetBtnClick);
    connect(ui_->chSelPIDOHIWriteButton, &QPushButton::clicked, this, &TRPiGateSetupForm::chSelPIDOHIWriteClick);
    // activated comes from the user's choice, not from setCurrentIndex, so the handler can put the
    // combo back to its first entry without calling itself again.
    connect(ui_->OHItemAddCombo, &QComboBox::activated, this, &TRPiGateSetupForm::OHItemAddComboChange);
    connect(ui_->TSVExportButton, &QPushButton::clicked, this, &TRPiGateSetupForm::TSVExportButtonClick);
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, [this] { SetAdvancedView(true, true); });
    // The preview shows the lines of the page the mouse is over.
    ui_->tsChSelPIDZoXml->installEventFilter(this);
    ui_->tsChSelPIDOHI->installEventFilter(this);
    ui_->tsChSelPIDCfg->installEventFilter(this);
    ui_->OHSiteMapList->installEventFilter(this);

    ui_->PageControl1->setCurrentWidget(ui_->tsUvod);
    // With both flags off the PID group and the preview start hidden. The same update also
    // disables the add button when the model offers no channels.
    SetAdvancedView(false, false);
    InitDialog();
}

// Defined here, where the Ui class and the model are complete types. The header only
// forward-declares them, and unique_ptr needs the full type to delete them.
TRPiGateSetupForm::~TRPiGateSetupForm() = default;

int32_t TRPiGateSetupForm::ShowModal(TZRF8Element &Prvek, QWidget *parent)
{
    // The form and its model end with this call, so whatever has to last must be stored or
    // exported before exec returns.
    TRPiGateSetupForm form(Prvek, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

// A line of the gateway's files as the preview shows it: its fields apart.
static QString Preview(const QString &lines)
{
    // The replacement is done on a copy, so the caller's line keeps its tabs. The fields PID and 5
    // with a tab between them are shown as "PID | 5".
    QString t = lines;
    return t.replace(QLatin1Char('\t'), QStringLiteral(" | "));
}

QString TRPiGateSetupForm::T(const char *path) const { return LngText(prvek_.lngSoubor, QString::fromLatin1(path)); }

void TRPiGateSetupForm::Captions()
{
    setWindowTitle(model_->Caption());
    ui_->OKButton->setText(T("Buttons/OK"));
    ui_->CancelButton->setText(T("Buttons/Cancel"));
    ui_->AdvanceBitBtn->setText(T("Buttons/Advance"));
    ui_->LabelLabel0->setText(T("Config/Label"));
    ui_->IntroLabel->setText(T("RPIGate/Config/IntroText"));
    // The tab is found by its page, so a caption stays with its page even if the tabs change order
    // in the form.
    auto tab = [this](QWidget *page, const QString &text) {
        ui_->PageControl1->setTabText(ui_->PageControl1->indexOf(page), text);
    };
    tab(ui_->tsUvod, T("TRIP/Config/Intro"));
    tab(ui_->tsListen, T("TRIP/Config/ListenSheet/Title"));
    tab(ui_->tsDEST, T("TRIP/Config/DestSheet/Title"));
    tab(ui_->tsK5ch, T("RPIGate/Config/ChannelsSheet"));
    tab(ui_->tsOHI, T("RPIGate/Config/ItemsSheet"));
    tab(ui_->tsOHSiteMaps, T("RPIGate/Config/SiteMapSheet"));
    // These three go by fixed index instead, so the order of the inner pages in the form must stay
    // PID, logging and export, item.
    ui_->chSelPIDPages->setTabText(0, QStringLiteral("PID"));
    ui_->chSelPIDPages->setTabText(1, QStringLiteral("Log_ZoXml"));
    ui_->chSelPIDPages->setTabText(2, QStringLiteral("OpenHab"));
    ui_->chViewGroup->setTitle(T("RPIGate/Config/ChannelsGroup"));
    ui_->chAddGroup->setTitle(T("RPIGate/Config/AddGroup"));
    ui_->chAddButton->setText(T("RPIGate/Config/AddButton"));
    ui_->chSelPIDsLabel->setText(T("RPIGate/Config/SlotsLabel"));
    ui_->TSVExportButton->setText(T("RPIGate/Config/ExportButton"));
    // The table is walked twice: first to set the texts, then to fix the widths those texts need.
    const std::pair<QLabel *, const char *> labels[] = {
        {ui_->chSelPIDIndexLabel, "RPIGate/Config/PIDNumber"},
        {ui_->chSelPIDTypeLabel, "RPIGate/Config/PIDType"},
        {ui_->chSelPIDRWLabel, "RPIGate/Config/ItemPIDRD"},
        {ui_->chSelPIDOwnerCaption, "RPIGate/Config/PIDOwner"},
        {ui_->chSelPIDChangeMaskCaption, "RPIGate/Config/PIDChangeMask"},
        {ui_->chSelPIDNameLabel, "RPIGate/Config/PIDName"},
        {ui_->chSelPIDUnitLabel, "RPIGate/Config/PIDUnit"},
        {ui_->chSelPIDMinLabel, "RPIGate/Config/PIDMin"},
        {ui_->chSelPIDMaxLabel, "RPIGate/Config/PIDMax"},
        {ui_->chSelPIDStepLabel, "RPIGate/Config/PIDStep"},
        {ui_->chSelPIDResolutionLabel, "RPIGate/Config/PIDResolution"},
        {ui_->chSelPIDScaleLabel, "RPIGate/Config/PIDScale"},
        {ui_->chSelPIDZoXmlEIDLabel, "RPIGate/Config/EID"},
        {ui_->chSelPIDZoXmlTypeLabel, "RPIGate/Config/EType"},
        {ui_->chSelPIDZoXmlNameLabel, "RPIGate/Config/EName"},
        {ui_->chSelPIDZoXmlRangeLabel, "RPIGate/Config/ERange"},
        {ui_->chSelPIDOHIPIDRDLabel, "RPIGate/Config/ItemPIDRD"},
        {ui_->chSelPIDOHIPIDWRLabel, "RPIGate/Config/ItemPIDWR"},
        {ui_->chSelPIDOHIItemTypeLabel, "RPIGate/Config/ItemType"},
        {ui_->chSelPIDOHINameLabel, "RPIGate/Config/ItemName"},
        {ui_->chSelPIDOHITextLabel, "RPIGate/Config/ItemText"},
        {ui_->chSelPIDOHIIconLabel, "RPIGate/Config/ItemIcon"},
        {ui_->chSelPIDOHIGroupsLabel, "RPIGate/Config/ItemGroups"},
        {ui_->chSelPIDOHIActionLabel, "RPIGate/Config/ItemActions"},
    };
    for (const auto &[l, path] : labels)
        l->setText(T(path));
    // Replaces the text the table has just given this label. It has to stand after that loop and
    // before the widths are taken below.
    ui_->chSelPIDRWLabel->setText(QStringLiteral("RW"));
    // The editor's captions keep their width when the long combo texts ask for room.
    for (const auto &[l, path] : labels)
        l->setMinimumWidth(l->sizeHint().width());
    for (QPushButton *b : {ui_->chSelPIDWriteButton, ui_->chSelPIDsetBtn, ui_->chSelPIDOHIWriteButton})
        b->setText(T("RPIGate/Config/Write"));
    ui_->chSelPIDLogBox->setText(T("RPIGate/Config/Log"));
    ui_->chSelPIDZoXmlEnabledBox->setText(T("RPIGate/Config/Export"));
    ui_->chSelPIDOHIEnabledBox->setText(T("RPIGate/Config/ItemEnabled"));
}

// Entries are appended without clearing the combos first, so this may run only once for a window;
// a second call would double them.
void TRPiGateSetupForm::FillCombos()
{
    ui_->chSelPIDTypeCombo->addItems(TRPiGateSetupModel::ValueTypeItems());
    ui_->chSelPIDRWCombo->addItems(TRPiGateSetupModel::RWItems());
    // The mask travels as item data; chSelPIDWriteClick takes it back from the entry whose text
    // matches.
    for (const auto &[text, value] : TRPiGateSetupModel::OwnerItems())
        ui_->chSelPIDOwnerCombo->addItem(text, int(value));
    ui_->chSelPIDOwnerCombo->setProperty("tag", 4587);
    ui_->chSelPIDChangeMaskCombo->addItems(TRPiGateSetupModel::ChangeMaskItems());
    // Typed masks and the change mask's letters need the room of the longest entry.
    for (QComboBox *c : {ui_->chSelPIDOwnerCombo, ui_->chSelPIDChangeMaskCombo})
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("0xFFFF a,b,c,d,e,f,g,h,")) + 40);
    for (const QString &t : TZOXMLE::ETypes())
        ui_->chSelPIDZoXmlTypeCombo->addItem(t);
    // The first entry is a prompt and not a type, so a type at index 2 of the editor's combo
    // stands at index 3 here. OHItemAddComboChange ignores index 0 for that reason.
    ui_->OHItemAddCombo->addItem(T("RPIGate/Config/AddItem"));
    for (const QString &t : TOPENHABITEM::ItemTypes()) {
        ui_->chSelPIDOHIItemTypeCombo->addItem(t);
        ui_->OHItemAddCombo->addItem(t);
    }
}

// The flags are separate: the first hides the button that leads to the advanced view, the second
// shows the PID group and the preview. The constructor passes false for both, the button true for
// both. They are stored before updateWidgets, which reads them, and the size is adjusted last,
// once it is settled which widgets are visible.
void TRPiGateSetupForm::SetAdvancedView(bool advanced, bool showPanel)
{
    if (advanced)
        Unfold();
    advanced_ = advanced;
    showPanel_ = showPanel;
    updateWidgets();
    adjustSize();
}

void TRPiGateSetupForm::updateWidgets()
{
    ui_->AdvanceBitBtn->setVisible(DeveloperDetails() && !advanced_);
    // The group needs a selected PID as well as the flag, so its fields are not offered when there
    // is nothing they could be written to.
    ui_->chSelPIDGroup->setVisible(showPanel_ && SelectedPID());
    ui_->chTSVLabel->setVisible(showPanel_);
    ui_->chAddButton->setEnabled(!model_->AddItems().empty());
}

// Stores the name and nothing else: channel and PID edits went into the model when they were made
// and do not pass through here.
QString TRPiGateSetupForm::WriteSettings(const TWriteProgress &)
{
    model_->StoreName();
    return QString();
}

// The entries keep the order of AddItems, because chAddButtonClick hands the combo's position to
// the model. An empty list leaves index -1, and updateWidgets disables the button in that case.
void TRPiGateSetupForm::FillChannelAddCombo()
{
    QSignalBlocker block(ui_->chAddCombo);
    ui_->chAddCombo->clear();
    for (const TRPIGateListItem &it : model_->AddItems())
        ui_->chAddCombo->addItem(it.Text, it.Value);
    ui_->chAddCombo->setCurrentIndex(model_->AddItems().empty() ? -1 : 0);
}

// Shift is read when the handler runs and passed on to the model together with the chosen
// position. The keys that come back are channels that were not found, and each gets its own
// warning. The combo and the channel list are refilled afterwards even if there were warnings, so
// that their positions match the model again.
void TRPiGateSetupForm::chAddButtonClick()
{
    const bool shift = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    const std::vector<uint32_t> missing = model_->AddFromAddList(ui_->chAddCombo->currentIndex(), shift);
    for (uint32_t key : missing)
        Prompt().Ask(TPromptKind::Warning, windowTitle(), TRPiGateSetupModel::ChannelNotFoundText(key),
                     TPromptAnswer::Ok);
    FillChannelAddCombo();
    FillChannelViewList();
    Changed();
}

// Rows are updated in place: surplus ones go from the end, existing ones get new texts and missing
// ones are appended. With five rows shown and three wanted, two are deleted and three rewritten.
// Signals stay blocked meanwhile, so the slot list is rebuilt once, by the call at the end, and
// not at every step.
void TRPiGateSetupForm::FillChannelViewList()
{
    const QStringList rows = model_->ChannelRows();
    QSignalBlocker block(ui_->chViewList);
    // Read before rows are deleted, since a deletion can move the current row.
    const int keep = ui_->chViewList->currentRow();
    while (ui_->chViewList->count() > rows.size())
        delete ui_->chViewList->takeItem(ui_->chViewList->count() - 1);
    for (int i = 0; i < rows.size(); ++i) {
        if (i < ui_->chViewList->count())
            ui_->chViewList->item(i)->setText(rows[i]);
        else
            ui_->chViewList->addItem(rows[i]);
    }
    // The old row stays current if it still exists, otherwise the last one is taken. With four
    // rows, 2 stays 2, while -1 or 6 becomes 3; with no rows the result is -1, which means no
    // selection.
    ui_->chViewList->setCurrentRow(keep >= 0 && keep < rows.size() ? keep : int(rows.size()) - 1);
    chViewListClick();
}

// Relies on the list showing Channels() in the same order. A row of -1 or past the count gives
// nullptr, so callers must test the result.
TRPIGATEK5CH *TRPiGateSetupForm::SelectedChannel() const
{
    const int row = ui_->chViewList->currentRow();
    return row >= 0 && row < model_->Channels().Count() ? model_->Channels().At(row) : nullptr;
}

// The row holds a bare pointer and does not own the PID. Code that removes or replaces PIDs must
// rebuild the slot list before this is called again.
TRPIGATEPID *TRPiGateSetupForm::SelectedPID() const
{
    const QListWidgetItem *it = ui_->chSelPIDsList->currentItem();
    return it ? static_cast<TRPIGATEPID *>(it->data(kPIDRole).value<void *>()) : nullptr;
}

// Signals are blocked so that clearing the slot list does not call chSelPIDsListClick halfway
// through the rebuild. The new rows carry PID pointers taken afresh from the model. Without a
// channel the line stays empty, which clears the preview too.
void TRPiGateSetupForm::chViewListClick()
{
    QSignalBlocker block(ui_->chSelPIDsList);
    ui_->chSelPIDsList->clear();
    const TRPIGATEK5CH *ch = SelectedChannel();
    QString line;
    if (ch) {
        ch->EncodeTSVLine(line);
        for (const TRPIGateSlotRow &r : model_->SlotRows(*ch)) {
            // Giving the list as parent appends the item and hands over its ownership, so nothing
            // has to delete it here.
            auto *item = new QListWidgetItem(r.Text, ui_->chSelPIDsList);
            item->setData(kPIDRole, QVariant::fromValue(static_cast<void *>(r.PID)));
        }
    }
    ui_->chTSVLabel->setText(Preview(line));
    Changed();
}

void TRPiGateSetupForm::chSelPIDsListClick()
{
    ShowPID(SelectedPID());
    Changed();
}

// Runs after a selection and after an accepted write, so the fields show what the PID holds now
// and not what was typed. A null PID leaves the old texts in place; hiding the group is left to
// updateWidgets.
void TRPiGateSetupForm::ShowPID(TRPIGATEPID *pid)
{
    if (!pid)
        return;
    ui_->chSelPIDGroup->setTitle(TRPiGateSetupModel::PIDGroupCaption(*pid));
    ui_->chSelPIDIndexEdit->setText(QString::number(pid->PID));
    // A type number past the end of the combo shows the last entry: with four entries, type 7
    // gives index 3.
    ui_->chSelPIDTypeCombo->setCurrentIndex(std::min(int(pid->ValueType), ui_->chSelPIDTypeCombo->count() - 1));
    // findText returns -1 for a text it does not know, and max turns that into the first entry.
    ui_->chSelPIDRWCombo->setCurrentIndex(std::max(0, ui_->chSelPIDRWCombo->findText(pid->RW)));
    // A mask that matches none of the listed owners has a negative index and is shown as free text
    // in the editable combo.
    const int owner = TRPiGateSetupModel::OwnerIndex(pid->OwnerMask);
    if (owner >= 0)
        ui_->chSelPIDOwnerCombo->setCurrentIndex(owner);
    else
        ui_->chSelPIDOwnerCombo->setEditText(TRPiGateSetupModel::InvalidOwnerText(pid->OwnerMask));
    ui_->chSelPIDOwnerLabel->setText(QString::number(pid->OwnerMask));
    ui_->chSelPIDChangeMaskCombo->setEditText(TRPiGateSetupModel::ChangeMaskText(pid->ChangeMask));
    ui_->chSelPIDChangeMaskLabel->setText(QString::number(pid->ChangeMask));
    ui_->chSelPIDNameEdit->setText(pid->PrefixName);
    ui_->chSelPIDUnitEdit->setText(pid->PostFixName);
    ui_->chSelPIDMinEdit->setText(pid->MinValue);
    ui_->chSelPIDMaxEdit->setText(pid->MaxValue);
    ui_->chSelPIDStepEdit->setText(pid->Step);
    ui_->chSelPIDResolutionEdit->setText(pid->Resolution);
    ui_->chSelPIDScaleEdit->setText(pid->Scale);
    ui_->chSelPIDLogBox->setChecked(pid->LogEnabled);
    ui_->chSelPIDZoXmlEnabledBox->setChecked(pid->ZoXml.Enabled);
    ui_->chSelPIDZoXmlEIDEdit->setText(QString::number(pid->ZoXml.EID));
    // Here an unknown type is left at -1, so the combo shows no entry instead of the first one.
    ui_->chSelPIDZoXmlTypeCombo->setCurrentIndex(ui_->chSelPIDZoXmlTypeCombo->findText(pid->ZoXml.EType));
    ui_->chSelPIDZoXmlNameEdit->setText(pid->ZoXml.Name);
    ui_->chSelPIDZoXmlRangeEdit->setText(pid->ZoXml.Range);
    // A PID may have no item. A default one then supplies the values, so the fields below need no
    // null tests; it lives to the end of the function, which keeps the reference valid.
    const TOPENHABITEM *item = pid->OHItem.get();
    const TOPENHABITEM empty;
    const TOPENHABITEM &i = item ? *item : empty;
    ui_->chSelPIDOHIEnabledBox->setChecked(i.Enabled);
    ui_->chSelPIDOHIPIDRDEdit->setText(QString::number(i.PIDRD));
    ui_->chSelPIDOHIPIDWREdit->setText(QString::number(i.PIDWR));
    ui_->chSelPIDOHIItemTypeCombo->setCurrentIndex(std::max(0, ui_->chSelPIDOHIItemTypeCombo->findText(i.ItemType)));
    ui_->chSelPIDOHINameEdit->setText(i.Name);
    ui_->chSelPIDOHITextEdit->setText(i.Text);
    ui_->chSelPIDOHIIconEdit->setText(i.Icon);
    ui_->chSelPIDOHIGroupsEdit->setText(i.Groups);
    ui_->chSelPIDOHIActionEdit->setText(i.Actions);
    // Without an item only its write button shows: it gives the PID one.
    for (QWidget *w : ui_->tsChSelPIDOHI->findChildren<QWidget *>())
        if (w != ui_->chSelPIDOHIWriteButton)
            w->setVisible(item != nullptr);
    QString line;
    pid->EncodeTSVLine(line, QStringLiteral("PID"));
    ui_->chTSVLabel->setText(Preview(line));
}

void TRPiGateSetupForm::chSelPIDWriteClick()
{
    TRPIGATEPID *pid = SelectedPID();
    if (!pid)
        return;
    TRPiGateSetupModel::TPIDSettings s;
    s.ValueType = ui_->chSelPIDTypeCombo->currentIndex();
    s.RW = ui_->chSelPIDRWCombo->currentText();
    // Typing into an editable combo need not move its current index, so the owner is looked up by
    // the text shown. A listed text gives its stored mask, and other text is parsed as a typed
    // mask.
    const int owner = ui_->chSelPIDOwnerCombo->findText(ui_->chSelPIDOwnerCombo->currentText());
    s.OwnerMask = owner >= 0 ? uint16_t(ui_->chSelPIDOwnerCombo->itemData(owner).toInt())
                             : TRPiGateSetupModel::ParseMaskText(ui_->chSelPIDOwnerCombo->currentText());
    s.ChangeMask = TRPiGateSetupModel::ParseMaskText(ui_->chSelPIDChangeMaskCombo->currentText());
    s.PrefixName = ui_->chSelPIDNameEdit->text();
    s.PostFixName = ui_->chSelPIDUnitEdit->text();
    s.MinValue = ui_->chSelPIDMinEdit->text();
    s.MaxValue = ui_->chSelPIDMaxEdit->text();
    s.Step = ui_->chSelPIDStepEdit->text();
    s.Resolution = ui_->chSelPIDResolutionEdit->text();
    s.Scale = ui_->chSelPIDScaleEdit->text();
    model_->WritePID(*pid, s);
    // Shows the PID as the model left it, including the two mask labels, which are set nowhere
    // else.
    ShowPID(pid);
}

// The logging box and the export fields go to the model in one call. ShowPID then refills the
// other pages too, so entries typed there but not yet written give way to the stored values.
void TRPiGateSetupForm::chSelPIDsetBtnClick()
{
    TRPIGATEPID *pid = SelectedPID();
    if (!pid)
        return;
    TZOXMLE z;
    z.Enabled = ui_->chSelPIDZoXmlEnabledBox->isChecked();
    // Text that is not a number becomes 0; a 12 with spaces around it is read as 12.
    z.EID = ui_->chSelPIDZoXmlEIDEdit->text().trimmed().toInt();
    z.EType = ui_->chSelPIDZoXmlTypeCombo->currentText();
    z.Name = ui_->chSelPIDZoXmlNameEdit->text();
    z.Range = ui_->chSelPIDZoXmlRangeEdit->text();
    model_->WriteLogAndExport(*pid, ui_->chSelPIDLogBox->isChecked(), z);
    ShowPID(pid);
}

// The fields are gathered in a local item first and the PID's own item is left to the model, which
// checks the entry and reports the result. This also works for a PID that has no item yet.
void TRPiGateSetupForm::chSelPIDOHIWriteClick()
{
    TRPIGATEPID *pid = SelectedPID();
    if (!pid)
        return;
    TOPENHABITEM s;
    s.Config(ui_->chSelPIDOHIEnabledBox->isChecked(), ui_->chSelPIDOHIPIDRDEdit->text().toInt(),
             ui_->chSelPIDOHIPIDWREdit->text().toInt(), ui_->chSelPIDOHIItemTypeCombo->currentText(),
             ui_->chSelPIDOHINameEdit->text(), ui_->chSelPIDOHITextEdit->text(), ui_->chSelPIDOHIIconEdit->text(),
             ui_->chSelPIDOHIGroupsEdit->text(), ui_->chSelPIDOHIActionEdit->text());
    const TOPENHABITEM::TCheck check = model_->WriteOHItem(*pid, s);
    // A refused entry returns before ShowPID, so the typed fields stay as they are and can be
    // corrected.
    if (check != TOPENHABITEM::ohiOK) {
        Prompt().Ask(TPromptKind::Warning, windowTitle(), model_->CheckText(check), TPromptAnswer::Ok);
        return;
    }
    ShowPID(pid);
}

void TRPiGateSetupForm::OHItemAddComboChange(int index)
{
    if (index > 0) {
        const QString type = ui_->OHItemAddCombo->itemText(index);
        // The suggested name is the first letter of the type in lower case: a type called Switch
        // would suggest "s".
        QString name = type.left(1).toLower();
        // An unset InputQuery, a cancelled question and an empty name all end the same way:
        // nothing is added and no message appears.
        if (InputQuery && InputQuery(T("RPIGate/Config/AddItemTitle"), T("RPIGate/Config/AddItemPrompt"), name) &&
            !name.isEmpty()) {
            const TOPENHABITEM::TCheck check = model_->AddFreeItem(type, name);
            if (check != TOPENHABITEM::ohiOK)
                Prompt().Ask(TPromptKind::Warning, windowTitle(), model_->CheckText(check), TPromptAnswer::Ok);
        }
    }
    // Reached after a cancel or a refusal as well, so the combo returns to its prompt and the same
    // type can be picked again.
    ui_->OHItemAddCombo->setCurrentIndex(0);
    FillFreeItems();
}

void TRPiGateSetupForm::FillFreeItems()
{
    ui_->OHItemList->clear();
    ui_->OHItemList->addItems(model_->FreeItemRows());
}

void TRPiGateSetupForm::FillSiteMapList()
{
    ui_->OHSiteMapList->clear();
    ui_->OHSiteMapList->addItems(model_->SiteMapRows());
}

// The sitemap list needs no PID, while the editor pages change the preview only when one is
// selected. The event is passed on to the base class in all cases, so watching the widgets takes
// nothing away from them.
bool TRPiGateSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        if (watched == ui_->OHSiteMapList) {
            // Read again on entry, since the model may have changed after the list was last
            // filled.
            FillSiteMapList();
        } else if (const TRPIGATEPID *pid = SelectedPID()) {
            QString a, b;
            if (watched == ui_->tsChSelPIDZoXml) {
                pid->EncodeTSVLine(a, QStringLiteral("k5logd"));
                pid->EncodeTSVLine(b, QStringLiteral("zoxmle"));
                ui_->chTSVLabel->setText(Preview(a + QLatin1Char('\n') + b));
            } else if (watched == ui_->tsChSelPIDOHI) {
                // Without an item both texts stay empty and the preview holds just the line break.
                if (pid->OHItem) {
                    pid->OHItem->EncodeTSVLine(a, QStringLiteral("OHI"));
                    pid->OHItem->EncodeTSVLine(b, QStringLiteral("OHILINE"));
                }
                ui_->chTSVLabel->setText(Preview(a + QLatin1Char('\n') + b));
            } else {
                // A watched widget with no lines of its own here, such as tsChSelPIDCfg, empties
                // the preview.
                ui_->chTSVLabel->clear();
            }
        }
    }
    return TDeviceDialog::eventFilter(watched, event);
}

// Two texts steer the export, and in both an empty one means there is no objection. A refusal
// stops it before anything is written; an error from the writing itself is shown below the general
// message. The success message is reached only when both are empty.
void TRPiGateSetupForm::TSVExportButtonClick()
{
    const QString refusal = model_->ExportRefusal();
    if (!refusal.isEmpty()) {
        Prompt().Ask(TPromptKind::Warning, windowTitle(), refusal, TPromptAnswer::Ok);
        return;
    }
    const QString error = model_->ExportGatewayFiles();
    if (!error.isEmpty()) {
        Prompt().Ask(TPromptKind::Error, windowTitle(), T("RPIGate/Config/ExportFailed") + QLatin1Char('\n') + error,
                     TPromptAnswer::Ok);
        return;
    }
    Prompt().Ask(TPromptKind::Information, windowTitle(),
                 T("RPIGate/Config/ExportDone") + QLatin1Char('\n') + TRPiGateSetupModel::DefaultConfigFile(),
                 TPromptAnswer::Ok);
}
