// The installer's document: the devices with their memories and links, the project settings,
// the place tree of the building, group names, the message log and the last view, read from
// and written to a ".k5c" XML file.
//
// A project is never half-read or half-written: a load that fails or stops part-way reports a
// failure and leaves a project that is not marked saved (the caller keeps the project that was
// open), and a save writes a temporary file and renames it, so a failed save leaves the old file
// whole and reports the failure.
#pragma once

#include "messages/MessageLog.h"
#include "model/ElementList.h"
#include "project/ElementXml.h"

#include <QString>
#include <memory>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <pugixml.hpp>

class TIniFile;

struct TZRF8PlaceElement {
    uint32_t ID = 0; // section bits 16-23, floor bits 8-15, room bits 0-6, bit 7 cabinet
    TZRF8PlaceElement *Dalsi = nullptr;
    TZRF8PlaceElement *Predchozi = nullptr;
    void *AObject = nullptr;
    QString Text;
};
using PZRF8PlaceElement = TZRF8PlaceElement *;

struct TZRF8Project {
    QString ProjName;
    QString Owner;
    int32_t Version = 0;
    QStringList Desc;
    QString DefPass;
    int32_t PreferedCodePage = 0;
    QString DevNameGenerator;
    std::array<QString, 256> DeviceGroupName;
    std::array<QString, 16> UserGroupName;
    PZRF8PlaceElement PlaceArray = nullptr;
};

enum TEPFLASTINDEX : uint8_t { EPFlastViewMode, EPFlastInfoID, EPFlastInputID, EPFLastOutputID };
enum TAUTOSAVESETUP : uint8_t { EPFASNone, EPFASWarn, EPFASWarnSA, EPFASSave, EPFASSaveAs, EPFASShadowTimeStamp };

class TZRF8ProjectFile;
class TProjectLoad; // one open of a file (ProjectFile.cpp)
// The steps of the main project's change (TZRF8ProjectFile::MainProjectEvent).
enum class TMainProjectStep : uint8_t { Opened, Closing, Closed };
// Progress callback of a save or load: (project, element or null, index) -> call again after n.
using TOnProjectFileProcess = std::function<int32_t(TZRF8ProjectFile *Sender, TEIOClass *actEIO, int32_t aIndex)>;
// Makes an element of the project file from its ID and node (the catalogue's factory reads the
// node's data into it with XmlReadElement and puts that result into readResult); null when the
// device is not known.
using TElementFromXml = std::function<std::unique_ptr<TZRF8Element>(int32_t id, pugi::xml_node node,
                                                                    uint32_t dataVersion, int32_t &readResult)>;

// Results of a load beyond the ones the callers know (1 done, 0 no name, -1 missing, -99 nil).
constexpr int32_t EPF_LOAD_XML_ERROR = -2;     // the file is not a readable project
constexpr int32_t EPF_LOAD_BAD_ID = -3;        // an element ID is not hex: loading stopped
constexpr int32_t EPF_LOAD_ELEMENT_ERROR = -4; // an element's data could not be read
// Results of a save (0 done, -1 nil project).
constexpr int32_t EPF_SAVE_WRITE_ERROR = -2;    // the file system refused; the old file is whole
constexpr int32_t EPF_SAVE_ELEMENT_ERROR = -3;  // an element could not be written (key file missing)
constexpr int32_t EPF_SAVE_PASSWORDS_KEPT = -4; // the user kept the file's unreadable passwords

class TZRF8ProjectFile {
public:
    TZRF8ProjectFile();
    ~TZRF8ProjectFile();
    TZRF8ProjectFile(const TZRF8ProjectFile &) = delete;
    TZRF8ProjectFile &operator=(const TZRF8ProjectFile &) = delete;

    QString iProjectFileName;
    QString iSavedAppName;
    QString iSavedAppVersion;
    uint32_t iSavedXmlDataVer = 4;
    int32_t iSavedSystemCodePage = 0;
    double iSavedDate = 0;
    double iSavedPrevDate = 0;
    bool iSaved = true;
    double iLastAutoSave = 0;
    bool iAfterOpen = false;
    uint8_t iLastAfterOpen = 0;
    int32_t lastViewMode = 8;
    int32_t lastInfoID = 0, lastInputID = 0, lastOutputID = 0;
    TZRF8Project Config;
    // Owned; both live as long as the project.
    std::unique_ptr<TZRF8Elements> Elements;
    std::unique_ptr<TZRF8MessageLogger> Log;
    QString resultString;
    int32_t resultInt = 0;
    uint32_t startTick = 0;
    TOnProjectFileProcess onFileProcess;
    // Why the last save or load failed, for the user (empty after success).
    QString lastError;
    // How the device passwords of the opened file decoded. Not Ok: the project does not hold
    // the file's true passwords (no key file, or one with other constants), so a save asks
    // before it writes them away.
    TXmlPassRead iPassRead = TXmlPassRead::Ok;

    void Clear();
    void ClearProjectFileName();
    void SetChanged() { iSaved = false; }
    void SendDataChange(TZRF8Element *aElement);
    static void SendMessageDataChange(TZRF8Element *aElement);
    int32_t GetSavedStatus() const;
    bool IsNewProject() const { return iProjectFileName.isEmpty(); }

    static QString FileOpenQuery(const QString &initFileName);
    int32_t FileSaveQuery(bool beforeClean, bool saveAsRq);
    int32_t SaveToFile(const QString &nFileName, TOnProjectFileProcess onFP = nullptr);
    int32_t LoadFromFile(const QString &nFileName, TOnProjectFileProcess onFP = nullptr);

    int32_t GetLastIDValue(TEPFLASTINDEX iID, bool bClearFlag);
    void SetLastIDValue(TEPFLASTINDEX iID, int32_t value);

    int32_t ClearPlace();
    PZRF8PlaceElement AddPlaceElement(uint32_t nPlaceIndex, const QString &nText = QString());
    int32_t DeletePlaceElement(PZRF8PlaceElement AElement);
    QString GetProjectPlaceName(uint32_t nPlaceIndex, uint32_t nPlaceMask, bool altName) const;
    int32_t SetKastelorProjectPlace();

    QString GetAppTitleProjectName() const;
    QString GetAppStatusBarProjectName() const;

    int32_t AutoSaveTimer() const;
    void AutoSaveResetTimer();
    bool AutoSaveProcess();
    TAUTOSAVESETUP AutoSaveQuery(int32_t aMode = 0);
    QString AutoSaveDebugString() const;

    // ---- class-wide ----
    static TAUTOSAVESETUP AutoSaveMode;
    static int32_t AutoSavePeriod; // minutes
    static void InitMainProject();
    void SetAsMainProject(bool deletePrevious);
    static TZRF8ProjectFile *GetMainProject();
    static void FreeMainProject();
    // Opens a file as the new main project; the project that was open stays when the load fails.
    static int32_t OpenAsMainProject(const QString &fileName, TOnProjectFileProcess onFP = nullptr);
    static void AppIniLoad(TIniFile &IniSoubor, const QString &aSection);
    static void AppIniSave(TIniFile &IniSoubor, const QString &aSection);
    static void SetElementFactory(TElementFromXml factory);
    // The main window's handler of the change message (element ID); installed by the window.
    static void SetDataChangeHandler(std::function<void(int32_t elementId)> handler);
    // The handler installed now (empty when none), so that a listener can chain onto it.
    static std::function<void(int32_t elementId)> DataChangeHandler();
    // After the change message of a device: the device itself (not told for a change of none).
    static std::function<void(TZRF8Element *element)> &ElementChangeEvent();
    // The main project changes hands: Closing (the one going, still whole), Closed (it is gone,
    // project null) and Opened (the new main project). A project set again as the main one
    // tells nothing.
    static std::function<void(TMainProjectStep step, TZRF8ProjectFile *project)> &MainProjectEvent();

private:
    void writeSettings(pugi::xml_node root) const;
    void writeProgramInfo(pugi::xml_node root, double now) const;
    struct TElementsWritten {
        TZRF8Element *failed = nullptr;
        int32_t written = 0;
        int32_t progress = -1; // the callback's answer: 1 tells each device, n > 1 the n-th next one
    };
    TElementsWritten writeElements(const std::function<bool(pugi::xml_node)> &put, TOnProjectFileProcess onFP);
    void readSettings(pugi::xml_node root);
    void freePlaces();
    // AddPlaceElement with the place's text given (null: the default of a new place, kept for an
    // existing one) and a place of the list at or before the new one's section to walk from
    // (null: the start); the file's places come in order, and a walk from the start for each
    // made opening a large project quadratic.
    PZRF8PlaceElement placeElement(uint32_t index, const QString *text, PZRF8PlaceElement from = nullptr);
    void warn(const QString &text) const;
    // The steps of LoadFromFile after the file is read: a failed load leaves the project
    // unnamed and unsaved (the code returned); the file's program info; the devices read join
    // the list (0, or the failure's code); the warnings of what was not read as it was.
    int32_t failLoad(int32_t code, const QString &why);
    void readProgramInfo(pugi::xml_node info, uint32_t dataVersion);
    int32_t joinDevices(TProjectLoad &load, const QString &fileName, int32_t &made, QString &unsupported);
    void warnAfterLoad(QString unsupported);
};

QString MainProjectPlaceName(uint32_t nPlaceIndex, uint32_t nPlaceMask, bool altName);
QString GetDeviceGroupName(int32_t index, bool withNumber);
QString PlaceFullName(PZRF8PlaceElement first, uint32_t placeID, bool withParents, bool withNumbers);

// File chooser of the open and save dialogs; the window layer installs the real dialogs, tests a
// scripted one. An empty result is a cancel.
struct TFileDialogRequest {
    bool save = false;
    QString defaultExt;
    QString filter;
    QString initialFile;
};
using TFileChooser = std::function<QString(const TFileDialogRequest &)>;
void SetProjectFileChooser(TFileChooser chooser);
