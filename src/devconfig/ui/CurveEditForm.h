// The curve editor: one characteristic curve of a dimmer, light-regulation sensor or gateway
// (a curve record in the configuration memory) in a table of points with a graph. The point
// rules are devconfig/CurveEdit.h; the window shows them and takes the typed values.
#pragma once

#include "devconfig/CurveEdit.h"

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class TTRVZCurveEditForm;
}

class TTRVZCurveEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TTRVZCurveEditForm(QWidget *parent = nullptr);
    ~TTRVZCurveEditForm() override;

    // As the model's; then the window shows the curve.
    int32_t SetAndLoadCrv(TZRF8Element *nPrvek, TZRF8CfgRecList *nCfgRec, int32_t nCrvIndex, TCurveEditMode nMode);
    bool WriteCrv(TZRF8CfgRecList &nCfgRec) const { return Crv.WriteCrv(nCfgRec); }
    // As the model's; then the window shows the points.
    void SetPoints(TCurveEditMode nMode, const std::array<uint16_t, CURVE_MAX_POINTS> &x,
                   const std::array<uint16_t, CURVE_MAX_POINTS> &y, int32_t count, int32_t countMin, int32_t countMax);
    void SetLabels(const QString &nCrv1Name, const QString &nCrv2Name);
    void SetInputLabels(const QString &nInEditString, const QString &nInTabString, const QString &nInGraphString);
    void SetOutputLimits(int32_t nMinLevel, int32_t nMaxLevel);

    // The table and graph from the model.
    void Refresh();
    // Applies a typed value now (also after 2500 ms without a keystroke and when the edit is
    // left); false when it is out of range.
    bool ApplyInputEdit();
    bool ApplyOutputEdit();
    bool LowCurveSelected() const;

    TCurveEditModel Crv;
    std::unique_ptr<Ui::TTRVZCurveEditForm> ui;

private:
    bool applyPending();
    // The input kind list, the curve choice and the labels for the mode and points just set.
    void showMode();
    void defaultLabels();
    void showSelected();
    // Colours the edit by whether its text is a value the point may take, and tells why not
    // in the hint line; true when it may.
    bool check(bool input);
    QString inputText(int32_t i) const;
    QString crv1Name_, crv2Name_, inEdit_, inTab_, inGraph_;
    QTimer inputTimer_, outputTimer_;
    bool filling_ = false;
    int hintFor_ = 0; // the edit the hint line speaks of: 1 input, 2 output, 0 none
    bool rawInput_ = false;
};

// Opens the curve editor on curve nCrvIndex (bits 3-0 index, bits 7-4 record type) of the
// element's configuration memory; on OK writes the curve into the memory and marks it to be
// written. 1 OK, 0 cancelled, -1 not opened (no such curve with cemOnlyExist, a curve no record
// can hold) or not written (no room in the memory; the user is told).
int32_t ShowCurveEditor(TZRF8Element *Prvek, int32_t nCrvIndex, TCurveEditMode nMode, QWidget *parent = nullptr);
// The device kinds that keep curves: dimmers, light-regulation sensors and the gateway.
bool HasCurveEditor(const TZRF8Element *Prvek);
