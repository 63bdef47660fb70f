// The device-profile group of the light-sensor setup windows (DevProfileGroup on the settings
// page): the motion-sensor profile, how the motion sensor drives each regulator, how many
// regulators are in use and each regulator's regulation profile, each one combo box whose items
// carry profile words (TrVz2Profiles). Choosing writes into the model's shadows and is announced
// by ShadowsChanged(); the window then refreshes its pages and this group.
//
// Item values are stored as unsigned 32-bit words (QVariant of uint): read them with
// itemData(i).toUInt().
#pragma once

#include <QGroupBox>
#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class TTrVz2ProfileGroup;
}

class QComboBox;
class QLabel;
class QRadioButton;
class QWidget;
class TTrVz2SetupModel;

// Puts regulator n's profile items into the combo (from index 0 on, items left over deleted, item 0
// selected) and returns its profile word. While the combo's list is open nothing changes.
// templateCombo: the regulator page's template combo, whose first item shows the current setting
// without values.
uint32_t FillRegliProfileCombo(const TTrVz2SetupModel &m, int32_t n, QComboBox *combo, bool templateCombo = false);

class TTrVz2ProfileGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TTrVz2ProfileGroup(QWidget *parent = nullptr);
    ~TTrVz2ProfileGroup() override;

    // The model the group shows and edits (set before any refresh).
    void Bind(TTrVz2SetupModel *model);
    // The captions (the window's showing).
    void SetCaptions();
    // The motion-sensor part from the shadows.
    void DevProfilePirUpdate();
    // The regulator part for A regulators in use, then the motion-sensor part.
    void DevProfileRegPartUpdate(int32_t A);

signals:
    void ShadowsChanged();

private:
    void Build();
    void Connect();
    void PirComboChosen(int32_t which); // -1 the motion-sensor profile, 0-3 a regulator's coupling
    void ModeComboChosen(int32_t n);
    void CountChosen(int32_t N);
    QString L(const char *path) const;

    std::unique_ptr<Ui::TTrVz2ProfileGroup> ui_;
    TTrVz2SetupModel *m_ = nullptr;
    bool pirRefreshing_ = false, regRefreshing_ = false;
    bool pirItemsBuilt_ = false;
    std::array<uint32_t, 4> pirRegItemsFor_{};
    std::array<bool, 4> modePanelShown_{};

    // Per regulator: the motion sensor's coupling and the regulation profile rows.
    std::array<QWidget *, 4> pirRegPanel_{}, modePanel_{};
    std::array<QLabel *, 4> pirRegLabel_{}, modeLabel_{};
    std::array<QComboBox *, 4> pirRegCombo_{}, modeCombo_{};
    std::array<QRadioButton *, 5> countBox_{};
};
