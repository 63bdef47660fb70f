// The element box's settings in the DALI light sensor's setup window: the search mode, the
// retransmitter (the active box and the list of the word's group and retransmitter under one
// caption) and the manual options, each in a panel of its own that the window shows by its rule.
// The panels hold the shared element-settings widgets the window takes out of their groups; those
// keep their loading and saving.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TVZHXElementPanels;
}

class TVZHXElementPanels : public QWidget {
    Q_OBJECT
public:
    // shared gives the shared widget of that object name, out of the layout that placed it.
    TVZHXElementPanels(const std::function<QWidget *(const char *name)> &shared, QWidget *parent);
    ~TVZHXElementPanels() override;

    QWidget *SearchPanel() const;
    QWidget *RetrPanel() const;
    QWidget *ManualPanel() const;

private:
    std::unique_ptr<Ui::TVZHXElementPanels> ui_;
};
