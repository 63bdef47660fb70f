// The project's log of radio telegrams: an owned, indexed list of TZRF8Message records,
// numbered and filtered for the log view, kept inside the project file as "Log"/"LogLine"
// and in stand-alone ".rfl" text and XML log files, plus the text decoder that describes a
// telegram for people.
//
// Secrets never reach the log: the key bytes of a master-key login and the new password of a
// password change are masked when a record is added, so neither the view nor a saved file
// holds them.
#pragma once

#include "base/ListChange.h"
#include "radio/Telegram.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

// Filter callback of the log view: above 0 passes.
using TZRF8MessageEvent = std::function<int32_t(const TZRF8Message *)>;

class TZRF8MessageLogger {
public:
    TZRF8MessageLogger();
    ~TZRF8MessageLogger();
    TZRF8MessageLogger(const TZRF8MessageLogger &) = delete;
    TZRF8MessageLogger &operator=(const TZRF8MessageLogger &) = delete;

    int32_t iFilterCount = 0;
    TZRF8MessageEvent OnFilterPass;
    bool Changed = true;
    // Told once per batch: a single AddMessage, an AddMessages, a clear that removes records.
    TListChangeNotice OnChange;
    // Told when the log itself goes (its project was freed), while its records still stand:
    // a view drops what it keeps of them and lets go of the log.
    std::function<void()> OnGone;

    PZRF8Message FirstMessage() const { return At(0); }
    PZRF8Message PrvniMsg() const { return FirstMessage(); }
    PZRF8Message LastMessage() const { return At(Count() - 1); }
    PZRF8Message PosledniMsg() const { return LastMessage(); }
    int32_t FilterCount() const { return iFilterCount; }
    int32_t Count() const { return int32_t(items().size()); }
    // The record at a 0-based position (its Index is one more), nullptr outside.
    PZRF8Message At(int32_t i) const { return (i >= 0 && i < Count()) ? items_[size_t(i)].get() : nullptr; }
    // The 0-based position of a record of this log, -1 for any other.
    int32_t IndexOf(const TZRF8Message *AMsg) const;
    // Neighbours in the log, nullptr past either end or for a record of another log.
    PZRF8Message Next(const TZRF8Message *AMsg) const;
    PZRF8Message Prev(const TZRF8Message *AMsg) const;

    // Takes the record and appends it; returns the new count (0 for a null record).
    int32_t AddMessage(std::unique_ptr<TZRF8Message> AMsg);
    // Appends every record in order with a single change notice; the new count.
    int32_t AddMessages(std::vector<std::unique_ptr<TZRF8Message>> AMsgs);
    // AddMessage, then the text decoder on the record.
    int32_t AddMessageGD(std::unique_ptr<TZRF8Message> AMsg);
    // Disposes of every record; returns 0.
    int32_t ArrayClear();
    bool FilterPass(const TZRF8Message *AMsg) const;
    // Renumbers FilterIndex over the whole list; returns the number passing.
    int32_t FilterRefresh();

    // The save line of a record: "Time:Ref_x:RSSI:LQI:RAWData"; empty for null.
    static QString MessageToSaveString(const TZRF8Message *AMsg);
    // A new record from a save line, or nullptr when the line is not valid. With
    // DecodeRAWData the telegram is decoded (decoding only: nothing is searched or answered).
    static std::unique_ptr<TZRF8Message> RestoreMessage(const QString &SaveString, bool DecodeRAWData);

    // Writes the "Log" element below BaseElement (the document element when null); the number
    // of lines written.
    int32_t SaveToXML(pugi::xml_document &ixml, pugi::xml_node *BaseElement = nullptr) const;
    // Replaces the log by the document's "Log" lines; the count afterwards.
    int32_t LoadFromXML(const pugi::xml_document &xmlsoubor);
    // The decoded records of the "Log" lines below Base, stamped with realTime. Touches no log,
    // so a project's log can be decoded on a worker while its devices are read.
    static std::vector<std::unique_ptr<TZRF8Message>> ReadXMLLines(const pugi::xml_node &Base, double realTime);
    // The same for the "LogLine" nodes among the siblings from `first` on (a run of the lines
    // parsed apart); appended to `read`. Each line decodes on its own, so runs of one log may
    // be decoded on several threads.
    static void ReadXMLLineRun(const pugi::xml_node &first, double realTime,
                               std::vector<std::unique_ptr<TZRF8Message>> &read);
    // The same for a run of the log's text as the program writes it, read straight from the text
    // between b and e: "LogLine" elements holding plain text, blanks and line ends between them.
    // False, with nothing appended, for any other text (an entity, a carriage return, another
    // node, an element empty or with attributes), which is then to be parsed and read by
    // ReadXMLLineRun; that gives the same records.
    static bool ReadLineRunText(const char *b, const char *e, double realTime,
                                std::vector<std::unique_ptr<TZRF8Message>> &read);
    // Whether the text between b and e is what ReadLineRunText reads (plain "LogLine" elements),
    // without reading a record of it.
    static bool PlainLineRun(const char *b, const char *e);
    // Replaces the log by the lines of a project file's log that is not read yet: text holds
    // runs of plain "LogLine" elements (PlainLineRun), one after the other, and the records are
    // read from it (stamped with realTime, masked and numbered) when the log is first used. An
    // opened project's log is mostly never looked at; a save, the log's view or a new record
    // read it then. Without a notice: nobody can have seen the records before.
    void ReplaceWithText(std::string text, double realTime);
    // Whether the log still holds such text that no look at the log has read yet.
    bool HasUnreadText() const { return bool(unread_); }
    // Replaces the log by records read before (one clear, one batch); the count afterwards.
    int32_t ReplaceMessages(std::vector<std::unique_ptr<TZRF8Message>> AMsgs);
    // Makes a run of records read apart ready to be the log from record number `first` (1-based)
    // on: masked and numbered as the log would, on the thread that read them while they are
    // still in its cache.
    static void PrepareRun(std::vector<std::unique_ptr<TZRF8Message>> &run, uint32_t first);
    // ReplaceMessages for records PrepareRun made ready, numbered 1.. in their order: taken as
    // they are, without touching each again (a project's log is made on the readers' threads).
    // Records that are not numbered so go the way of ReplaceMessages.
    int32_t ReplaceWithPrepared(std::vector<std::unique_ptr<TZRF8Message>> AMsgs);

    // ".rfl" (any case) writes the text form, any other name the XML form. The count of records
    // written, or -1 when the file could not be written (the user is told).
    int32_t SaveToLogFile(const QString &aLogFileName) const;
    int32_t SaveToXMLFile(const QString &aLogFileName) const;
    // Loads either form; -1 when the file does not exist or cannot be read.
    int32_t LoadFromFile(const QString &aLogFileName);

    // Sets Description, Route, CsvLine and LineColor; true for the telegrams it describes.
    static bool MessageToText(TZRF8Message *AMsg);

private:
    // The records, read first from the text a project file left (ReplaceWithText).
    std::vector<std::unique_ptr<TZRF8Message>> &items() const
    {
        if (unread_)
            readUnread();
        return items_;
    }
    void readUnread() const;

    // Filled from unread_ by the first look at the log, which may be a constant one.
    mutable std::vector<std::unique_ptr<TZRF8Message>> items_;
    struct TUnreadText {
        std::string text;
        double realTime = 0;
    };
    mutable std::unique_ptr<TUnreadText> unread_;

    // Masks, numbers and stores a record without telling anybody.
    void AppendQuiet(std::unique_ptr<TZRF8Message> AMsg);
};

// Masks the key bytes of a master-key login and the new password of a password change in a
// session command (MsgData and RAWData). Returns true when something was masked.
bool MaskMessageSecrets(TZRF8Message *msg);
