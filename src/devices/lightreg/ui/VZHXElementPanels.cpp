/*
 * Moves the shared setting widgets into three panels, all in the constructor. Adding a widget to a
 * layout also changes its parent, so afterwards they belong to this page and are shown or hidden
 * with its panels.
 */
#include "devices/lightreg/ui/VZHXElementPanels.h"

#include "ui_VZHXElementPanels.h"

TVZHXElementPanels::TVZHXElementPanels(const std::function<QWidget *(const char *name)> &shared, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TVZHXElementPanels>())
{
    ui_->setupUi(this);
    ui_->SearchModeLayout->addWidget(shared("SearchModeLabel"));
    ui_->SearchModeLayout->addWidget(shared("SearchCombo"), 1);
    // Rows 1 and 2 leave row 0 to the caption.
    ui_->RetrLayout->addWidget(shared("RetrActiveBox"), 1, 0);
    ui_->RetrLayout->addWidget(shared("RetrGroupCombo"), 2, 0);
    // Before the stretch that keeps them at the left.
    ui_->ManualLayout->insertWidget(0, shared("ManProgBox"));
    ui_->ManualLayout->insertWidget(1, shared("ManControlBox"));
}

TVZHXElementPanels::~TVZHXElementPanels() = default;

QWidget *TVZHXElementPanels::SearchPanel() const { return ui_->SearchModePanel; }

QWidget *TVZHXElementPanels::RetrPanel() const { return ui_->RetrPanel; }

QWidget *TVZHXElementPanels::ManualPanel() const { return ui_->ManualPanel; }
