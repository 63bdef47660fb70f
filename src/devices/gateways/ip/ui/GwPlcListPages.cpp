/*
 * Fills two list pages from the window model when they are built. The listen page keeps its rows
 * in the order of the model's ListenList, so a row's number is the index of the entry its tick
 * changes; the destination page just shows texts.
 */
#include "devices/gateways/ip/ui/GwPlcListPages.h"

#include "devices/gateways/ip/PCBSetupModel.h"
#include "ui_GwDestPage.h"
#include "ui_GwListenPage.h"

#include <QListWidget>

TGwListenPage::TGwListenPage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), model_(model), ui_(std::make_unique<Ui::TGwListenPage>())
{
    ui_->setupUi(this);
    QListWidget *list = ui_->ListenCheckList;
    connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem *it) {
        const int row = list->row(it);
        if (!filling_ && row >= 0 && size_t(row) < model_.ListenList.size())
            model_.ListenList[size_t(row)].Checked = it->checkState() == Qt::Checked;
    });
    // Setting a check state emits itemChanged too; the flag keeps this filling from being written
    // back as the user's ticks.
    filling_ = true;
    for (const TGwListenItem &i : model_.ListenList) {
        auto *it = new QListWidgetItem(i.Text, list);
        it->setCheckState(i.Checked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

TGwListenPage::~TGwListenPage() = default;

TGwDestPage::TGwDestPage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TGwDestPage>())
{
    ui_->setupUi(this);
    for (const TGwDestItem &d : model.DestList)
        ui_->DestList->addItem(d.Text);
}

TGwDestPage::~TGwDestPage() = default;
