// The PIR page of the first-generation light sensor's setup window: time and light from the
// trimmers or typed, the insensitivity, the motion sensor's mode and power-on state, its
// transmission, and what motion starting and ending does to the regulator. A view over
// TTrVzSetupModel's PIR page (Show); typed values are taken after a pause (PirChangeTimer) or on
// leaving their edit, a step button takes them at once. The developer panel's sensor enables go
// into the same choice (Boxes), so the window joins the two on BoxClicked.
#pragma once

#include "devices/lightreg/TrVzSetupModel.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TTrVzPirPage;
}
class QTimer;

class TTrVzPirPage : public QWidget {
    Q_OBJECT
public:
    explicit TTrVzPirPage(TTrVzSetupModel &model, QWidget *parent = nullptr);
    ~TTrVzPirPage() override;

    QTimer *ChangeTimer() const { return timer_; }
    // Loads the controls; typed values waiting for the pause stay as typed.
    void Show(const TTrVzSetupModel::TPirPage &p);
    // The lists' and boxes' choice as shown (without the sensor enables).
    TTrVzSetupModel::TPirBoxes Boxes() const;
    // Takes what was typed: false when the light threshold is unreadable (nothing stored).
    bool ApplyTyped();
    // The edit an unreadable value is corrected in: focused, its text selected.
    void FocusInvalid();
    // The pause ended: the typed values are taken, or the installer is told they are not valid.
    void ChangeTimerTimer();

signals:
    // An edit changed the shadows.
    void Edited();
    // A list or box of the choice was clicked (the window adds the enables and stores it).
    void BoxClicked();

private:
    void SetTexts();
    void Connect();
    QString L(const QString &path) const;

    std::unique_ptr<Ui::TTrVzPirPage> ui_;
    TTrVzSetupModel &m_;
    QTimer *timer_ = nullptr;
    int loading_ = 0; // the controls are being loaded: their signals are not edits
};
