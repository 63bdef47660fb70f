// Stand-alone message logs: ".rfl" text files and XML log files that users keep and exchange.
// Input: one flag byte (0x01 the file is named ".rfl", else ".xml"), then the file. Every record
// read is described for people, and what is saved again loads back the same.
#include "FuzzSupport.h"
#include "messages/MessageLog.h"
#include "base/Services.h"

#include <QFile>

#include <algorithm>

namespace {

QStringList SaveLines(const TZRF8MessageLogger &log)
{
    QStringList lines;
    for (int32_t i = 0; i < log.Count(); ++i)
        lines << TZRF8MessageLogger::MessageToSaveString(log.At(i));
    return lines;
}

// A record's raw text is hex when it is a telegram, but a line may hold anything: the round
// trips are checked for printable lines only (a line break splits a line in the text form,
// XML reads a CR as a line feed and ends a text at a zero byte, a line is read trimmed).
bool Printable(const QString &line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }) &&
           line == line.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TScriptedPrompt prompt; // a failed save tells the user; nobody answers here
    SetPrompt(&prompt);
    prompt.Clear();
    if (size < 1)
        return 0;
    const bool rfl = data[0] & 0x01;
    const QString name = rfl ? QStringLiteral("log.rfl") : QStringLiteral("log.xml");
    const QString path = fuzz::WriteScratchFile(name, fuzz::Rest(data + 1, size - 1));

    TZRF8MessageLogger log;
    const int32_t n = log.LoadFromFile(path);
    FUZZ_CHECK(n == -1 || n == log.Count());
    if (n <= 0)
        return 0;
    int count = 0;
    for (PZRF8Message m = log.FirstMessage(); m; m = log.Next(m), ++count) {
        // Refused telegrams are shown too: the describer must not trust their length byte.
        TZRF8MessageLogger::MessageToText(m);
        const QString line = TZRF8MessageLogger::MessageToSaveString(m);
        std::unique_ptr<TZRF8Message> back = TZRF8MessageLogger::RestoreMessage(line, true);
        // (The line form refuses an RSSI of 127 as unreadable.)
        FUZZ_CHECK(back || m->RSSI == 127);
        if (back && Printable(line)) {
            FUZZ_CHECK(TZRF8MessageLogger::MessageToSaveString(back.get()) == line);
            FUZZ_CHECK(back->DecodeState == m->DecodeState);
        }
    }
    FUZZ_CHECK(count == log.Count());
    log.FilterRefresh();

    // Saved in both forms, the log loads back line for line.
    const QStringList lines = SaveLines(log);
    // (Only for printable lines, see Printable.)
    const bool printable = std::all_of(lines.begin(), lines.end(), Printable);
    for (const char *other : {"again.rfl", "again.xml"}) {
        if (!printable)
            break;
        const QString path2 = fuzz::ScratchDir() + '/' + other;
        FUZZ_CHECK(log.SaveToLogFile(path2) == log.Count());
        TZRF8MessageLogger again;
        again.LoadFromFile(path2);
        // Lines whose RSSI reads as 127 are dropped on loading; every other line comes back.
        QStringList kept;
        for (const QString &l : lines) {
            if (TZRF8MessageLogger::RestoreMessage(l, false))
                kept << l;
        }
        FUZZ_CHECK(SaveLines(again) == kept);
        QFile::remove(path2);
    }
    return 0;
}
