// The eleven-register value panel of a transmitted-data or received-data object (TZRF8HUVVariant):
// four controls per register laid into a group box (name, register, hex edit, value edit), the
// "Init" box, the page's write button and, for developers, a list of test presets. The words and
// what a typed text stores are the panel model's (THUVVariantModel); the panel draws them and
// hands every edit to it.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TTRIPElement;
class THUVVariantModel;

class TZRF8HUVVariant : public QObject {
    Q_OBJECT
public:
    static constexpr int kColumns = 11;
    // Tags of the controls the panel finds or makes in its group.
    static constexpr int kTagWrite = 30, kTagInit = 31, kTagPreset = 40;
    static int NameTag(int c) { return 100 + 10 * c; }
    static int RegTag(int c) { return 101 + 10 * c; }
    static int HexTag(int c) { return 102 + 10 * c; }
    static int ValueTag(int c) { return 103 + 10 * c; }

    // Builds the columns in the group; the group's Init box and write button (found by their
    // "Tag" property) are placed beside them.
    TZRF8HUVVariant(QGroupBox *group, THUVVariantModel &model);

    // Shows the model again: the row it is bound to (labels, which columns show) when that
    // changed, else the values of the columns that are not being edited.
    void Refresh();
    // The control with the tag, null when the panel has none.
    QWidget *Control(int tag) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void grInit();
    void ShowRow();
    void grValueUpdate(int c, bool forced);
    void grRefresh(bool forced);
    void EditChange(QLineEdit *sender);
    void EditExit(QLineEdit *sender);
    bool SetValBySender(QObject *sender);

    QGroupBox *iGroup_;
    THUVVariantModel &model_;
    QCheckBox *iInitBox_ = nullptr;
    QPushButton *iBtn_ = nullptr;
    QComboBox *iPresetCombo_ = nullptr;
    std::array<QLabel *, kColumns> names_{};
    std::array<QLabel *, kColumns> regs_{};
    std::array<QLineEdit *, kColumns> hex_{};
    std::array<QLineEdit *, kColumns> values_{};
    bool grNowUpdate_ = false;
    QLineEdit *grLastChange_ = nullptr;
    const TTRIPElement *shownRow_ = nullptr;
    int shownCount_ = -1;
};
