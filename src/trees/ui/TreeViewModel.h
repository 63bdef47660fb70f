// The tree item model as a window shows it: node pictures and the signal-strength pictures of
// the info columns.
#pragma once

#include "trees/TreeModel.h"

class TTreeViewModel : public TTreeModel {
    Q_OBJECT
public:
    using TTreeModel::TTreeModel;
    QVariant data(const QModelIndex &index, int role) const override;
};
