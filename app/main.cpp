// Entry of the program. The main window is not built yet: the program runs the start-up
// steps that exist and says so.
#include "app/AppStart.h"
#include "core/AppPaths.h"
#include "core/Services.h"

#include <QApplication>
#include <cstdio>

namespace {

// Until the window layer installs its message boxes, messages of the start go to stderr.
class TStderrPrompt final : public TPrompt {
public:
    TPromptAnswer Ask(TPromptKind, const QString &caption, const QString &text,
                      TPromptAnswer defaultAnswer) override
    {
        QString shown = text;
        shown.replace('\r', '\n');
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), shown.toLocal8Bit().constData());
        return defaultAnswer;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppPaths::kAppName));
    TStderrPrompt prompt;
    SetPrompt(&prompt);

    AppPaths::PrepareDataFolder();
    const TLngStart lng = StartLanguage(app.arguments().mid(1), AppPaths::IniPath(), DefaultLngFolders());
    SetPrompt(nullptr);
    if (lng.exitCode != 0)
        return lng.exitCode;

    std::fprintf(stdout, "Fendral: the main window is not built yet.\n");
    return 0;
}
