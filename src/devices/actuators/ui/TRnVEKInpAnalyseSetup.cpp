/*
 * Edits a private copy of the analyser word, which the constructor takes from setup_ and
 * WriteSettings() hands back. Sliders, presets and the factory button change model_ and call
 * Changed(), and updateWidgets() shows the result. Controls are found by their tags within the
 * panels, so the tags in the .ui file and the tables here have to agree.
 */
#include "devices/actuators/ui/TRnVEKInpAnalyseSetup.h"

#include "base/ui/ControlHelpers.h"
#include "base/ui/PictureList.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/actuators/ui/TRnVEKSetupForm.h"
#include "ui_TRnVEKInpAnalyseSetup.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {
// The position is the parameter number used for SetCfgValX(), TrackRange() and the preset table.
// It does not follow the tag order: 2100 stands before 1200.
constexpr int32_t kParamPanels[4] = {1100, 2100, 1200, 2200}; // by parameter
} // namespace

int32_t TInpAnalyseCfgForm::ParamOfPanel(int32_t panelTag)
{
    for (int32_t n = 0; n < 4; ++n)
        if (kParamPanels[n] == panelTag)
            return n;
    return -1;
}

// Only direct children of the group are searched, so a tagged control inside a panel cannot be
// taken for a panel. The callers use the result unchecked, so each requested tag must exist.
QWidget *TInpAnalyseCfgForm::Panel(int32_t tag) const
{
    for (QWidget *w : ui_->InpCfgAnalyseGroup->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (ControlTag(w) == tag)
            return w;
    return nullptr;
}

TInpAnalyseCfgForm::TInpAnalyseCfgForm(TZRF8ElementSetupTRnVE &setup, int32_t, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TInpAnalyseCfgForm>()), setup_(setup)
{
    ui_->setupUi(this);
    model_.DevelopMode = setup_.DevelopMode;
    model_.InpAnCfgValue = setup_.GetInpAnCfg();
    const TZRF8ContactConfig texts;
    setWindowTitle(texts.GetString(2560, 0));
    ui_->InpCfgAnalyseGroup->setTitle(texts.GetString(2592, 0));
    GrPresetBtn(ui_->FactoryPresetBtn, true, true);
    connect(ui_->FactoryPresetBtn, &QPushButton::clicked, this, [this] {
        model_.Factory();
        Changed();
    });

    // Headers: the normal state (pictures 0-3) and the active state (pictures 4-7).
    const auto &pictures = TTRnVEKSetupForm::StatePictures();
    for (int32_t h = 0; h < 2; ++h) {
        QWidget *panel = Panel(h == 0 ? 1000 : 2000);
        auto *label = panel->findChild<QLabel *>();
        label->setText(texts.GetString(2608, h + 1));
        QPalette pal = label->palette();
        // The colour's low byte is red: 0xFF8000 gives red 0, green 128, blue 255.
        const uint32_t bgr = TZRF8ContactConfig::GetNAColor(h == 1, 0);
        pal.setColor(QPalette::Window, QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
        label->setPalette(pal);
        for (QToolButton *b : panel->findChildren<QToolButton *>()) {
            // Button tags start at 20 in both headers. Tag 21 is picture 1 in the normal header
            // and 21 - 20 + 4 = 5 in the active one.
            const int32_t k = ControlTag(b) - 20 + 4 * h;
            b->setIcon(pictures.Icon(k));
            b->setIconSize(QSize(40, 20));
            b->setToolTip(texts.GetString(1600, k));
        }
    }
    // Parameter panels: value button, name, presets and track.
    for (int32_t n = 0; n < 4; ++n) {
        QWidget *panel = Panel(kParamPanels[n]);
        panel->findChild<QLabel *>()->setText(texts.GetString(2576, n));
        int32_t min = 0, max = 0;
        model_.TrackRange(n, min, max);
        auto *track = panel->findChild<QSlider *>();
        // The range is set before the slot is connected, so clamping the start position does not
        // count as an edit.
        track->setRange(min, max);
        connect(track, &QSlider::valueChanged, this, [this, n](int v) {
            if (grUpdateNow_)
                return;
            model_.SetCfgValX(n, v);
            Changed();
        });
        for (QPushButton *p : panel->findChildren<QPushButton *>()) {
            // Preset buttons are tagged from 50, so tag 52 takes column 2 of the parameter's row.
            const int32_t value = TContactAnalyserModel::PresetValues[n][ControlTag(p) - 50];
            p->setText(TContactAnalyserModel::MsText(value));
            p->setProperty("presetValue", value);
            connect(p, &QPushButton::clicked, this, [this, n, value] {
                model_.SetCfgValX(n, value);
                Changed();
            });
        }
    }
    InitDialog();
    GrEditFormBtn(nullptr, ui_->CancelButton, nullptr, ui_->OKButton, nullptr);
}

TInpAnalyseCfgForm::~TInpAnalyseCfgForm() = default;

// setValue() emits valueChanged whenever the position moves. grUpdateNow_ keeps that slot from
// writing a track position back into the word as if the user had dragged it.
void TInpAnalyseCfgForm::updateWidgets()
{
    grUpdateNow_ = true;
    const TZRF8ContactConfig texts;
    for (int32_t n = 0; n < 4; ++n) {
        QWidget *panel = Panel(kParamPanels[n]);
        auto *value = panel->findChild<QToolButton *>();
        value->setText(TContactAnalyserModel::MsText(model_.GetCfgValX(n)));
        value->setToolTip(texts.GetString(2576, n));
        auto *track = panel->findChild<QSlider *>();
        track->setValue(model_.TrackPosition(n));
        track->setToolTip(TContactAnalyserModel::MsText(model_.TrackSelEnd(n)));
    }
    grUpdateNow_ = false;
}

QString TInpAnalyseCfgForm::WriteSettings(const TWriteProgress &)
{
    // The comparison is with the setup's current word, so OK without a change does not call
    // SetInpAnCfg().
    if (model_.InpAnCfgValue != setup_.GetInpAnCfg())
        setup_.SetInpAnCfg(model_.InpAnCfgValue);
    return QString();
}
