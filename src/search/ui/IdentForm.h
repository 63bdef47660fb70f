// The listening (identification) window: a non-modal tool window over TIdentTable that shows
// the transmitters heard on air, with the filter tabs, the option menu and the buttons that
// select a row's device in the tree, add it to the project or erase the row. A row dragged
// from its grid carries the heard device's ID in a format of its own (kHeardDeviceMime), which
// the project tree takes (THeardDeviceDropTarget).
#pragma once

#include "search/IdentTable.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TIdentForm;
}
class QActionGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QTableWidget;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTableView;
class QTimer;
class QToolButton;
class TRF868SnifferKernel;

// The drag format of a heard device: its ID as six hexadecimal digits.
inline constexpr char kHeardDeviceMime[] = "application/x-fendral-heard-device";

// The table's rows (slots in their grid rows 1..last used row) and eight columns.
class TIdentGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColBatt, ColRssi, ColRetr, ColID, ColName, ColType, ColState, ColTime, ColCount };
    explicit TIdentGridModel(TIdentTable &table, QObject *parent = nullptr);

    // Follows the table: rows added or removed, changed slots signalled (their Change cleared).
    void Refresh();
    void ApplyTexts();
    std::function<double()> Now;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The icon of a cell (a TIdentTable::Icon), 0 for none.
    int CellIcon(const QModelIndex &index) const;
    // The grid row (1-16) shown as selected by its ID cell's icon, 0 for none.
    void SetSelectedRow(int row);
    int SelectedRow = 0;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    QString CellText(const TIdentRec &r, int column) const;
    TIdentTable &table_;
    int rows_ = 0;
    QString headers_[ColCount];
    QString batteryGood_, batteryLow_, initMsg_;
};

class TIdentForm : public QWidget {
    Q_OBJECT
public:
    TIdentForm(TRF868SnifferKernel &sniffer, QWidget *owner);
    ~TIdentForm() override;

    TIdentTable &Table() { return table_; }
    TIdentGridModel *Model() const { return model_; }
    QTableView *Grid() const { return IdentGrid; }

    // --- hooks of the owner ---
    // The settings file the window reads at its opening (IdentLoadSettings) and writes at
    // its closing; none: defaults, nothing written.
    QString IniFileName;
    std::function<bool()> Connected;
    // A one-line text query (caption, prompt, text in and out); true on OK.
    std::function<bool(const QString &caption, const QString &prompt, QString &text)> InputQuery;
    // The transmitter channel of an ID typed in "add transmitter": the project's or a heard
    // device's, else one made as heard on air; null when the ID names no transmitter.
    std::function<TZRF8Object *(int32_t id)> HeardTxForID;
    // A project device selected in the tree by ID; true when found.
    std::function<bool(int32_t id)> SelectInTree;
    // The heard device of this ID joins the project.
    std::function<void(int32_t id)> AddToProject;
    // The transmitter channel a drag from the project or left tree brings (null for another
    // source or a node that is no transmitter).
    std::function<TZRF8Object *(const QObject *dragSource)> DragSourceObject;

    // Options of the window's opening (bits of ShowIdentForm: 0x02 reset slot 16, 0x04 compact,
    // 0x08 full, 0x10 filter none, 0x20 take project devices, 0x40 take new devices).
    void ApplyOptions(uint32_t options);
    // A received telegram with the device of its sender.
    int32_t AddMessage(const TZRF8Message *msg, TZRF8Object *object) { return table_.AddMessage(msg, object, false); }
    // A transmitter channel dropped on the window joins its table whatever the filter says;
    // the slot taken, -1 for none.
    int32_t ObjectDropped(TZRF8Object *object);
    // The device ID of the selected row, 0 for none.
    int32_t IdentSelectedID() const;
    // One refresh of the 200 ms timer: names, header, listen mode, rows, buttons.
    void IdentRefresh();
    void LngApplyTexts();
    // The settings file's section: the width, column widths and options.
    void IdentLoadSettings();
    void IdentSaveSettings();
    const TIdentSettings &Settings() const { return settings_; }
    // The developer's "add transmitter": asks for an ID and puts its transmitter in the table
    // whatever the filter; the slot taken, -1 for none.
    int32_t IdentAddTx();
    bool Compact() const { return compact_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TOptionItem {
        QAction *action;
        uint32_t *bits;
        uint32_t bit;
    };
    void SelectedToTree();
    void BuildOptionMenu();
    void ConnectControls();
    void AddOption(const char *name, const char *text, uint32_t *bits, uint32_t bit);
    void OptionsVisibility();
    void ClearItemState();
    void SyncOptionChecks();
    void SelectedPanel(const TIdentRec *r);
    void IdentLayout();

    std::unique_ptr<Ui::TIdentForm> ui_;
    TRF868SnifferKernel &sniffer_;
    TIdentTable table_;
    TIdentGridModel *model_ = nullptr;
    QTimer *IdentRefreshTimer = nullptr;
    QLabel *IdentHeaderLabel = nullptr;
    QProgressBar *IdentHeaderProgress = nullptr;
    QLabel *IdentFilterLabel = nullptr;
    QTabBar *IdentFiltrTabControl = nullptr;
    QToolButton *IdentAdvanceButton = nullptr;
    QMenu *IdentConfigPopup = nullptr;
    QTableView *IdentGrid = nullptr;
    QPushButton *IdentInfoLeftButton = nullptr;
    QPushButton *IdentInfoAddButton = nullptr;
    QPushButton *IdentInfoDeleteButton = nullptr;
    QGroupBox *IdentInfoGroup = nullptr;
    QGroupBox *IdentRssiGroup = nullptr;
    QTableWidget *IdentRssiGrid = nullptr;
    QMenu *IdentPopupSizeMenu = nullptr;
    QActionGroup *sizeGroup_ = nullptr;
    QAction *clearAction_ = nullptr;
    std::vector<TOptionItem> options_;
    TIdentSettings settings_;
    bool compact_ = false;
    bool syncing_ = false;
    std::array<int, 4> layoutShape_{-1, -1, -1, -1};
    bool refreshing_ = false;
};

// Takes a heard device dropped on a tree view's viewport (only the heard-device format; other
// drags pass on to the view).
class THeardDeviceDropTarget : public QObject {
    Q_OBJECT
public:
    THeardDeviceDropTarget(QWidget *viewport, std::function<void(int32_t id)> onDrop);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(int32_t id)> onDrop_;
};
