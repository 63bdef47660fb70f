// The list fillers and the curve-editor launcher that the light-regulation windows share. The
// items come from LightRegCoding (texts and values); these put them into combo boxes, each item's
// value in its user data.
#pragma once

#include "devices/lightreg/LightRegCoding.h"
#include "devices/lightreg/TrVz2Templates.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class QComboBox;
class QWidget;
class TTRVZCurveEditForm;
class QString;
class TZRF8CfgRecList;
class TZRF8Element;
class TZRF8TxRec;

// Clears the combo and fills it with the time list of the flags (bits 7-0 the offered code
// ranges, bits 15-8 the time slot); extended: codes 128-255 are offered.
void FillRegliTimeCombo(QComboBox *combo, uint16_t flags, bool extended);
// The target gets the source's items; with mode bits a (bits 15-8 set) each value is moved to
// the time slot of a, so that a list built once serves the other slots.
void CopyRegliTimeCombo(const QComboBox *source, QComboBox *target, int32_t a);
// Level list: flags 1 clears the combo first, 8 adds the curves, 4 the regulator outputs (both
// only when the feature word allows references), 2 the levels 200 down to 0.
void FillRegliLevelCombo(QComboBox *combo, int32_t flags, uint32_t featureWord);

// The device templates' combo: item 0 makes a new template, then one item a template, shown by
// its description (or "Template n" when it has none), its whole text in the item's user data.
void FillTemplateCombo(QComboBox *combo, const QStringList &familyTexts);
// The template text of an item of that combo.
QString TemplateComboText(const QComboBox *combo, int index);
// What the window tells after a template was applied, with what it did not apply.
QString TemplateUsedText(const TrVz2Template::TApplied &applied);

// Opens the curve editor on curve a & 0xFF (0-7: record n / 2 + 1, even normal, odd low) of the
// element's regulation curves held in the record list; the outputs are limited to
// (a >> 8) & 0xFF ... (a >> 16) & 0xFF (200 when 0). On OK the curve is written into the list
// and 1 is returned; a curve number above 7, a curve that cannot be loaded or anything but OK
// give 0 and leave the list as it was.
int32_t EditRegulationCurve(QWidget *owner, TZRF8Element *element, TZRF8CfgRecList &records, int32_t a);
// The same in a value format (TCurveEditMode bits) the caller chose; the one above takes it from
// the element's feature word and firmware.
int32_t EditRegulationCurve(QWidget *owner, TZRF8Element *element, TZRF8CfgRecList &records, int32_t a, uint32_t mode);

// How EditRegulationCurve shows the editor: exec() by default; tests install a runner that works
// the window as a user would. Null restores exec().
using TCurveEditorRunner = std::function<int(TTRVZCurveEditForm &form)>;
void SetCurveEditorRunner(TCurveEditorRunner runner);

// With link debugging on (AppSetup.VazbyDebug), tells the first generation's link windows' user
// the 16 bytes of the record just written, as "TxRec[]= " and two hexadecimal digits and a blank
// per byte; nothing otherwise.
void ShowWrittenLinkRecord(const QString &title, const TZRF8TxRec &rec);
