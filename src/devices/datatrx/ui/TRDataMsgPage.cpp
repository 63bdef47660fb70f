/*
 * Lists the messages of one kind and turns button presses and double clicks into calls on the
 * setup model. Adding and cloning refresh the table and select the new record, while the editor is
 * only asked for, through EditRequested. Show rebuilds the table and enables the buttons that fit
 * the selection.
 */
#include "devices/datatrx/ui/TRDataMsgPage.h"

#include "devices/datatrx/TRDataRecords.h"
#include "ui_TRDataMsgPage.h"

#include <QLayout>
#include <QPushButton>
#include <QTableView>

TTRDataMsgPage::TTRDataMsgPage(TTrDataRecordTable::TKind kind, TTrDataSetupModel &model, TTRDataPageHost &host,
                               QWidget *parent)
    : TTRDataRecordPage(kind, model, host, parent), ui_(std::make_unique<Ui::TTRDataMsgPage>()),
      type_(kind == TTrDataRecordTable::TxMessages ? TrDataRecType::TxMsg : TrDataRecType::RxMsg)
{
    ui_->setupUi(this);
    // The form's names are the kind's: "MsgAddButton" becomes "TxMsgAddButton" or "RxMsgAddButton".
    const QString prefix = kind == TTrDataRecordTable::TxMessages ? QStringLiteral("Tx") : QStringLiteral("Rx");
    // ui_ holds pointers, so the code goes on using ui_->MsgAddButton after the object's name has
    // changed.
    for (QObject *o : findChildren<QObject *>())
        if (o->objectName().startsWith(QLatin1String("Msg")))
            o->setObjectName(prefix + o->objectName());
    BindView(ui_->MsgTable);
    SetTexts();
    Connect();
}

TTRDataMsgPage::~TTRDataMsgPage() = default;

void TTRDataMsgPage::SetTexts()
{
    ui_->MsgListGroup->setTitle(L(type_ == TrDataRecType::TxMsg ? "ObjData/Msgs/TxList" : "ObjData/Msgs/RxList"));
    ui_->MsgAddButton->setText(L("ObjData/Msgs/AddBtn"));
    ui_->MsgCloneButton->setText(L("ObjData/Msgs/CloneBtn"));
    ui_->MsgDelButton->setText(L("ObjData/Msgs/DelBtn"));
    ui_->MsgEditButton->setText(L("ObjData/Variables/VarEditConfig"));
}

void TTRDataMsgPage::Add()
{
    // When AddMsg returns null, nothing is selected and no editor is asked for. The refresh comes
    // before Select so that the new record is already among the table's rows.
    if (TZRF8CfgRecord *rec = m_.AddMsg(type_)) {
        table_->Refresh();
        Select(rec);
        emit EditRequested(rec);
    }
}

void TTRDataMsgPage::Connect()
{
    connect(ui_->MsgAddButton, &QPushButton::clicked, this, Edited([this] { Add(); }));
    connect(ui_->MsgCloneButton, &QPushButton::clicked, this, Edited([this] {
                if (TZRF8CfgRecord *rec = m_.CloneMsg(Selected())) {
                    table_->Refresh();
                    Select(rec);
                }
            }));
    connect(ui_->MsgDelButton, &QPushButton::clicked, this, Edited([this] {
                TZRF8CfgRecord *rec = Selected();
                m_.DeleteMsg(rec);
            }));
    // Asking for the editor changes no record here, so just the loading state is checked.
    connect(ui_->MsgEditButton, &QPushButton::clicked, this, [this] {
        if (!host_.PageLoading())
            emit EditRequested(Selected());
    });
    // A double click on a record edits it; where no record is selected it adds one.
    connect(ui_->MsgTable, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (host_.PageLoading())
            return;
        host_.TakePending();
        if (i.isValid() && Selected()) {
            emit EditRequested(Selected());
            return;
        }
        // PageEdited is reported after an add but not after the editor request above, which has
        // changed nothing yet.
        Add();
        host_.PageEdited();
    });
}

void TTRDataMsgPage::Show()
{
    // Reloading first makes the buttons follow the selection as it stands in the rebuilt table.
    // Cloning needs both a selected record and room for one more.
    Reload();
    const bool selected = Selected() != nullptr;
    ui_->MsgAddButton->setEnabled(m_.CanAddMsg(type_));
    ui_->MsgCloneButton->setEnabled(selected && m_.CanAddMsg(type_));
    ui_->MsgDelButton->setEnabled(selected);
    ui_->MsgEditButton->setEnabled(selected);
}
