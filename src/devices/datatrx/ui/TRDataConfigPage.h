// The line configuration page of the data transceiver's setup window: the DATA object's protocol,
// serial word, frame delimiters and check sum. A view over TTrDataSetupModel's fields; the typed
// check-sum values are taken after a pause (DataCfgTimer) or on leaving their edit. In the
// advanced view it shows the configuration bytes, which a double click offers to copy.
#pragma once

#include "devices/datatrx/ui/TRDataSetupPage.h"

#include <memory>

namespace Ui {
class TTRDataConfigPage;
}
class QTimer;

class TTRDataConfigPage : public QWidget {
    Q_OBJECT
public:
    TTRDataConfigPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent = nullptr);
    ~TTRDataConfigPage() override;

    // Closing the window forgets a typed value still waiting for its pause.
    void DropPending();
    // The typed check-sum value, taken at once.
    void TakePending();
    // Loads the controls; a value waiting for the pause stays as typed.
    void Show(bool advanced);

signals:
    // A double click on the configuration bytes: their text to copy.
    void CopyRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetTexts();
    void FillFixedLists();
    void Connect();
    void ShowLine();
    void ShowFieldsEnabled();
    QString L(const char *path) const;

    std::unique_ptr<Ui::TTRDataConfigPage> ui_;
    TTrDataSetupModel &m_;
    TTRDataPageHost &host_;
    const pugi::xml_document *doc_;
    QTimer *timer_ = nullptr;
    QLineEdit *edit_ = nullptr; // the check-sum edit the timer waits for
};
