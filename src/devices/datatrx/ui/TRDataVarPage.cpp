/*
 * Presents the variable records in a table and turns add, edit and delete clicks into model calls
 * or an EditRequested signal. The base page supplies the table and the selection, and this class
 * binds its own view to them. Show reloads the table, then sets the count and the buttons from the
 * model.
 */
#include "devices/datatrx/ui/TRDataVarPage.h"

#include "ui_TRDataVarPage.h"

#include <QPushButton>
#include <QTableView>

using namespace TrDataPage;

TTRDataVarPage::TTRDataVarPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent)
    : TTRDataRecordPage(TTrDataRecordTable::Variables, model, host, parent), ui_(std::make_unique<Ui::TTRDataVarPage>())
{
    ui_->setupUi(this);
    BindView(ui_->VarTable);
    SetTexts();
    Connect();
}

TTRDataVarPage::~TTRDataVarPage() = default;

void TTRDataVarPage::SetTexts()
{
    ui_->VarListGroup->setTitle(L("ObjData/Variables/List"));
    ui_->VarCountLabel->setText(L("ObjData/Variables/VarCount"));
    ui_->VarEditButton->setText(L("ObjData/Variables/VarEditConfig"));
}

void TTRDataVarPage::Connect()
{
    connect(ui_->VarAddButton, &QPushButton::clicked, this, Edited([this] {
                // The table is refreshed before Select so that the new record has a row to select.
                // A null record skips the selection and the editor.
                if (TZRF8CfgRecord *rec = m_.AddVariable()) {
                    table_->Refresh();
                    Select(rec);
                    emit EditRequested(rec);
                }
            }));
    connect(ui_->VarEditButton, &QPushButton::clicked, this, [this] {
        if (!host_.PageLoading())
            emit EditRequested(Selected());
    });
    // The index only proves that a row was hit; the record comes from the selection.
    connect(ui_->VarTable, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (!host_.PageLoading() && i.isValid())
            emit EditRequested(Selected());
    });
    connect(ui_->VarDelButton, &QPushButton::clicked, this, Edited([this] { m_.RemoveVariable(); }));
}

void TTRDataVarPage::Show()
{
    Reload();
    SetTextKept(ui_->VarCountEdit, QString::number(m_.VarCount()));
    ui_->VarDelButton->setEnabled(m_.CanRemoveVar());
    ui_->VarAddButton->setEnabled(m_.CanAddVar());
    SetVisibleKept(ui_->VarEditButton, Selected() != nullptr);
}
