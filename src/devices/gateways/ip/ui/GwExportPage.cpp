/*
 * Sets up, generates and saves two exports of the window model, each on its own page. On the
 * first, the model's MBExportConfig is the one copy of the settings: a control change edits a
 * copy, hands it to SetExportConfig, and ShowExportConfig writes the model's state back into the
 * controls. showing_ is set while code fills the controls, so that their signals are not taken for
 * user input. Init must run before the settings are shown, as it fills the lists they are looked
 * up in. Results stay in the model until Refresh displays them; saving goes through dialog
 * functions that can be replaced.
 */
#include "devices/gateways/ip/ui/GwExportPage.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "ui_GwExportPage.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// X("GenBtn") looks up TRIP/Config/ExpSheet/GenBtn.
QString X(const char *key) { return LngText(QStringLiteral("TRIP/Config/ExpSheet/") + QString::fromLatin1(key)); }

// A static inside the function is built on first use, so SetGwSaveChooser works at any point of
// the program's start. While it is empty, the Qt dialog is used.
TGwSaveChooser &SaveChooser()
{
    static TGwSaveChooser chooser;
    return chooser;
}

TGwInputBox &InputBox()
{
    static TGwInputBox box;
    return box;
}

// The filters are written "caption|pattern|caption|pattern"; the dialog wants the captions.
QString DialogFilter(const QString &filter)
{
    // Patterns stand at the odd places and are skipped, so a caption must carry its own pattern
    // for the dialog to filter by: "CSV (*.csv)|*.csv|All (*.*)|*.*" becomes "CSV (*.csv);;All
    // (*.*)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        out << parts[i];
    return out.join(QStringLiteral(";;"));
}

constexpr int kColUp = 1, kColDown = 2, kColDel = 3, kColAdd = 4;

} // namespace

// Applies to the whole process until set again; an empty function brings the Qt dialog back.
void SetGwSaveChooser(TGwSaveChooser chooser) { SaveChooser() = std::move(chooser); }
void SetGwInputBox(TGwInputBox box) { InputBox() = std::move(box); }

QString GwChooseSaveFile(const TGwSaveRequest &request)
{
    if (SaveChooser())
        return SaveChooser()(request);
    QFileDialog d(nullptr, QString(), QString(), DialogFilter(request.Filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    // Added to a name typed without an extension, so with csv "out" becomes "out.csv".
    d.setDefaultSuffix(request.DefaultExt);
    d.selectFile(request.FileName);
    // A cancelled dialog gives an empty string, which the callers take as nothing to save.
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

bool GwAskText(const QString &caption, const QString &prompt, QString &text, QWidget *parent)
{
    if (InputBox())
        return InputBox()(caption, prompt, text);
    bool ok = false;
    // text is both the start value and the result. On cancel getText returns an empty string, so
    // the old text is lost then and the return value alone tells a cancel from an empty entry.
    text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
    return ok;
}

bool GwSaveFileBytes(const QString &path, const QByteArray &bytes, QWidget *)
{
    // QSaveFile writes to a temporary file and puts it in the target's place on commit(). If
    // opening or writing fails, commit() is not reached and an older file at path stays as it was.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    Prompt().Ask(TPromptKind::Error, path, f.errorString(), TPromptAnswer::Ok);
    return false;
}

TGwExportPage::TGwExportPage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), model_(model), ui_(std::make_unique<Ui::TGwExportPage>())
{
    ui_->setupUi(this);
    settings_ = ui_->MBExportSettingsGroup;
    presetCombo_ = ui_->MBExportPresetCombo;
    formatCombo_ = ui_->MBExportFormatCombo;
    delimiterEdit_ = ui_->MBExportDelimiterEdit;
    extended_ = ui_->MBExportExtendedButton;
    sectionList_ = ui_->MBExportSectionList;
    objList_ = ui_->MBExportObjTypeList;
    colGroup_ = ui_->MBExportColGroup;
    colList_ = ui_->MBExportColList;
    colUp_ = ui_->MBExportColUpButton;
    colDown_ = ui_->MBExportColDownButton;
    colDel_ = ui_->MBExportColDelButton;
    colAdd_ = ui_->MBExportColAddCombo;
    genButton_ = ui_->MBExportGenButton;
    saveButton_ = ui_->MBExportSaveButton;
    outPages_ = ui_->MBExportPages;
    grid_ = ui_->MBExportGrid;
    memo_ = ui_->MBExportMemo;
    // The preset list's context menu edits the preset as text.
    presetEdit_ = new QAction(presetCombo_);
    presetEdit_->setObjectName(QStringLiteral("MBExportPopupEdit"));
    presetCombo_->addAction(presetEdit_);
    ConnectControls();
}

TGwExportPage::~TGwExportPage() = default;

void TGwExportPage::ConnectControls()
{
    // The index serves as the preset number: item 0 is the MBExpPreset0 entry and the preset
    // captions follow from 1.
    connect(presetCombo_, &QComboBox::activated, this, [this](int i) {
        if (!showing_) {
            model_.SetExportPreset(i);
            ShowExportConfig();
        }
    });
    connect(presetEdit_, &QAction::triggered, this, [this] { PopupEditClick(); });
    connect(formatCombo_, &QComboBox::activated, this, [this] { ControlChanged(); });
    connect(delimiterEdit_, &QLineEdit::textEdited, this, [this] { ControlChanged(); });
    // itemChanged is also emitted when code sets a check state or an item's data, which is why the
    // code that fills the lists has to hold showing_.
    connect(sectionList_, &QListWidget::itemChanged, this, [this] { ControlChanged(); });
    connect(objList_, &QListWidget::itemChanged, this, [this] { ControlChanged(); });
    connect(colUp_, &QPushButton::clicked, this, [this] { ColumnEdit(kColUp, 0); });
    connect(colDown_, &QPushButton::clicked, this, [this] { ColumnEdit(kColDown, 0); });
    connect(colDel_, &QPushButton::clicked, this, [this] { ColumnEdit(kColDel, 0); });
    // Item 0 is the list's caption and adds nothing; the others carry their column kind as data.
    connect(colAdd_, &QComboBox::activated, this, [this](int i) {
        if (i > 0)
            ColumnEdit(kColAdd, colAdd_->itemData(i).toInt());
    });
    // Following the current row instead of clicks keeps the buttons right for keyboard moves too.
    connect(colList_, &QListWidget::currentRowChanged, this, [this] { ColListClick(); });
    connect(extended_, &QPushButton::clicked, this, [this] { ExtendedClick(); });
    // The output is left in the model; Refresh brings it into the grid and the memo.
    connect(genButton_, &QPushButton::clicked, this, [this] { model_.GenerateExport(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { SaveClick(); });
    // A double click on the header row fits that column to its widest text.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (row == 0)
            grid_->resizeColumnToContents(col);
    });
}

void TGwExportPage::Init()
{
    // A second call must not fill the lists again, since that would untick the boxes and toggle
    // the column part.
    if (initialised_)
        return;
    initialised_ = true;
    // Without this, the first item created below would reach ControlChanged, which would write the
    // half-filled controls over the model's configuration.
    showing_ = true;
    genButton_->setText(X("GenBtn"));
    saveButton_->setText(X("SaveBtn"));
    settings_->setTitle(X("Settings"));
    outPages_->setTabText(0, X("GridSheet"));
    outPages_->setTabText(1, X("FileSheet"));
    ui_->MBExportPresetLabel->setText(X("Preset"));
    ui_->MBExportFormatLabel->setText(X("FileFormat"));
    ui_->MBExportDelimiterLabel->setText(X("Delimiter"));
    presetEdit_->setText(X("PresetEdit"));
    ui_->MBExportSectionLabel->setText(X("MBParts"));
    ui_->MBExportObjLabel->setText(X("MBObjTypes"));
    colGroup_->setTitle(X("MBColSet"));
    colUp_->setText(X("MBColTypeUp"));
    colDown_->setText(X("MBColTypeDown"));
    colDel_->setText(X("MBColTypeCut"));

    presetCombo_->clear();
    presetCombo_->addItem(X("MBExpPreset0"));
    for (const QString &c : MBExportPresetCaptions())
        presetCombo_->addItem(c);
    formatCombo_->clear();
    formatCombo_->addItem(QStringLiteral("CSV"));
    // Each item carries its bit number, not its row, so ticking the section with bit 3 gives the
    // mask 8.
    auto check = [](QListWidget *list, const QString &text, int bit) {
        auto *it = new QListWidgetItem(text, list);
        it->setData(Qt::UserRole, bit);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    };
    sectionList_->clear();
    for (auto [key, bit] : {std::pair{"MBAppCfg", 1}, {"MBObjCfg", 2}, {"MBObjState", 3}, {"MBAllObj", 4}})
        check(sectionList_, X(key), bit);
    objList_->clear();
    // The second value is the bit in OBJTypes. Lines can change places freely, but another number
    // would tick another type.
    const std::pair<const char *, int> types[] = {
        {"TRIP/Config/KBSheet/Title", 8},
        {"TRIP/Config/EPSheet/Title", 9},
        {"TRIP/Config/ModbusSheet/RelayTitle", 1},
        {"TRIP/Config/ModbusSheet/RollTitle", 2},
        {"TRIP/Config/ModbusSheet/DimmTitle", 3},
        {"TRIP/Config/ModbusSheet/ButtonTitle", 4},
        {"TRIP/Config/ModbusSheet/ContactTitle", 5},
        {"TRIP/Config/ModbusSheet/PercentTitle", 6},
        {"TRIP/Config/ModbusSheet/AVTitle", 7},
        {"TRIP/Config/ModbusSheet/RDataTitle", 18},
        {"TRIP/Config/TDataSheet/Title", 19},
    };
    for (auto [path, bit] : types)
        check(objList_, LngText(QString::fromLatin1(path)), bit);
    colAdd_->clear();
    // The caption's data is 0, so a search for a column kind, counted from 1, does not find it.
    colAdd_->addItem(X("MBColTypeAdd"), 0);
    for (int k = 1; k <= MBExportColumnKinds; ++k)
        colAdd_->addItem(MBExportColumnCaption(k), k);
    // Has to be off before ShowExportConfig below, which returns at once while it is set.
    showing_ = false;

    model_.PrepareExport();
    // The column part starts collapsed; the button opens it.
    colGroup_->setVisible(true);
    // ExtendedClick toggles, so the group was made visible first: this call then collapses it and
    // puts the V on the button.
    ExtendedClick();
    ShowExportConfig();
}

void TGwExportPage::ShowExportConfig()
{
    // The setters below emit signals that lead back here through ControlChanged; the flag ends
    // that circle.
    if (showing_)
        return;
    showing_ = true;
    const TMBExportConfig &cfg = model_.MBExportConfig;
    if (presetCombo_->currentIndex() != model_.MBExportPreset)
        presetCombo_->setCurrentIndex(model_.MBExportPreset);
    // A format the list lacks gives -1, and the combo then shows no choice.
    formatCombo_->setCurrentIndex(formatCombo_->findText(cfg.FileFormat, Qt::MatchExactly));
    // Each typed character comes here through ControlChanged. As long as the model holds the same
    // text, the edit is not set and the cursor stays where it is.
    if (delimiterEdit_->text() != cfg.Delimiter)
        delimiterEdit_->setText(cfg.Delimiter);
    auto tick = [](QListWidget *list, uint32_t bits) {
        for (int i = 0; i < list->count(); ++i) {
            const int bit = list->item(i)->data(Qt::UserRole).toInt();
            // Shifting a 32-bit value by 32 or more is undefined, so the bit is tested first. Bits
            // = 6 ticks the items with bits 1 and 2.
            list->item(i)->setCheckState(bit < 32 && (bits >> bit) & 1 ? Qt::Checked : Qt::Unchecked);
        }
    };
    tick(sectionList_, cfg.Sections);
    tick(objList_, cfg.OBJTypes);

    // Row and kind are kept before the rows are overwritten, so the selection can follow a column
    // that was moved.
    const int oldRow = colList_->currentRow();
    const int oldKind = colList_->currentItem() ? colList_->currentItem()->data(Qt::UserRole).toInt() : 0;
    int n = 0;
    for (; n < MBExportColumnsMax; ++n) {
        const int kind = cfg.ColType[size_t(n)];
        // The first slot outside the known kinds ends the list: slots 3, 7, 0, 5 show two rows.
        if (kind < 1 || kind > MBExportColumnKinds)
            break;
        const int at = colAdd_->findData(kind);
        const QString text = at >= 0 ? colAdd_->itemText(at) : QStringLiteral("(%1)").arg(kind);
        if (n < colList_->count())
            colList_->item(n)->setText(text);
        else
            colList_->addItem(text);
        colList_->item(n)->setData(Qt::UserRole, kind);
    }
    // takeItem gives up the list's ownership of the item, so it is deleted here. Taking from the
    // end leaves the other rows in place.
    while (colList_->count() > n)
        delete colList_->takeItem(colList_->count() - 1);
    int sel = -1;
    // If several rows have the old kind, the last one is selected.
    for (int i = 0; i < n; ++i)
        if (oldKind > 0 && colList_->item(i)->data(Qt::UserRole).toInt() == oldKind)
            sel = i;
    // The old kind is gone, for example after a delete, so the old row stays selected, cut to the
    // last one: deleting row 4 of five leaves n = 4 and selects row 3. With n = 0 this gives -1,
    // no selection.
    if (sel < 0 && oldRow >= 0)
        sel = std::min(oldRow, n - 1);
    colList_->setCurrentRow(sel);
    showing_ = false;
    // Called directly because the row count can change while the current row stays the same, and
    // then no signal would update the buttons.
    ColListClick();
}

void TGwExportPage::ControlChanged()
{
    if (showing_)
        return;
    // Starting from the model's configuration keeps the columns, which these controls do not
    // cover.
    TMBExportConfig cfg = model_.MBExportConfig;
    auto bits = [](QListWidget *list) {
        // Ticked items with bits 1 and 3 give 2 + 8 = 10, the reverse of tick in ShowExportConfig.
        uint32_t b = 0;
        for (int i = 0; i < list->count(); ++i) {
            const int bit = list->item(i)->data(Qt::UserRole).toInt();
            if (list->item(i)->checkState() == Qt::Checked && bit >= 0 && bit <= 30)
                b |= 1u << bit;
        }
        return b;
    };
    cfg.Sections = bits(sectionList_);
    cfg.OBJTypes = bits(objList_);
    cfg.FileFormat = formatCombo_->currentText();
    cfg.Delimiter = delimiterEdit_->text();
    model_.SetExportConfig(cfg);
    ShowExportConfig();
}

// Up, down, delete and add on the column list: the twenty slots stay twenty, an insert pushes
// the last one off, a delete fills the end with an empty slot.
void TGwExportPage::ColumnEdit(int op, int kind)
{
    // List row i is slot i, as ShowExportConfig fills the rows from slot 0 without gaps. A refused
    // move or delete returns before the model is touched.
    TMBExportConfig cfg = model_.MBExportConfig;
    auto &c = cfg.ColType;
    const int sel = colList_->currentRow();
    const int n = colList_->count();
    switch (op) {
    case kColUp:
        if (sel <= 0)
            return;
        std::swap(c[size_t(sel)], c[size_t(sel - 1)]);
        break;
    case kColDown:
        // The limit is the last shown column, not the last slot: a swap with the empty slot behind
        // it would leave a gap, and the list ends at the first gap.
        if (sel < 0 || sel + 1 >= n)
            return;
        std::swap(c[size_t(sel)], c[size_t(sel + 1)]);
        break;
    case kColDel:
        if (sel < 0)
            return;
        // With sel = 1, slots 3, 7, 5 become 3, 5, 5, and clearing the last slot then gives 3, 5,
        // 0.
        std::move(c.begin() + sel + 1, c.end(), c.begin() + sel);
        c.back() = 0;
        break;
    case kColAdd: {
        // A new column goes behind the selected one, or to the front without a selection.
        // ColListClick disables the add list before the slots are full, so at stays inside the
        // array.
        const int at = sel < 0 ? 0 : sel + 1;
        // Source and target overlap and the move goes up, so it has to run from the end. Slots 3,
        // 7, 0 with at = 1 and kind 5 become 3, 5, 7.
        std::move_backward(c.begin() + at, c.end() - 1, c.end());
        c[size_t(at)] = kind;
        break;
    }
    default:
        return;
    }
    model_.SetExportConfig(cfg);
    ShowExportConfig();
    showing_ = true;
    // Puts the caption back, so the list is ready for the next column.
    colAdd_->setCurrentIndex(0);
    showing_ = false;
}

void TGwExportPage::ColListClick()
{
    const int sel = colList_->currentRow();
    const int n = colList_->count();
    // Adding stops one short of the full array, so an insert pushes off an empty slot and not a
    // column: with twenty slots, the last one possible is at 18 columns.
    colAdd_->setEnabled(n < MBExportColumnsMax - 1);
    colUp_->setEnabled(sel > 0);
    colDown_->setEnabled(sel >= 0 && sel + 1 < n);
    colDel_->setEnabled(sel >= 0);
}

void TGwExportPage::PopupEditClick()
{
    QString text = ExportConfigToText(model_.MBExportConfig);
    const QString caption = X("PresetEdit"), prompt = X("PresetInput");
    // An emptied text counts as a cancel and leaves the configuration alone. Any other text
    // replaces the whole configuration, columns included.
    if (!GwAskText(caption, prompt, text, this) || text.isEmpty())
        return;
    model_.SetExportConfig(ExportConfigFromText(text));
    ShowExportConfig();
}

void TGwExportPage::ExtendedClick()
{
    // isVisibleTo asks whether the group would show together with settings_. isVisible would be
    // false while the page itself is hidden, and the toggle would then expand every time.
    const bool expand = !colGroup_->isVisibleTo(settings_);
    colGroup_->setVisible(expand);
    extended_->setText(expand ? QStringLiteral("^") : QStringLiteral("V"));
}

void TGwExportPage::SaveClick()
{
    const QString path =
        GwChooseSaveFile(TGwSaveRequest{LngText(QStringLiteral("WindowTexts/CsvFilter")), QStringLiteral("csv"),
                                        model_.ExportFileName(QStringLiteral("csv"))});
    if (path.isEmpty())
        return;
    // The result is not needed here, as GwSaveFileBytes reports a failure to the user itself.
    GwSaveFileBytes(path, MBExportFileBytes(model_.MBExportOutput.Text), this);
}

void TGwExportPage::Refresh()
{
    // Set before the version test, so the button follows the model even when there is no new
    // output.
    saveButton_->setEnabled(model_.MBExportSaveEnabled);
    // Rebuilding the grid is the costly part and would reset column widths, so it is done once for
    // each output version.
    if (shownVersion_ == model_.MBExportVersion)
        return;
    shownVersion_ = model_.MBExportVersion;
    const auto &rows = model_.MBExportOutput.Grid;
    // Rows can differ in length. The longest sets the column count, and a shorter row leaves its
    // last cells without items.
    int cols = 0;
    for (const QStringList &r : rows)
        cols = std::max(cols, int(r.size()));
    grid_->clear();
    grid_->setRowCount(int(rows.size()));
    grid_->setColumnCount(cols);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
    if (model_.MBExportSaveEnabled)
        grid_->resizeColumnsToContents();
    if (memo_->toPlainText() != model_.MBExportOutput.Text)
        memo_->setPlainText(model_.MBExportOutput.Text);
}

// Built in code instead of from a form, with its captions set here, so it needs no Init.
TGwPlcExportPage::TGwPlcExportPage(TPCBSetupModel &model, QWidget *parent) : QWidget(parent), model_(model)
{
    auto *l = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    create_ = new QPushButton(X("GenBtn"), this);
    create_->setObjectName(QStringLiteral("ExportCreateButton"));
    save_ = new QPushButton(X("SaveBtn"), this);
    save_->setObjectName(QStringLiteral("ExportSaveButton"));
    buttons->addWidget(create_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    l->addLayout(buttons);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("ExportMemo"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    l->addWidget(memo_, 1);
    connect(create_, &QPushButton::clicked, this, [this] { model_.CreatePlcExport(); });
    connect(save_, &QPushButton::clicked, this, [this] { SaveClick(); });
}

void TGwPlcExportPage::Refresh()
{
    save_->setEnabled(model_.PlcExportSaveEnabled);
    // There is no version number here, so the text itself is compared; setting an equal one would
    // lose the scroll position and the selection.
    if (memo_->toPlainText() != model_.PlcExportText)
        memo_->setPlainText(model_.PlcExportText);
}

void TGwPlcExportPage::SaveClick()
{
    const QString path =
        GwChooseSaveFile(TGwSaveRequest{LngText(QStringLiteral("WindowTexts/XmlCsvFilter")), QStringLiteral("xml"),
                                        model_.ExportFileName(QStringLiteral("xml"))});
    if (path.isEmpty())
        return;
    // The bytes depend on the text alone: another extension chosen in the dialog changes the
    // file's name, not its content.
    GwSaveFileBytes(path, PlcExportFileBytes(model_.PlcExportText), this);
}
