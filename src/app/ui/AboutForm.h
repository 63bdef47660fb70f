// The About window: the program's version from the build, the maker's web and mail items and
// the update check (the version file of an update server against the local one; an installer
// is only downloaded into the data folder, never run).
#pragma once

#include "app/UpdateCheck.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutForm;
}

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;

    TUpdateCheck &Updater() { return check_; }
    // The update button's steps.
    void UpdateButtonClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetBusy(bool busy);
    std::unique_ptr<Ui::TAboutForm> ui_;
    TUpdateCheck check_;
};

// The About command: the window modally, owned by the main window.
void ShowAboutForm(QWidget *parent);
