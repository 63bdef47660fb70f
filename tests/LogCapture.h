// Collects what the program logs through Qt's message handler while it lives (from any
// thread), so a test can check that a failure was logged, and under which category.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <vector>

class TLogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString text;
    };

    TLogCapture()
    {
        std::lock_guard<std::mutex> g(Mutex());
        Current() = this;
        previous_ = qInstallMessageHandler(&Handler);
    }
    ~TLogCapture()
    {
        std::lock_guard<std::mutex> g(Mutex());
        qInstallMessageHandler(previous_);
        Current() = nullptr;
    }
    TLogCapture(const TLogCapture &) = delete;
    TLogCapture &operator=(const TLogCapture &) = delete;

    std::vector<Line> Lines() const
    {
        std::lock_guard<std::mutex> g(Mutex());
        return lines_;
    }
    // The texts logged under the category, in order.
    QStringList Texts(const QString &category) const
    {
        QStringList out;
        for (const Line &l : Lines())
            if (l.category == category)
                out << l.text;
        return out;
    }

private:
    static std::mutex &Mutex()
    {
        static std::mutex m;
        return m;
    }
    static TLogCapture *&Current()
    {
        static TLogCapture *c = nullptr;
        return c;
    }
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        std::lock_guard<std::mutex> g(Mutex());
        if (TLogCapture *c = Current())
            c->lines_.push_back({type, QString::fromLatin1(context.category ? context.category : ""), text});
    }

    QtMessageHandler previous_ = nullptr;
    std::vector<Line> lines_;
};

// Logging rules in force while it lives ("fendral.link.debug=true"), as the settings or
// QT_LOGGING_RULES would set them; the program's defaults come back after.
class TLogRulesScope {
public:
    explicit TLogRulesScope(const QString &rules) { QLoggingCategory::setFilterRules(rules); }
    ~TLogRulesScope() { QLoggingCategory::setFilterRules(QString()); }
    TLogRulesScope(const TLogRulesScope &) = delete;
    TLogRulesScope &operator=(const TLogRulesScope &) = delete;
};
