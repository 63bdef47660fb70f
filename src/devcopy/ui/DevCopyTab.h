// The device copy tab of the main window over the device copy model: the mode tabs, the source
// and destination panels (set from the project tree's selection or by a drop), the start button,
// the grid of copy items, the grids of the received and sent links, and the developer panel
// with the compiled text. Controls carry the tags by which the copy's parts are known (100-199
// source, 200-299 destination, 180-183 mode, 190 start, 301-302 items, 399-502 links, 600-603
// developer panel); a drop is routed by the hundreds of the target's tag.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TDevCopyTab;
}
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabBar;
class QTableWidget;
class TZRF8DeviceCopy;
class TZRF8Element;
class TZRF8TxRecGridSetup;

class TDevCopyTab : public QWidget {
    Q_OBJECT
public:
    explicit TDevCopyTab(QWidget *parent = nullptr);
    ~TDevCopyTab() override;

    // The model, made on the first refresh of the tab.
    TZRF8DeviceCopy *DeviceCopy() const { return model_.get(); }

    // The window's part: the device selected in the project tree (an object's element), and the
    // device of a drag's source (null: the drag is refused).
    std::function<TZRF8Element *()> SelectedDevice;
    std::function<TZRF8Element *(const QObject *source)> DragDevice;

    // The refresh of the window's timer while the view shows: makes the model at the first call,
    // and redraws when the model changed.
    void DevCopyRefresh(bool developer);
    // Redraws from the model.
    void Show();
    void LngApplyTexts();

    // The set buttons by tag (105 source, 205 destination, 206 new virtual device).
    void DevCopySetBtnClick(int tag);
    // A device dropped on the control with the tag.
    bool DevCopyDrop(int tag, TZRF8Element *device);

signals:
    // The model was made (on the first refresh): its owner binds the copy's reports to it.
    void modelMade(TZRF8DeviceCopy *copy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StartClicked();
    void FillLinkGrid(QTableWidget *table, TZRF8TxRecGridSetup &grid);

    std::unique_ptr<Ui::TDevCopyTab> ui_;
    std::unique_ptr<TZRF8DeviceCopy> model_;
    std::unique_ptr<TZRF8TxRecGridSetup> inGrid_, outGrid_;
    QTabBar *modeTabs_ = nullptr;
    QLabel *modeLabel_ = nullptr;
    QWidget *srcPanel_ = nullptr, *dstPanel_ = nullptr;
    QLabel *srcLabel_ = nullptr, *srcName_ = nullptr, *srcNote_ = nullptr;
    QLabel *dstLabel_ = nullptr, *dstName_ = nullptr, *dstNote_ = nullptr;
    QPushButton *srcSet_ = nullptr, *dstSet_ = nullptr, *dstVirtual_ = nullptr, *start_ = nullptr;
    QGroupBox *itemsGroup_ = nullptr;
    QTableWidget *items_ = nullptr;
    QSplitter *linksPanel_ = nullptr;
    QGroupBox *inGroup_ = nullptr, *outGroup_ = nullptr;
    QTableWidget *inTable_ = nullptr, *outTable_ = nullptr;
    QWidget *debugPanel_ = nullptr;
    bool developer_ = false; // the developer functions: the items' raw columns
    QPlainTextEdit *debugMemo_ = nullptr;
    QListWidget *debugList_ = nullptr;
    QLabel *result_ = nullptr;
};
