// The editor of one transmit or receive message of the data transceiver: its frame in hex and as
// escaped text (both edit the same bytes; typing is taken after a pause or on leaving the field),
// the macro panel that shows and rewrites the "%" macro at the caret, the transmit parameters H0-H6
// or the receive filter, the enabled state and the note. A view over TTrDataMsgEditModel: OK
// writes the record, Cancel leaves it untouched.
#pragma once

#include <QDialog>

#include "devices/datatrx/TRDataMsgEdit.h"

#include <memory>

namespace Ui {
class TTRDataMsgEditForm;
}

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

class TTRDataMsgEditForm : public QDialog {
    Q_OBJECT
public:
    TTRDataMsgEditForm(TTrDataMsgEditModel &model, QWidget *parent = nullptr);
    ~TTRDataMsgEditForm() override;

    TTrDataMsgEditModel &Model() { return model_; }
    // Redraws every control from the shadows.
    void MsgUpdate();
    // One tick of the macro timer: the panel follows the macro at the caret.
    void ShowMakroAtCaret();
    // Takes a typed frame at once (as leaving its field does).
    void TakePending();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BindForm();
    void SetTexts();
    void Connect();
    void FillLists();
    void FrameEdited(int32_t tag);
    void MakroChosen(TTrDataMsgEditModel::TMakroList list, QComboBox *combo);
    void OKButtonClick();
    QLineEdit *MakroField() const;
    QString Lng(const char *path) const;

    std::unique_ptr<Ui::TTRDataMsgEditForm> ui_;
    TTrDataMsgEditModel &model_;
    QComboBox *hCombo_[7] = {};
    QLabel *hLabel_[7] = {};
    QComboBox *rxIndexCombo_[2] = {};
    QTimer *frameTimer_ = nullptr; // a typed frame taken after a pause
    QTimer *makroTimer_ = nullptr; // the macro panel while a frame field has the focus
    int32_t frameTag_ = 0;         // 1000 the hex field, 1001 the text field
    int32_t makroSource_ = 1000;
    int32_t widthGroup_ = -1, paramGroup_ = -1; // the conversions the width and parameter lists were built for
    bool NowUpdate = false;
};
