// The program's whole run (see AppMain.h).
#include "app/ui/AppMain.h"
#include "app/ui/AppRun.h"
#include "app/ui/MainForm.h"
#include "app/ui/WindowServices.h"
#include "app/AppDialogs.h"
#include "app/AppStart.h"
#include "links/ui/LinkRecordForm.h"
#include "base/AppPaths.h"
#include "base/Services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <cstdio>

namespace {

// Messages without a screen to show them on go to stderr.
class TStderrPrompt final : public TPrompt {
public:
    TPromptAnswer Ask(TPromptKind, const QString &caption, const QString &text, TPromptAnswer defaultAnswer) override
    {
        QString shown = text;
        shown.replace('\r', '\n');
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), shown.toLocal8Bit().constData());
        return defaultAnswer;
    }
};

} // namespace

int RunProgram(int &argc, char **argv, const std::function<void(QWidget &)> &shown)
{
    // Usage and version are printed without a window (and without a display).
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (QString info; CommandLineInfo(args, info)) {
        std::fputs(info.toLocal8Bit().constData(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(AppPaths::kAppName));
    // Messages of the start go to stderr until the window's message boxes can be shown.
    TStderrPrompt stderrPrompt;
    TMessageBoxPrompt boxPrompt;
    SetPrompt(QGuiApplication::platformName() == QLatin1String("offscreen") ? static_cast<TPrompt *>(&stderrPrompt)
                                                                            : &boxPrompt);
    SetShellOpener([](const QString &url) { return QDesktopServices::openUrl(QUrl(url)); });
    TWindowDialogs dialogs;
    SetDialogs(&dialogs);
    TWindowLinkEditors linkEditors;
    SetLinkEditors(&linkEditors);

    int result = 0;
    {
        TAppRun run(app.arguments().mid(1), QApplication::applicationFilePath());
        result = run.ExitCode();
        if (result == 0) {
            run.Form().show();
            if (shown)
                shown(run.Form());
            result = app.exec();
        }
        // The window is gone with the run (its close saved the settings and closed the link).
    }
    SetDialogs(nullptr);
    SetLinkEditors(nullptr);
    SetShellOpener(nullptr);
    SetPrompt(nullptr);
    return result;
}
