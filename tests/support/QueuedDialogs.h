// The dialog service of the app tests: the project file's open and save dialogs answer from a
// queue of paths (an empty queue cancels), the communication setup window through a function
// that a test sets (none cancels). Every request the file dialogs got is kept.
#pragma once

#include "app/AppDialogs.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

class TQueuedDialogs : public TAppDialogs {
public:
    bool CommSetup(TComSetupChoice &choice) override { return CommSetupAnswer ? CommSetupAnswer(choice) : false; }
    QString ProjectFile(const TFileDialogRequest &request) override
    {
        Requests.push_back(request);
        if (Files.empty())
            return QString();
        const QString f = Files.front();
        Files.pop_front();
        return f;
    }

    // Text queries answer from a queue (an empty queue cancels); each query is kept as
    // caption, prompt and the text it offered.
    bool InputQuery(const QString &caption, const QString &prompt, QString &text) override
    {
        Queries.push_back({caption, prompt, text});
        if (Answers.empty())
            return false;
        text = Answers.front();
        Answers.pop_front();
        return true;
    }
    struct TQuery {
        QString caption, prompt, offered;
    };

    std::function<bool(TComSetupChoice &choice)> CommSetupAnswer;
    std::deque<QString> Answers;
    std::vector<TQuery> Queries;
    std::deque<QString> Files;
    std::vector<TFileDialogRequest> Requests;
};

// Installs the dialogs as the dialog service for the scope.
class TDialogsScope {
public:
    explicit TDialogsScope(TAppDialogs &dialogs) { SetDialogs(&dialogs); }
    ~TDialogsScope() { SetDialogs(nullptr); }
    TDialogsScope(const TDialogsScope &) = delete;
    TDialogsScope &operator=(const TDialogsScope &) = delete;
};
