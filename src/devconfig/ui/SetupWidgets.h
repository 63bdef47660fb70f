// Widget helpers of the setup windows over the setup editing model (devconfig/ElementSetup.h):
// the caption and common buttons, the name edits, the manual-operation boxes, the search
// visibility combo, the retransmission box and combo, the object-state panel and the timing log.
//
// The Init helpers fill a control from the model and hook its change signal to the model once,
// so a window only calls them; what the user changes goes straight into the model's shadows.
// The model must live as long as the controls' window (a member of that window).
#pragma once

#include "devconfig/ElementSetup.h"

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
}
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class QWidget;

// ---- Caption and buttons ----
// The window caption (SetupWindowTitle: "Config/Setting" - device type > name (ID:…)); styles OK, Cancel and the advance
// switch. "???" without element.
QString GrGetFormCaption(TZRF8ElementSetup &setup, QAbstractButton *OKButton, QAbstractButton *CancelButton,
                         QAbstractButton *AdvanceBitBtn);
// Captions and glyphs of the edit windows' buttons; missing buttons are skipped.
void GrEditFormBtn(QAbstractButton *OKButton, QAbstractButton *CancelButton, QAbstractButton *CloseButton,
                   QAbstractButton *ApplyButton, QAbstractButton *ApplyToAllButton);
void GrAdvanceBtn(TZRF8ElementSetup &setup, QAbstractButton *AdvanceButton, bool AutoVisible, bool Visible);
bool AdvanceBtnClick(TZRF8ElementSetup &setup, QAbstractButton *sender);
void GrDevelopBtn(TZRF8ElementSetup &setup, QAbstractButton *DevelopButton, bool AutoVisible, bool Visible);
// Toggles the developer view; hides the button when autoHide and the view is now on. A given
// list shows the timing log while the developer view is on.
bool DevelopBtnClick(TZRF8ElementSetup &setup, QAbstractButton *sender, bool autoHide, QListWidget *aLogList);
void GrPresetBtn(QAbstractButton *PresetButton, bool Factory, bool nVisible);

// The heading of a channel's state group on a page of all channels: "Channel 2 "Hall" - State",
// the quotes only around a name the channel has.
QString ChannelStateCaption(const QString &channelWord, int32_t number, const QString &name, const QString &stateWord);

// ---- Names ----
// The edit (tag nameIndex + 1000) shows the shadow name; the label "Config/Label", or with
// altLabel "Config/Element" / "Config/Channel<n>". The edit's changes go to the shadow.
void GrNameInit(TZRF8ElementSetup &setup, int32_t nameIndex, QLabel *nameLabel, QLineEdit *nameEdit, bool altLabel);
void GrNameChange(TZRF8ElementSetup &setup, QLineEdit *sender);

// ---- Byte 27 ----
void GrBaseEnManInit(TZRF8ElementSetup &setup, QGroupBox *ManGroup, QCheckBox *ManProgBox, QCheckBox *ManControlBox);
void GrBaseEnSearchInit(TZRF8ElementSetup &setup, QGroupBox *SearchGroup, QLabel *SearchModeLabel,
                        QComboBox *SearchCombo);
// A manual box or the search combo changed: their tags say which bits of byte 27 they own.
void GrBaseEnClick(TZRF8ElementSetup &setup, QWidget *sender);
// The search combo's entries, the one place every setup window fills them: the three modes
// "Config/SearchMode" 0-2 (item data 0-2) and, when the device's byte 27 (readBaseEn, -1: not
// known) holds none of them (bits 7-6 = 00), a fourth entry with the byte as read
// ("Config/SearchModeOther", item data -1), so the window shows what the device holds and
// choosing that entry keeps it. The entry of the byte is selected.
void FillSearchModeCombo(QComboBox *combo, const pugi::xml_document *doc, int32_t readBaseEn);
// Byte 27 of the element's base memory, -1 when it has none.
int32_t ReadBaseEnOf(const TZRF8Element *element);

// ---- Retransmission ----
void GrRetrInitCombo(TZRF8ElementSetup &setup, QGroupBox *retrGroup, QCheckBox *retrActive, QComboBox *retrCombo);
// sender: the box, the combo, or null (only shows the model's word).
void GrRetrClickCombo(TZRF8ElementSetup &setup, QWidget *sender, QCheckBox *retrActive, QComboBox *retrCombo);

// The items of the retransmission combo: a few listed ones (the factory choice, a value no item
// has), then, once filled, every group 0-2047 times retransmitter 1-3, made when shown.
class TRetrComboModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void Clear();
    void AddListed(int32_t value, const QString &text);
    void InsertListed(int row, int32_t value, const QString &text);
    void FillGroups();
    bool Filled() const { return filled_; }
    // The row of the item with that value; -1 when none.
    int RowOf(int32_t value) const;
    int32_t ValueAt(int row) const;

private:
    std::vector<std::pair<int32_t, QString>> listed_;
    bool filled_ = false;
};

// ---- Object states ----
// Stops the timer, sets its interval (200 ms for 0, a negative value keeps it), resets the
// polling and starts the timer.
void ObjStateInit(TZRF8ElementSetup &setup, QTimer *stTimer, int32_t nInterval);
// The model's result bits, shown on the panel, warning label and read button.
uint32_t ObjStateProcess(TZRF8ElementSetup &setup, QWidget *stPanel, QLabel *stWarningLab,
                         QAbstractButton *stReadAllBtn);

// ---- Timing log ----
void LogTimeToLB(TZRF8ElementSetup &setup, QListWidget *aLogList, bool nVisible);
