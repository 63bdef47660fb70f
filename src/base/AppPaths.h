// Where the program finds its own files and where it keeps the user's.
//
// Program folder (language files, "Img" pictures, catalogue and help documents): $FENDRAL_HOME
// when set, else <exe dir>/../share/fendral when that folder exists, else the folder of the
// program file (so it runs from the build tree, where the build copies the data beside it).
// Data folder (settings file, key file): $XDG_DATA_HOME/Ostrane_Fendral, by default
// ~/.local/share/Ostrane_Fendral; when it cannot be created the program folder serves.
// Tests set either folder with the Set... functions (an empty text goes back to the rule).
#pragma once

#include <QString>

namespace AppPaths {

inline constexpr const char *kAppName = "Fendral";
inline constexpr const char *kDataFolderName = "Ostrane_Fendral";

// The folder of the running program file.
QString ExeFolder();
QString ProgramFolder();
// The data folder by the rule above, whether it exists or not.
QString DefaultDataFolder();
// The data folder in force: the test override, else the one PrepareDataFolder settled on, else
// the default.
QString DataFolder();
// Creates the data folder; when it still does not exist, the program folder becomes the data
// folder. Returns the data folder in force.
QString PrepareDataFolder();
// Data folder + "/Fendral.ini".
QString IniPath();

void SetProgramFolder(const QString &folder);
void SetDataFolder(const QString &folder);

} // namespace AppPaths
