#include "base/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for one test and puts the old value back.
class TEnvGuard {
public:
    explicit TEnvGuard(const char *name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~TEnvGuard() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }
    void Set(const QString &value) { qputenv(name_, value.toUtf8()); }
    void Unset() { qunsetenv(name_); }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(AppPaths, ProgramFolderRule)
{
    TEnvGuard home("FENDRAL_HOME");
    QTemporaryDir dir;
    home.Set(dir.path() + "/x/..");
    EXPECT_EQ(AppPaths::ProgramFolder(), QDir::cleanPath(dir.path()));
    home.Unset();
    // From the build tree there is no ../share/fendral beside the program: the program's folder.
    const QString exe = AppPaths::ExeFolder();
    if (!QDir(exe + "/../share/fendral").exists()) {
        EXPECT_EQ(AppPaths::ProgramFolder(), QDir::cleanPath(exe));
    }
    AppPaths::SetProgramFolder(dir.path());
    EXPECT_EQ(AppPaths::ProgramFolder(), QDir::cleanPath(dir.path()));
    AppPaths::SetProgramFolder(QString());
}

TEST(AppPaths, DataFolderRuleAndFallback)
{
    TEnvGuard xdg("XDG_DATA_HOME");
    QTemporaryDir dir;
    xdg.Set(dir.path());
    EXPECT_EQ(AppPaths::DefaultDataFolder(), QDir::cleanPath(dir.path()) + "/Ostrane_Fendral");
    xdg.Set("relative/path"); // ignored, as the base-directory rules say
    EXPECT_EQ(AppPaths::DefaultDataFolder(), QDir::homePath() + "/.local/share/Ostrane_Fendral");
    xdg.Unset();
    EXPECT_EQ(AppPaths::DefaultDataFolder(), QDir::homePath() + "/.local/share/Ostrane_Fendral");

    // Creatable: created, and the settings file lies in it.
    xdg.Set(dir.path());
    AppPaths::SetDataFolder(QString());
    EXPECT_EQ(AppPaths::PrepareDataFolder(), QDir::cleanPath(dir.path()) + "/Ostrane_Fendral");
    EXPECT_TRUE(QDir(dir.path() + "/Ostrane_Fendral").exists());
    EXPECT_EQ(AppPaths::IniPath(), QDir::cleanPath(dir.path()) + "/Ostrane_Fendral/Fendral.ini");

    // Not creatable (a file stands where the base folder should be): the program folder serves.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    xdg.Set(dir.filePath("file"));
    AppPaths::SetProgramFolder(dir.filePath("prog"));
    EXPECT_EQ(AppPaths::PrepareDataFolder(), QDir::cleanPath(dir.filePath("prog")));
    EXPECT_EQ(AppPaths::IniPath(), QDir::cleanPath(dir.filePath("prog")) + "/Fendral.ini");

    // A test override wins over both.
    AppPaths::SetDataFolder(dir.filePath("data"));
    EXPECT_EQ(AppPaths::IniPath(), QDir::cleanPath(dir.filePath("data")) + "/Fendral.ini");
    AppPaths::SetDataFolder(QString());
    AppPaths::SetProgramFolder(QString());
}
