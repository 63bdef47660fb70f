/*
 * Shows the raw states of a light sensor for developers and passes their choices on to the two
 * models it refers to. The owner pushes data in through ShowEnables and ShowStates and collects
 * the enables with FillEnables, while clicks either change a model directly or are reported by a
 * signal. The panel keeps no copy of the states, so what it shows is as fresh as the last call.
 */
#include "devices/lightreg/ui/TrVzDevPanel.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devices/lightreg/ui/TrVzPageHelpers.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "ui_TrVzDevPanel.h"

#include <QHeaderView>
#include <QTableWidgetItem>

using S = TTrVzStateModel;

TTrVzDevPanel::TTrVzDevPanel(TTrVzSetupModel &model, TTrVzStateModel &state, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVzDevPanel>()), m_(model), state_(state)
{
    ui_->setupUi(this);
    QTableWidget *grid = ui_->PirStateGrid;
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    ui_->ReadStateButton2->setText(
        LngText(m_.Prvek() ? m_.Prvek()->lngSoubor : nullptr, QStringLiteral("Buttons/Read")));

    // The click is passed on as the panel's own signal. Qt sends clicked for the user's action but
    // not for setChecked, so a box set from the program does not report itself as an edit.
    for (QCheckBox *b : {ui_->PirEnabled0Box, ui_->PirEnabled1Box, ui_->PirEnabled2Box})
        connect(b, &QCheckBox::clicked, this, &TTrVzDevPanel::EnablesClicked);
    connect(ui_->ControlFcCombo, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { state_.SetFunctionCode(t); });
    connect(ui_->ControlUni0Combo, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { state_.SetButtonCode(t); });
    connect(ui_->ReadStateButton2, &QPushButton::clicked, this, [this] {
        state_.ReadStates(int64_t(Clock().msec()));
        emit Edited();
    });
    // Online the memory is read again first; the window's state tick opens the viewer.
    connect(ui_->ShowCfgMemButton, &QPushButton::clicked, this, [this] {
        // Offline nothing is requested, and only the flag below is set.
        if (m_.Online() && m_.Prvek()) {
            m_.Prvek()->MemConfig.State = MemState::ReadRequested;
            DeviceWork::Left();
        }
        m_.ShowCfgMem = true;
    });
}

TTrVzDevPanel::~TTrVzDevPanel() = default;

void TTrVzDevPanel::ShowEnables(const std::array<bool, 3> &enables)
{
    const std::array<QCheckBox *, 3> boxes = {ui_->PirEnabled0Box, ui_->PirEnabled1Box, ui_->PirEnabled2Box};
    for (size_t i = 0; i < 3; ++i)
        TrVzPage::SetChecked(boxes[i], enables[i]);
}

// Replaces only Enables; the other fields of b keep what the caller has put there.
void TTrVzDevPanel::FillEnables(TTrVzSetupModel::TPirBoxes &b) const
{
    b.Enables = {ui_->PirEnabled0Box->isChecked(), ui_->PirEnabled1Box->isChecked(), ui_->PirEnabled2Box->isChecked()};
}

void TTrVzDevPanel::ShowStates(const S::TPirState &ps, const S::TRegliState &rs, bool buttons)
{
    ui_->PirDebugLabel->setText(ps.DebugText);
    ui_->LightDebugLabel->setText(state_.LightDebugText());
    QTableWidget *grid = ui_->PirStateGrid;
    // Stops at the shorter of the view's rows and the grid's rows, so neither is overrun. Cells
    // are created on first use and later changed only when their text differs, which spares
    // needless repainting.
    for (size_t r = 0; r < ps.Grid.size() && int(r) < grid->rowCount(); ++r)
        for (int c = 0; c < 2; ++c) {
            const QString &t = c == 0 ? ps.Grid[r].first : ps.Grid[r].second;
            QTableWidgetItem *item = grid->item(int(r), c);
            if (!item)
                grid->setItem(int(r), c, new QTableWidgetItem(t));
            else if (item->text() != t)
                item->setText(t);
        }
    ui_->RegliDebugLabel->setText(rs.DebugText);
    ui_->CmdDebugLabel->setText(state_.LastCommandText);
    // The caller decides whether Read may be pressed; the other controls of the panel are not
    // affected.
    ui_->ReadStateButton2->setEnabled(buttons);
}
