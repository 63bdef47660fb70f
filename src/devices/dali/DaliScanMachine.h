// The lock and the scans of the DALI bus as a machine of its own: the lock with its keep-alive,
// the short-address scan frame by frame or through the driver's reply cache, and the driver's
// random-address search with the report it ends in, which waits for the installer's choice.
// It works the bus through the DALI window's machine (TDALISEARCH) it belongs to: one command in
// flight at a time, each step only when the answer of the previous one is in.
#pragma once

#include <QString>
#include <cstdint>

class TDALISEARCH;

class TDaliScanMachine {
public:
    explicit TDaliScanMachine(TDALISEARCH &search) : dali(search) {}

    uint64_t RCRAFullRead = 0; // random-address records already read in full for the report
    // What a click on the report's button 1 does: SearchReportAction 1 (addressing) when the
    // report offered "Next", 3 (back to the lock) when it only offered "Cancel".
    int32_t ReportButton1Action = 3;

    // Its states: 0 unlocked, 1 locked, 2 lock again, 4-6 the scan frame by frame, 7 the scan
    // through the reply cache, 16-18 the random-address search and its report (any other state
    // below the addressing run's does nothing).
    static bool Owns(int32_t state) { return state < 35; }
    // One step; delta is the time since the last one in milliseconds. False when the step showed
    // the search report (the window keeps the report's panel colours).
    bool Step(uint32_t delta);
    // The short-address scan (newOnly: the driver addresses the gear it finds without one).
    void StartShortScan(bool newOnly);
    // The random-address search; with clearTable the controller's table is emptied first (the
    // installer confirms that).
    void StartRandomSearch(bool clearTable);
    void ShowSearchReport();
    // The text of the search report by the counts of the random-address records.
    QString SearchReportText() const;

private:
    TDALISEARCH &dali;

    void stepUnlocked(uint32_t delta);
    void stepLocked(uint32_t delta);
    void stepRelock();
    void stepShortScan();
    void stepShortScanGroups();
    void stepShortScanCache();
    int32_t nextScanRecord() const;
    void scanDone(bool writeTable);
    void stepRandomStart();
    bool stepRandomRead();
    bool searchFound();
};
