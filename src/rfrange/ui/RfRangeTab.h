// The RF range page: a top panel with the scan button (or the offline note), the dBm switch,
// the legend and the table/graphic choice; below it one group per participant (row 0 the
// transceiver, rows 1-4 the devices placed from the project tree) and the drawing of their
// links. Everything shown comes from TRfRangeModel; the page maps clicks, drops and the
// window's refresh tick onto it.
#pragma once

#include "rfrange/RfRange.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TRfRangeTab;
}
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TRfRangeTab : public QWidget {
    Q_OBJECT
public:
    explicit TRfRangeTab(QWidget *parent = nullptr);
    ~TRfRangeTab() override;

    TRfRangeModel &Model() { return model_; }

    // The window's part: the element of the project tree's selection; the element a drag from
    // a tree carries (null: not from the project tree).
    std::function<TZRF8Element *()> TreeSelectedElement;
    std::function<TZRF8Element *(const QObject *source)> TreeDragElement;

    void LngApplyTexts();
    // DosahRefresh: the model, then every control.
    void Refresh();
    // A project was closed or replaced.
    void Reset();
    // The add button of a row: the project tree's selection placed there.
    void AddButtonClick(int row);
    // The route-to-range command: the element on row 4 with its repeaters below.
    void PlaceWithRoute(TZRF8Element *element);

    // The controls by row and tag (group 1000 + 100 x row; inner panel 10, name 11, ID 13,
    // retransmission 14/15, level panels 20-24, label pairs 31/32 .. 61/62, add 70, delete 71).
    QWidget *DosahControl(int row, int tag) const;
    // The row of a control or of one of its parents (-1 when none).
    static int DosahRowOf(const QObject *control);
    QPushButton *ScanButton() const { return DosahScanBtn; }
    QLabel *LocationImage() const { return DosahLocationImage; }

signals:
    // A row's device asked for its menu (a right click on the row).
    void rowMenuRequested(int32_t id, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    QGroupBox *BuildGroup(int row);
    void ScanClick();
    void ShowImage();

    std::unique_ptr<Ui::TRfRangeTab> ui_;
    TRfRangeModel model_;
    bool offlineNoteGiven_ = false;
    QPoint dragStart_;
    int dragRow_ = -1;

    QWidget *DosahHorniPanel = nullptr;
    QPushButton *DosahScanBtn = nullptr;
    // The offline note, wrapped onto as many lines as its width needs.
    QLabel *DosahOfflineMemo = nullptr;
    QCheckBox *DosahDBMBox = nullptr;
    std::array<QLabel *, 4> DosahLegendaPanel{};
    QRadioButton *DosahTabBox = nullptr;
    QRadioButton *DosahGrafBox = nullptr;
    QWidget *DosahStredPanel = nullptr;
    QLabel *DosahLocationImage = nullptr;
    std::array<QGroupBox *, 5> DosahDeviceGroup{};
};
