#include "devices/dali/ui/DaliDiagTab.h"

#include "base/ui/ControlHelpers.h"
#include "devices/dali/DaliDiagCmd.h"
#include "devices/dali/DaliSearch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QComboBox *ChoiceCombo(TDaliDiagList list, const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (const TDaliDiagChoice &row : DaliDiagChoices(list))
        c->addItem(row.Text, row.Value);
    c->setCurrentIndex(DaliDiagDefaultRow(list));
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

} // namespace

TDaliDiagTab::TDaliDiagTab(TDALISEARCH &search, QWidget *parent) : QWidget(parent), search_(search)
{
    setObjectName(QStringLiteral("tsDaliDiag"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    read_ = new QPushButton(QStringLiteral("ReadData"), this);
    read_->setObjectName(QStringLiteral("DDiagReadDrvDataBtn"));
    reset_ = ChoiceCombo(TDaliDiagList::PowerReset, "DDiagCmdRstPwrCombo", this);
    test_ = ChoiceCombo(TDaliDiagList::Test, "DDiagCmdTestCombo", this);
    tim_ = ChoiceCombo(TDaliDiagList::Tim9Pa2, "DDiagCmdTIM9PA2Combo", this);
    clear_ = ChoiceCombo(TDaliDiagList::Clear, "DDiagCmdClearCombo", this);
    send_ = new QPushButton(QStringLiteral("DiagCmd"), this);
    send_->setObjectName(QStringLiteral("DDiagCmd1Btn"));
    top->addWidget(read_);
    top->addSpacing(12);
    for (QWidget *w : {static_cast<QWidget *>(reset_), static_cast<QWidget *>(test_), static_cast<QWidget *>(tim_),
                       static_cast<QWidget *>(clear_), static_cast<QWidget *>(send_)})
        top->addWidget(w);
    top->addStretch(1);
    main->addLayout(top);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("DDiagDataGrid"));
    grid_->setColumnCount(6);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Rec"), QStringLiteral("Data"), QStringLiteral("Name"),
                                      QStringLiteral("Value"), QStringLiteral("Raw"), QStringLiteral("Description")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    main->addWidget(grid_, 1);
    // A column narrowed by hand comes back to its widest text.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int col) {
        const QTableWidgetItem *head = grid_->horizontalHeaderItem(col);
        GridAutoSizeCol(grid_, col, 0, head ? head->text() : QString());
    });
    connect(read_, &QPushButton::clicked, this, [this] {
        search_.dDiagRead();
        DiagGridUpdate();
    });
    connect(reset_, &QComboBox::activated, this, [this] { ResetChanged(); });
    connect(send_, &QPushButton::clicked, this, [this] { DaliDiagSend(search_, CommandWord()); });
    // The test, timer and clearing lists wait hidden until the developer picks a diagnostic command.
    test_->hide();
    tim_->hide();
    clear_->hide();
}

void TDaliDiagTab::ResetChanged()
{
    // A power reset of the bus is a command of its own; the other lists only count without one.
    const bool noReset = reset_->currentData().toUInt() == 0;
    test_->setVisible(noReset);
    tim_->setVisible(noReset);
    clear_->setVisible(noReset);
}

uint32_t TDaliDiagTab::CommandWord() const
{
    return DaliDiagCmdWord(reset_->currentData().toUInt(), test_->currentData().toUInt(), tim_->currentData().toUInt(),
                           clear_->currentData().toUInt());
}

void TDaliDiagTab::DiagGridUpdate()
{
    const std::vector<TDaliDiagRow> rows = search_.dDiagRows();
    if (grid_->rowCount() != int(rows.size()))
        grid_->setRowCount(int(rows.size()));
    bool changed = false;
    for (int r = 0; r < int(rows.size()); ++r) {
        const TDaliDiagRow &row = rows[size_t(r)];
        const QString cells[6] = {row.recId, row.recData, row.name, row.value, row.raw, row.desc};
        for (int c = 0; c < 6; ++c) {
            QTableWidgetItem *it = grid_->item(r, c);
            if (!it) {
                grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
                changed = true;
            } else if (it->text() != cells[c]) {
                it->setText(cells[c]);
                changed = true;
            }
        }
    }
    if (changed)
        grid_->resizeColumnsToContents();
}
