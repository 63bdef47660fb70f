// The names and places of a device and its channels in the object-name memory (memory 3), the
// names given by label ID when no user name exists, and window captions built from them. The
// element owns it; the memory image and the device's place stay on the element. The base
// versions of the element's name and place operations live here; calls from here go back
// through the element, so a device kind's own versions are the ones used.
#pragma once

#include <QString>
#include <cstdint>

namespace pugi {
class xml_document;
}
class TZRF8Element;
class TZRF8Object;
struct TZRF8Place;

class TElementNames {
public:
    explicit TElementNames(TZRF8Element &owner) : E(owner) {}
    TElementNames(const TElementNames &) = delete;
    TElementNames &operator=(const TElementNames &) = delete;

    int32_t ObjNameAnalyse(int32_t LabelID, int32_t &varLabelStartIndex) const;
    TZRF8Object *ObjNameGetPlacePointer(int32_t LabelID, TZRF8Place *&varPPlace);
    void UpdateUmisteni();
    QString NazevLngFC(bool Popis, int32_t aBaseID, bool checkSubFC, bool checkVariant, const QString &aPostFix) const;
    static QString NazevLngFCIdVar(int32_t Popis, int32_t aBaseID, int32_t aSubFCMask, int32_t aVarVerBuild,
                                   const QString &aPostFix);
    QString GetFormCaption(const pugi::xml_document *nXmlDoc, const QString &nTextKey, bool bElementType,
                           bool bElementName, bool bDevID, const QString &sSep);
    QString Nazev(int32_t LabelID, bool Popis, bool PreEn, bool PreAuto);
    int32_t NastavNazev(int32_t LabelID, const QString &InNazev);
    TZRF8Place *GetUmisteni(int32_t LabelID, bool DecodeData);
    int32_t NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace);

private:
    TZRF8Element &E;
};
