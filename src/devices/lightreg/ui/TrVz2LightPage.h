// The light page of the second-generation light sensor's setup window: transmission of the light
// value, the own-light source, the four correction multipliers, the environment-correction tool
// (LCORR3 from a reference measurement), and the places of the light-correction table group and
// the calibration assistant's controls. A view over TTrVz2LightCfg.
//
// Over the DALI light sensor's model (DaliSensor) the LCORR3 and LCORR2 rows stand in a second
// group, LightSensGroup2, shown while one of them is; the window may move that group elsewhere.
// There is no environment-correction tool and no light balance.
#pragma once

#include "devices/lightreg/TrVz2LightCfg.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TTrVz2LightPage;
}

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TLightCalibGroup;

namespace pugi {
class xml_document;
}

class TTrVz2LightPage : public QWidget {
    Q_OBJECT
public:
    TTrVz2LightPage(TTrVz2SetupModel &model, QWidget *parent = nullptr);
    ~TTrVz2LightPage() override;

    // Captions, item lists and first visibility (at showing): LightPageInit.
    void Prepare();
    void LightPageInit();
    // Loads every control from the light shadow.
    void LightPageUpdate();
    // The state page's light values (sensors 0-2 and the actual light): the light balance, the
    // developers' balance rows, the tool's panels, and the side-light row when the sensors
    // present changed.
    void LightMeasured(float ls0, float ls1, float ls2, float actual);
    // The tool's panels from the light balance held.
    void ShowLightBalance();

    QString Caption() const;
    TTrVz2LightCfg &Cfg() { return cfg_; }
    TLIGHTCORRREC &LightCorr() { return cfg_.LightCorr; }
    const TTrVz2LightView &View() const { return view_; }

    // The light-correction table's group and its generator button (filled by the table's code);
    // the calibration assistant's group (hidden until "Calib" shows it).
    QGroupBox *CorrTableGroup() const;
    QPushButton *GeneratorButton() const;
    QGroupBox *CalibGroup() const;
    // The calibration assistant in that group (null until "Calib" first showed it).
    TLightCalibGroup *Calib() const { return calib_; }
    // Redraws the correction table when the page refreshes with the table in use.
    std::function<void()> CorrTabUpdate;
    // The reference light asked for by "<<" (caption, prompt, text in and out); tests replace it.
    std::function<bool(const QString &caption, const QString &prompt, QString &text)> InputQuery;

signals:
    // An edit changed the light shadow.
    void ShadowsChanged();
    // The tool's read button: the device's states are to be read as the state page does.
    void ReadStateRequested();
    // "Calib" showed the calibration group; its assistant is made and prepared.
    void CalibShown();
    // A row of the developers' light grid (name and value).
    void DebugLightGridSet(int row, const QString &name, const QString &value);

private:
    void Build();
    void ArrangeForDali();
    void ToolInit();
    void Connect();
    QString L(const QString &path) const;
    QString L(const char *path) const { return L(QLatin1String(path)); }
    void Edit(const std::function<void()> &change);
    void AskReference();
    void ToggleCalib();

    std::unique_ptr<Ui::TTrVz2LightPage> ui_;
    TTrVz2SetupModel &m_;
    TTrVz2LightCfg cfg_;
    const pugi::xml_document *doc_;
    TTrVz2LightView view_;
    bool updating_ = false;
    bool groupVisible_ = false; // the first group by its rule (a refresh hides it while empty)

    // The environment tool's group (null in the DALI light sensor's window) and that window's
    // second group for LCORR3 and LCORR2 (null elsewhere).
    QGroupBox *toolGroup_ = nullptr, *sensGroup2_ = nullptr;
    TLightCalibGroup *calib_ = nullptr;
    // LCORR, LCORR1, LCORR2, LCORR3.
    struct TMulRowWidgets {
        QLabel *label = nullptr;
        QLineEdit *edit = nullptr;
        QSlider *track = nullptr;
        QPushButton *def = nullptr;
    };
    std::array<TMulRowWidgets, 4> rows_{};
};
