// The application settings window and the two password windows. Each is a thin view over its
// window-free rules (app/AppSetupModel.h): it fills its controls from the model, hands every
// change back and derives its visible and enabled states in one update method.
#pragma once

#include "app/AppSetupModel.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TAppSetupForm;
class TPassForm;
class TPassSetupForm;
} // namespace Ui

// The application settings: language, internet access, the project's automatic save and, after
// a service login, the firmware view and debug mode switches.
class TAppSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TAppSetupForm(TAppSetupModel &model, QWidget *parent = nullptr);
    ~TAppSetupForm() override;

    // Pages shown, the period's visibility and the height that fits the pages.
    void UpdateLayout();

private:
    void ServiceClick();
    void StoreFields();

    std::unique_ptr<Ui::TAppSetupForm> ui_;
    TAppSetupModel &model_;
    int init_ = 0; // 1 while the controls are filled: their change events do nothing
};

// The service password prompt. OK closes with OK only when the text is the service password;
// any other text closes it as Cancel. PassString keeps the text either way.
class TPassForm : public QDialog {
    Q_OBJECT
public:
    explicit TPassForm(QWidget *parent = nullptr);
    ~TPassForm() override;
    QString PassString;

private:
    std::unique_ptr<Ui::TPassForm> ui_;
};

// Entering or changing a device password by the rules' options.
class TPassSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TPassSetupForm(const TPassSetupRules &rules, QWidget *parent = nullptr);
    ~TPassSetupForm() override;
    TPassSetupFields Fields() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RepeatUpdate();
    void OkClick();
    void SetRepeatColour(const QColor &colour);

    std::unique_ptr<Ui::TPassSetupForm> ui_;
    const TPassSetupRules &rules_;
};
