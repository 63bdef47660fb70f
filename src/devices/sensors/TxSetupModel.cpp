/*
 * Holds what a transmitter's setup window edits, with no widget involved. The constructor reads
 * the names from the element and settles title and picture by kind; the setters then change only
 * the model's own copies and raise a flag. Apply carries the flagged changes into the element, so
 * a window closed without it leaves the element as it was. The element is held by a plain pointer
 * and must outlive the model; a null one gives an empty model whose Apply does nothing.
 */
#include "devices/sensors/TxSetupModel.h"

#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "devices/sensors/ButtonElement.h"
#include "devices/sensors/TransmitterCommon.h"
#include "devices/sensors/uDavenRFElement.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/SensPanelModel.h"
#include "model/WindowTitle.h"

#include <QDir>
#include <QFileInfo>

namespace {
// An empty result stands for "no picture", so a path to a missing file is not passed on.
QString Existing(const QString &path) { return !path.isEmpty() && QFileInfo::exists(path) ? path : QString(); }
QString InProgramFolder(const QString &name) { return QDir(AppPaths::ProgramFolder()).filePath(name); }
} // namespace

QString TTxSetupModel::FormName(TTxSetupKind kind)
{
    switch (kind) {
    case TTxSetupKind::Single:
        return QStringLiteral("TSingleTxSetupForm");
    case TTxSetupKind::Tk4x8:
        return QStringLiteral("TTk4x8SetupForm");
    case TTxSetupKind::UDavenRF:
        return QStringLiteral("TuDavenRFSetupForm");
    case TTxSetupKind::TKBD:
        return QStringLiteral("TTKBDSetupForm");
    case TTxSetupKind::TqM:
        return QStringLiteral("TTqMSetupForm");
    case TTxSetupKind::UniSens:
        return QStringLiteral("TUniSensSetupForm");
    case TTxSetupKind::TR2Acc:
        return QStringLiteral("TTR2AccSetupForm");
    }
    return QString();
}

QString TTxSetupModel::FormName() const { return FormName(kind_); }

TTxSetupModel::TTxSetupModel(TTxSetupKind kind, TZRF8Element *Prvek, const QString &imageFile)
    : kind_(kind), prvek_(Prvek)
{
    if (!prvek_)
        return;
    TZRF8Element &e = *prvek_;
    const pugi::xml_document *doc = e.lngSoubor;
    DeviceName = e.Nazev(-1, false);
    // Every kind's window is titled as every device window: what it does, kind, name and ID.
    caption_ = DeviceWindowTitle(e, LngText(doc, QStringLiteral("Config/Setting")));

    // A row is added even when the element lacks the object; it then has empty text and Present
    // false, and Apply skips it.
    auto edit = [&](int32_t index, const char *name, const QString &caption) {
        TZRF8Object *o = e.ObjectOfIndex(index);
        Edits.push_back({index, QLatin1String(name), caption, o ? e.Nazev(index, false) : QString(), o != nullptr});
    };
    if (kind == TTxSetupKind::Tk4x8) {
        edit(0, "LabelAEdit", LngText(doc, QStringLiteral("Config/GroupA")));
        edit(1, "LabelBEdit", LngText(doc, QStringLiteral("Config/GroupB")));
        edit(2, "LabelCEdit", LngText(doc, QStringLiteral("Config/GroupC")));
        edit(3, "LabelDEdit", LngText(doc, QStringLiteral("Config/GroupD")));
    } else if (kind == TTxSetupKind::TqM) {
        edit(0, "LabelAEdit", QStringLiteral("CH1+2"));
        edit(1, "LabelBEdit", QStringLiteral("CH1"));
        edit(2, "LabelCEdit", QStringLiteral("CH2"));
    } else if (kind == TTxSetupKind::TR2Acc) {
        edit(0, "LabelAEdit", QStringLiteral("CH1"));
        edit(1, "LabelBEdit", QStringLiteral("CH2"));
    }

    const int32_t family = TxCommon::FamilyCode(e);
    switch (kind) {
    case TTxSetupKind::Single: {
        // The picture the element gives: the buttons have their own rule, the sensors their ID's.
        QString file = imageFile;
        // A file given by the caller wins, then a button's own choice, and last the default for
        // the ID.
        if (file.isEmpty()) {
            const auto *button = dynamic_cast<const TZRF8ElementButton4 *>(&e);
            file = button ? button->PictureFile() : TSensPanelModel::GetDefImgFile(e.ID);
        }
        picture_ = file.isEmpty() ? QString() : Existing(TSensPanelModel::PicturePath(file));
        break;
    }
    case TTxSetupKind::Tk4x8:
        // Other families of this kind keep an empty picture.
        if (family == 0x74)
            picture_ = Existing(InProgramFolder(QStringLiteral("Img/K5_T4k_4x8.bmp")));
        break;
    case TTxSetupKind::UDavenRF: {
        QString file = imageFile;
        if (const auto *panel = dynamic_cast<const TZRF8ElementUDavenRF *>(&e); file.isEmpty() && panel)
            file = panel->PictureFile();
        picture_ = file.isEmpty() ? QString() : Existing(TSensPanelModel::PicturePath(file));
        break;
    }
    case TTxSetupKind::TKBD:
    case TTxSetupKind::TqM:
    case TTxSetupKind::TR2Acc:
        picture_ = Existing(TSensPanelModel::GetDefImgFile(e.ID));
        break;
    case TTxSetupKind::UniSens:
        // The name comes from the low 24 bits of the ID: 0x01234567 looks for Img/ID_234567.bmp.
        // Family 0x80 shares one fixed picture instead.
        picture_ = Existing(InProgramFolder(
            family == 0x80
                ? QStringLiteral("Img/K5_T_TempRH_TE.bmp")
                : QStringLiteral("Img/ID_") + TxCommon::Hex(uint32_t(e.ID) & 0xFFFFFF, 6) + QStringLiteral(".bmp")));
        break;
    }

    if (kind == TTxSetupKind::TKBD) {
        TZRF8Object *o = e.ObjectOfIndex(0);
        // Object type 0x69 reads as mode 0; anything else, a missing object 0 included, reads as
        // mode 1. The tag stays 0 until SetMode, so a mode that was only shown is not written
        // back.
        mode_ = o && e.DejTyp(o, true) == 0x69 ? 0 : 1;
        modeTag_ = 0;
    }
    ChangeLabels = false;
}

void TTxSetupModel::SetDeviceName(const QString &name)
{
    // Names are cut to 32 characters. The flag is raised even when the text is the same as before.
    DeviceName = name.left(32);
    ChangeLabels = true;
}

void TTxSetupModel::SetEditText(int32_t objIndex, const QString &text)
{
    // An index without a row changes nothing and leaves the flag alone.
    for (TNameEdit &ed : Edits)
        if (ed.ObjIndex == objIndex) {
            ed.Text = text.left(32);
            ChangeLabels = true;
        }
}

void TTxSetupModel::SetMode(int32_t item)
{
    // Other kinds keep mode -1, and a keypad takes only 0 or 1.
    if (kind_ != TTxSetupKind::TKBD || (item != 0 && item != 1))
        return;
    mode_ = item;
    modeTag_ = 1;
}

void TTxSetupModel::Apply()
{
    if (!prvek_)
        return;
    TZRF8Element &e = *prvek_;
    if (ChangeLabels) {
        e.NastavNazev(-1, DeviceName);
        // These kinds have no rows in Edits, so the name of object 0 follows the device name.
        if (kind_ == TTxSetupKind::Single || kind_ == TTxSetupKind::UDavenRF || kind_ == TTxSetupKind::UniSens)
            e.NastavNazev(0, DeviceName);
        for (const TNameEdit &ed : Edits)
            if (ed.Present)
                e.NastavNazev(ed.ObjIndex, ed.Text);
        // This must follow the last NastavNazev above, so that it covers every name just stored.
        if (kind_ == TTxSetupKind::Single || kind_ == TTxSetupKind::TqM || kind_ == TTxSetupKind::TR2Acc)
            TxCommon::KeepNamesRead(e);
    }
    if (kind_ == TTxSetupKind::TKBD && modeTag_ > 0) {
        if (TZRF8Object *o = e.ObjectOfIndex(0)) {
            // Byte 0 is written next, so an empty configuration is first grown to one byte.
            if (o->MemConfig.empty())
                o->MemConfig.resize(1, 0);
            o->MemConfig[0] = mode_ == 0 ? 0x69 : 0x6A;
        }
    }
    // Set on each Apply, even when no name or mode was changed.
    e.ZmenaZobrazeni = true;
}
