/*
 * Shows one block of bytes in two linked tables, as hex digits and as characters. The model holds
 * the data and the tables only mirror its texts: SetData loads the model and FillGrids draws it,
 * then eventFilter hands key presses to HexKey or CharKey, which change the model, redraw that
 * byte in both tables and move the cursor through SelectCell. The bytes the caller reads back
 * change only when OK is clicked. ServiceMemEdit runs the window on an object's configuration or a
 * device memory and applies the result.
 */
#include "devtools/ui/MemEditForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devtools/ui/ModalRunner.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "ui_MemEditForm.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

TPametEditForm::TPametEditForm(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::TPametEditForm>())
{
    ui_->setupUi(this);
    ui_->ClearButton->setText(LngText(QStringLiteral("DevTools/MemEditRestore")));
    setWindowTitle(LngTextDef(QStringLiteral("DevTools/MemEditTitle"), QStringLiteral("Mem Edit")));
    ui_->OKButton->setText(LngText(QStringLiteral("Buttons/OK")));
    ui_->CancelButton->setText(LngText(QStringLiteral("Buttons/Cancel")));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The hex table starts with an unnamed address column, so byte column c is table column c + 1
    // there, but column c in the character table.
    QStringList hexHead{QString()}, charHead;
    for (int c = 0; c < THexEditModel::Columns; ++c) {
        hexHead << QStringLiteral(" ") + QString::number(c, 16).toUpper();
        charHead << QString::number(c, 16).toUpper();
    }
    ui_->SGData->setColumnCount(17);
    ui_->SGData->setHorizontalHeaderLabels(hexHead);
    ui_->ASCIIGrid->setColumnCount(16);
    ui_->ASCIIGrid->setHorizontalHeaderLabels(charHead);
    for (QTableWidget *g : {ui_->SGData, ui_->ASCIIGrid}) {
        g->setFont(fixed);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        g->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 6);
        // The filter sees a key press before the table does, so typing never reaches the table's
        // own key handling once it is consumed.
        g->installEventFilter(this);
    }
    const int cell = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("WW")) + 10;
    ui_->SGData->setColumnWidth(0, std::max(40, QFontMetrics(fixed).horizontalAdvance(QStringLiteral("0000")) + 10));
    for (int c = 1; c < 17; ++c)
        ui_->SGData->setColumnWidth(c, cell);
    for (int c = 0; c < 16; ++c)
        ui_->ASCIIGrid->setColumnWidth(c, QFontMetrics(fixed).horizontalAdvance(QStringLiteral("W")) + 8);
    ui_->SGData->setMinimumWidth(ui_->SGData->columnWidth(0) + 16 * cell + 24);
    ui_->ASCIIGrid->setFixedWidth(16 * ui_->ASCIIGrid->columnWidth(0) + 4);

    connect(ui_->OKButton, &QPushButton::clicked, this, [this] {
        // Edits live in the model until this point; after Cancel, hexData_ still holds what
        // SetData was given.
        hexData_ = model_.ReadBack();
        accept();
    });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->ClearButton, &QPushButton::clicked, this, [this] {
        model_.Fill();
        FillGrids();
    });
    connect(ui_->SGData, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        // Digits belong to the cell they were typed in. Without this, a half-typed byte would run
        // on into the next cell.
        pending_.clear();
        if (!disableSelect_ && col >= 1)
            SelectCell(row, col - 1);
    });
    // No address column here, so the column needs no shift. SelectCell moves the hex table as
    // well, and its handler above then drops the pending digits.
    connect(ui_->ASCIIGrid, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
        if (!disableSelect_ && col >= 0)
            SelectCell(row, col);
    });
    connect(ui_->SGData->verticalScrollBar(), &QScrollBar::valueChanged, ui_->ASCIIGrid->verticalScrollBar(),
            &QScrollBar::setValue);
    ui_->ExportCmdCombo->addItems(THexEditModel::ExportItems());
    connect(ui_->ExportCmdCombo, &QComboBox::activated, this, [this](int item) {
        // The list serves as a menu, so it returns to its first entry after a choice. Only a
        // user's choice emits activated, so this reset does not call the handler again.
        ui_->ExportCmdCombo->setCurrentIndex(0);
        Export(item);
    });
    ui_->ExportCmdCombo->setVisible(false);
    ui_->ExportDataMemo->setVisible(false);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TPametEditForm::~TPametEditForm() = default;

void TPametEditForm::SetData(const std::vector<uint8_t> &bytes, int32_t baseAddr, bool exportEnabled)
{
    hexData_ = bytes;
    model_.SetData(bytes, baseAddr);
    ui_->ExportCmdCombo->setVisible(exportEnabled);
    FillGrids();
}

void TPametEditForm::FillGrids()
{
    // Changing the rows can move the current cell; the guard keeps those signals from selecting
    // cells while the tables are half filled.
    disableSelect_ = true;
    const int rows = model_.RowCount();
    ui_->SGData->setRowCount(rows);
    ui_->ASCIIGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        auto *addr = new QTableWidgetItem(model_.RowAddrText(r));
        addr->setFlags(Qt::ItemIsEnabled);
        ui_->SGData->setItem(r, 0, addr);
        for (int c = 0; c < THexEditModel::Columns; ++c)
            RefreshCell(r, c);
    }
    disableSelect_ = false;
    pending_.clear();
    // The first byte need not sit in the first column: with a base address of 13h and a grid
    // starting at 10h, column 3 is selected.
    SelectCell(0, (model_.BaseAddr() - model_.GridAddr()));
}

void TPametEditForm::RefreshCell(int row, int col)
{
    auto set = [](QTableWidget *g, int r, int c, const QString &text) {
        QTableWidgetItem *item = g->item(r, c);
        // Items are created on the first fill and reused afterwards, so a later refresh changes
        // only the text.
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            g->setItem(r, c, item);
        }
        item->setText(text);
    };
    set(ui_->SGData, row, col + 1, model_.Cell(row, col));
    set(ui_->ASCIIGrid, row, col, model_.CharCell(row, col));
}

void TPametEditForm::SelectCell(int row, int col)
{
    // Each setCurrentCell emits currentCellChanged, whose handler would call back into this
    // method.
    disableSelect_ = true;
    ui_->SGData->setCurrentCell(row, col + 1);
    ui_->ASCIIGrid->setCurrentCell(row, col);
    disableSelect_ = false;
    ui_->AddressLabel->setText(model_.AddressText(row, col));
}

// True means the key is used up; false leaves it to the table.
bool TPametEditForm::HexKey(QKeyEvent *key)
{
    const int row = ui_->SGData->currentRow();
    const int col = ui_->SGData->currentColumn() - 1;
    // The address column gives col -1 and takes no input.
    if (row < 0 || col < 0)
        return false;
    // Tested before the printable check, which these keys would fail.
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
        pending_.clear();
        model_.SetCellText(row, col, QString());
        RefreshCell(row, col);
        return true;
    }
    const QString text = key->text();
    if (text.size() != 1 || !text[0].isPrint()) {
        if (key->key() == Qt::Key_Escape) {
            // Using the key up here keeps Escape from closing the dialog.
            pending_.clear();
            return true;
        }
        return false; // arrows and the like move the cursor
    }
    QChar c = text[0];
    if (!THexEditModel::AcceptHexKey(c)) {
        pending_.clear(); // acts as Escape
        return true;
    }
    // The whole text typed so far is passed each time: "4", then "4F". The cursor moves on once
    // the model reports it complete.
    pending_ += c;
    const bool complete = model_.SetCellText(row, col, pending_);
    RefreshCell(row, col);
    if (complete) {
        int r = row, cc = col;
        model_.NextCell(r, cc);
        SelectCell(r, cc);
        // Needed even though a cursor move clears the digits: if NextCell stays on the same cell,
        // no change signal comes.
        pending_.clear();
    }
    return true;
}

bool TPametEditForm::CharKey(QKeyEvent *key)
{
    const int row = ui_->ASCIIGrid->currentRow();
    const int col = ui_->ASCIIGrid->currentColumn();
    const QString text = key->text();
    // TypeChar stands last because it changes the model, so it must run only with a valid cell and
    // a single character.
    if (row < 0 || col < 0 || text.size() != 1 || !model_.TypeChar(row, col, text[0]))
        return false;
    RefreshCell(row, col);
    int r = row, c = col;
    model_.NextCell(r, c);
    SelectCell(r, c);
    return true;
}

bool TPametEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui_->SGData && HexKey(key))
            return true;
        if (watched == ui_->ASCIIGrid && CharKey(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPametEditForm::Export(int item)
{
    const QString text = model_.ExportText(item);
    // With nothing to export, the clipboard keeps its content and no message appears.
    if (text.isEmpty())
        return;
    ui_->ExportDataMemo->setPlainText(text);
    if (QClipboard *clip = QGuiApplication::clipboard())
        clip->setText(text);
    Prompt().Ask(TPromptKind::Information, windowTitle(), LngText(QStringLiteral("WindowTexts/CopiedToClipboard")),
                 TPromptAnswer::Ok);
}

bool ServiceMemEdit(QWidget *parent, TZRF8Element *element, TZRF8Object *object, int32_t tag, bool exportEnabled)
{
    if (!element)
        return false;
    TPametEditForm form(parent);
    // Only the configuration edit needs the object; for other tags it may be null.
    if (tag == -1) {
        if (!object)
            return false;
        form.SetData(object->MemConfig, 0, exportEnabled);
        if (RunModal(form) != QDialog::Accepted)
            return false;
        ApplyObjectConfigEdit(*object, form.HexData());
        element->ZmenaZobrazeni = true;
        return true;
    }
    TZRF8Mem *mem = element->GetMemP(tag);
    if (!mem)
        return false;
    form.SetData(mem->Mem, 0, exportEnabled);
    if (RunModal(form) != QDialog::Accepted)
        return false;
    // The result is that of the apply step, so OK alone does not guarantee true.
    return ApplyServiceMemEdit(*element, tag, form.HexData());
}
