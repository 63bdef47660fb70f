// What the project settings dialog edits, without the dialog: the project's name, owner, version
// and description (taken over by OK), and the names of the device and user groups and the place
// tree of sections, floors, rooms and cabinets, which change in the project at once. The window
// has no Cancel: however it is closed, the project is marked changed when what it keeps of its
// settings differs from what it kept when the window opened, so a window closed without OK does
// not leave a changed project that counts as saved, and one only looked at (or an edit undone
// before the close) leaves the project as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

class TZRF8ProjectFile;
struct TZRF8PlaceElement;

// The kinds of place the add buttons make, by the buttons' tags.
enum class TPlaceKind : int32_t { Room = 1, Cabinet = 2, Floor = 3, Section = 4 };

// Results of adding a place.
constexpr int32_t PLACE_ADD_FULL = -1;   // the level holds its highest number ("Neni volny index")
constexpr int32_t PLACE_ADD_FAILED = -2; // the place could not be made ("chyba zalozeni")

// The ID of the next place of a kind below the selected place (0 for none or the root): one above
// the highest number of that kind among the places of the same parent. 0 when the kind needs a
// parent that the selection does not have; PLACE_ADD_FULL (as an unsigned value) when the level
// is full.
int64_t NextPlaceID(const TZRF8PlaceElement *first, TPlaceKind kind, uint32_t selectedID);

// What the project keeps of its own settings, as one comparable value: the four project texts,
// the default password, the code page, the name generator, the names of device groups 1-255 and
// of the user groups, and the place tree (each place's ID and text). Not device group 0, whose
// name is the language's and is set anew at every opening and load.
QByteArray ProjectSettingsPrint(const TZRF8ProjectFile &project);

class TProjectSetupModel {
public:
    explicit TProjectSetupModel(TZRF8ProjectFile *project);

    TZRF8ProjectFile *Project() const { return project_; }

    // The four texts as the dialog shows them; OK takes them over.
    QString ProjName, Owner;
    int32_t Version = 0;
    QStringList Desc;

    // Which add and delete buttons a selection allows (0 or the root: sections only).
    struct TButtons {
        bool Section = true, Floor = false, Room = false, Cabinet = false, Delete = false;
    };
    static TButtons ButtonsFor(uint32_t selectedID);

    // Adds a place of the kind below the selection with its default name: the new place's ID, or
    // PLACE_ADD_FULL / PLACE_ADD_FAILED (0: the kind needs a parent the selection lacks).
    int64_t AddPlace(TPlaceKind kind, uint32_t selectedID);
    // Renames a place; false without such a place.
    bool RenamePlace(uint32_t placeID, const QString &text);
    // Removes a place with every place below it; false without such a place.
    bool DeletePlace(uint32_t placeID);

    // Group names; device group 0 cannot be renamed (its name is the language text, set anew at
    // every opening). Names are changed at once.
    QString DeviceGroupName(int32_t group) const;
    QString UserGroupName(int32_t group) const;
    bool SetDeviceGroupName(int32_t group, const QString &name);
    bool SetUserGroupName(int32_t group, const QString &name);
    // The list texts: the number, a blank and the name.
    QStringList DeviceGroupItems() const;
    QStringList UserGroupItems() const;
    static QStringList DefaultGroupItems();

    // The window has closed; with OK the four texts go into the project. The project is marked
    // changed when its settings differ from what they were when the model was made; true when
    // it was.
    bool Close(bool ok);

private:
    TZRF8ProjectFile *project_;
    QByteArray opened_; // the settings' print when the window opened
};
