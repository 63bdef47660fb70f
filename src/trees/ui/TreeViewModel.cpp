/*
 * Turns the base model's image numbers into icons for column 0 and the signal column; other
 * columns get no decoration, and other roles pass through unchanged.
 */
#include "trees/ui/TreeViewModel.h"

#include "trees/ui/TreePictures.h"

QVariant TTreeViewModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole) {
        if (index.column() == 0)
            return TreePicture(TTreeModel::data(index, ImageRole).toInt(), TTreeModel::data(index, StateRole).toInt());
        if (index.column() == 1 + InfoCol::Rssi)
            return SignalPictures(TTreeModel::data(index, ImagesRole).toUInt());
        return QVariant();
    }
    return TTreeModel::data(index, role);
}
