// The filter dialog of the communication log: a thin view over TLogFilterEdit. OK writes the
// fields into the filter in the record's order; a length mismatch of a list and its masks
// keeps the dialog open, and every message goes to the prompt service.
#pragma once

#include "commlog/LogFilter.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFilterForm;
}

class TFilterForm : public QDialog {
    Q_OBJECT
public:
    explicit TFilterForm(TZRF8Filter &filter, QWidget *parent = nullptr);
    ~TFilterForm() override;

    TLogFilterEdit Edit;

    // The fields from the widgets, and the widgets from the fields.
    void ReadFields();
    void ShowFields();
    // The OK button: true when the dialog closed with OK.
    bool OKButtonClick();

private:
    std::unique_ptr<Ui::TFilterForm> ui_;
    TZRF8Filter &filter_;
};
