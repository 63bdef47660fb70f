/*
 * Puts lists of texts and values into combo boxes for several windows and runs the curve editor on
 * a caller's records. The list contents are computed elsewhere; the code here decides when a combo
 * is emptied and what goes into each item's user data. A replaceable runner, shared by the whole
 * program, stands between EditRegulationCurve and the dialog.
 */
#include "devices/lightreg/ui/LightRegWidgets.h"

#include "base/LanguageTexts.h"
#include "devconfig/ui/CurveEditForm.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/LinkRecord.h"

#include <QComboBox>

namespace {

// The one runner is created at first use, so it can be set from any start-up code. An empty
// function means that the dialog is run by exec().
TCurveEditorRunner &runner()
{
    static TCurveEditorRunner r;
    return r;
}

// Appends without clearing, so the caller decides whether the old items stay.
void add(QComboBox *combo, const TRegliItems &items)
{
    for (const auto &[text, value] : items)
        combo->addItem(text, value);
}

} // namespace

void FillRegliTimeCombo(QComboBox *combo, uint16_t flags, bool extended)
{
    if (!combo)
        return;
    combo->clear();
    add(combo, RegliTimeItems(flags, extended));
}

void FillTemplateCombo(QComboBox *combo, const QStringList &familyTexts)
{
    combo->clear();
    combo->addItem(LngText(QStringLiteral("LightTemplates/New")));
    // Text i goes to item i + 1, after the item for a new template. A second text without a
    // description therefore shows the number 2 and stands at index 2. Item 0 has no user data, so
    // TemplateComboText returns an empty string for it.
    for (qsizetype i = 0; i < familyTexts.size(); ++i) {
        const QString description = TrVz2Template::Description(familyTexts[i]);
        combo->addItem(description.isEmpty() ? LngText(QStringLiteral("LightTemplates/Unnamed"))
                                                   .replace(QStringLiteral("%n"), QString::number(i + 1))
                                             : description,
                       familyTexts[i]);
    }
    // The list is a menu of actions and keeps no choice: its caption stands in its field.
    combo->setPlaceholderText(LngText(QStringLiteral("LightTemplates/Title")));
    combo->setCurrentIndex(-1);
}

QString TemplateComboText(const QComboBox *combo, int index) { return combo->itemData(index).toString(); }

QString TemplateUsedText(const TrVz2Template::TApplied &applied)
{
    QString text = LngText(QStringLiteral("LightTemplates/Used"));
    if (applied.RegliLeft == 1)
        text += QLatin1Char('\n') + LngText(QStringLiteral("LightTemplates/RegliLeft1"));
    else if (applied.RegliLeft > 1)
        text += QLatin1Char('\n') + LngText(QStringLiteral("LightTemplates/RegliLeftN"))
                                        .replace(QStringLiteral("%n"), QString::number(applied.RegliLeft + 1));
    return text;
}

void CopyRegliTimeCombo(const QComboBox *source, QComboBox *target, int32_t a)
{
    if (!source || !target)
        return;
    // The items are copied out before the target is cleared, so the source and the target may be
    // the same combo.
    TRegliItems items;
    items.reserve(size_t(source->count()));
    for (int i = 0; i < source->count(); ++i)
        items.emplace_back(source->itemText(i), source->itemData(i).toInt());
    target->clear();
    add(target, CopyRegliTimeItems(items, a));
}

void FillRegliLevelCombo(QComboBox *combo, int32_t flags, uint32_t featureWord)
{
    if (!combo)
        return;
    // Clearing is optional so that a list can be built by several calls: flags 3 start a new one
    // with the levels, and a later call without bit 0 appends to it.
    if (flags & 1)
        combo->clear();
    add(combo, RegliLevelItems(flags, featureWord));
}

int32_t EditRegulationCurve(QWidget *owner, TZRF8Element *element, TZRF8CfgRecList &records, int32_t a)
{
    // The divided form needs both the feature and a firmware above 274; version 274 itself keeps
    // the plain form.
    TCurveEditMode mode = cemInLight16 | cemOutPercentNormalLow | cemShowBoth;
    // Newer firmware takes the light input in the divided 16-bit form.
    if (LightRegFeatures(element, LightReg::FeatLight2 | LightReg::FeatRecordsR2) && element->FWVer > 274)
        mode |= cemInLight16DIV;
    return EditRegulationCurve(owner, element, records, a, mode);
}

int32_t EditRegulationCurve(QWidget *owner, TZRF8Element *element, TZRF8CfgRecList &records, int32_t a, uint32_t mode)
{
    const int32_t n = a & 0xFF;
    if (n > 7)
        return 0;
    TTRVZCurveEditForm form(owner);
    if (form.SetAndLoadCrv(element, &records, n, mode) < 0)
        return 0;
    form.SetLabels(QString(), QString());
    form.SetInputLabels(QString(), QString(), QString());
    const int32_t maxLevel = (a >> 16) & 0xFF;
    // The number packs three bytes. 0x00640A02 means curve 2 with outputs from 10 to 100; plain 2
    // means curve 2 with outputs from 0 to 200.
    form.SetOutputLimits((a >> 8) & 0xFF, maxLevel != 0 ? maxLevel : 200);
    const int result = runner() ? runner()(form) : form.exec();
    if (result != QDialog::Accepted)
        return 0;
    // An accepted dialog still gives 0 if the curve cannot be written into the records.
    return form.WriteCrv(records) ? 1 : 0;
}

void SetCurveEditorRunner(TCurveEditorRunner r) { runner() = std::move(r); }

void ShowWrittenLinkRecord(const QString &title, const TZRF8TxRec &rec)
{
    if (!AppSetup.VazbyDebug)
        return;
    QString bytes = QStringLiteral("TxRec[]= ");
    // Each byte takes two digits with a leading zero, so 10 is shown as "0A ".
    for (int32_t i = 0; i < 16; ++i)
        bytes += QStringLiteral("%1 ").arg(rec.GetRecData(i, 0xFF), 2, 16, QLatin1Char('0')).toUpper();
    Prompt().Ask(TPromptKind::Information, title, bytes, TPromptAnswer::Ok);
}
