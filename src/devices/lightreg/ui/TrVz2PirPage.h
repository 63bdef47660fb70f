// The motion page of the second-generation light sensor's setup window: follow-up time, light
// threshold, sensitivity, mode, transmission, and how the regulators react when motion starts and
// ends (per regulator tab, or for all of them on the first tab). A view over TTrVz2PirCfg: every
// control is loaded by PirPageUpdate, every edit goes through the model and refreshes the page.
//
// Over the DALI light sensor's model (DaliSensor) the page differs: the time and threshold set on
// the device are shown in framed labels beside the lists (a picture stands there while they are
// not set on the device), the transmit boxes stand in a panel of the settings group under a label
// instead of a group of their own, and nothing is typed: no hidden time and threshold fields, no
// change timer, and the raw insensitivity edit only shows the value. The window may move the
// settings group (PirSetupGroup) elsewhere; the page never relies on where it sits.
#pragma once

#include "devices/lightreg/TrVz2PirCfg.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TTrVz2PirPage;
}

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pugi {
class xml_document;
}

class TTrVz2PirPage : public QWidget {
    Q_OBJECT
public:
    TTrVz2PirPage(TTrVz2SetupModel &model, QWidget *parent = nullptr);
    ~TTrVz2PirPage() override;

    // Captions, item lists and visibility by device and feature word (at showing).
    void Prepare();
    // Loads every control from the shadows and the motion object's state.
    void PirPageUpdate();
    // The motion object's state was drawn again (every state tick): the page follows what the
    // device reports (its trimmers, MODE), and repaints nothing when nothing it shows changed.
    // Not while a typed value waits or the page is loading.
    void StateShown();

    // The page's tab is shown (the motion object exists and is enabled); after PirPageUpdate.
    bool SheetVisible() const { return view_.SheetVisible; }
    // The caption of the page's tab.
    QString Caption() const;
    TTrVz2PirCfg &Cfg() { return cfg_; }
    const TTrVz2PirView &View() const { return view_; }
    // The pause before a typed value is taken; none in the DALI light sensor's window.
    QTimer *ChangeTimer() const { return changeTimer_; }

    // Shows a message (the typed light threshold is not a number); tests replace it.
    std::function<void(const QString &text)> ShowMessage;

signals:
    // An edit changed shadows other pages show (the regulators' reaction bytes).
    void ShadowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void AddTrimFrames();
    void ArrangeForDali();
    void Connect();
    QString L(const QString &path) const;
    QString L(const char *path) const { return L(QLatin1String(path)); }
    // Runs one edit through the model, then refreshes the page and tells the frame about
    // changed regulator shadows.
    void Edit(const std::function<void()> &change);
    void ReactionChanged(bool off, TPirReactField field, QComboBox *combo);
    void TypedChanged();
    void TakeTyped();
    void ToggleRawSensitivity();
    void ApplyTrackRange();
    void FillTimeList();

    std::unique_ptr<Ui::TTrVz2PirPage> ui_;
    TTrVz2SetupModel &m_;
    TTrVz2PirCfg cfg_;
    const pugi::xml_document *doc_;
    TTrVz2PirView view_;
    bool updating_ = false; // the refresh runs: control events are not edits
    int32_t selectedTab_ = 0;

    QGroupBox *txGroup_ = nullptr; // null in the DALI light sensor's window
    std::array<QCheckBox *, 3> enBoxes_{};
    std::array<QPushButton *, 4> presets_{};
    // The typed forms of time and threshold (not in the DALI light sensor's window).
    QLineEdit *timeEdit_ = nullptr, *lightEdit_ = nullptr;
    // The DALI light sensor's window: the transmit panel and its label in place of txGroup_, the
    // values set on the device in their frames, and the picture shown while they are not.
    QWidget *txPanel_ = nullptr;
    QLabel *txLabel_ = nullptr, *timeTrimLabel_ = nullptr, *lightTrimLabel_ = nullptr, *trimDisabledImage_ = nullptr;
    QFrame *timeTrimShape_ = nullptr, *lightTrimShape_ = nullptr;
    // On (0) and off (1): reaction, dimming, normal-level and low-level time lists and labels.
    struct TActLists {
        QLabel *modeLabel = nullptr, *timesLabel = nullptr, *dimmLabel = nullptr, *highLabel = nullptr,
               *lowLabel = nullptr;
        QComboBox *mode = nullptr, *dimm = nullptr, *high = nullptr, *low = nullptr;
    };
    std::array<TActLists, 2> act_{};
    QTimer *changeTimer_ = nullptr;
};
