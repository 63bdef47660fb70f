// The devices of the main project as rows (ID, name, type), for the project's device list until
// the device trees come. Rows are the project's own elements; Sync() takes the list again after
// the project or its membership changed, RefreshDevice() redraws one row.
#pragma once

#include <QAbstractTableModel>
#include <vector>

class TZRF8Element;

class TProjectDevicesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColID, ColName, ColType, ColumnCount };

    explicit TProjectDevicesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Takes the project's device list again; resets the rows only when the list differs, else
    // redraws every row when redraw is set.
    void Sync(bool redraw);
    // Drops every row at once (the project is being replaced).
    void Clear();
    void RefreshDevice(const TZRF8Element *device);
    TZRF8Element *Device(const QModelIndex &index) const;
    // Header texts from the language file.
    void ApplyTexts();

private:
    std::vector<TZRF8Element *> rows_;
    QStringList headers_;
};
