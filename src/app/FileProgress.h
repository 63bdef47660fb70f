// What the load and save progress panel shows while a project file is read or written.
//
// Step() is the project file's progress callback: the loader and the saver call it at the start
// (no item, count 0), for items (the item just processed and how many so far), and at the end
// (no item, count not 0); its result tells after how many items to call again (-1: no more).
// A load or save that finishes within two seconds never shows the panel; a longer one shows the
// percentage from the first call after that. With the developer functions the panel shows at
// once and carries a second line (the item's ID, the count, the total and the time so far).
// The window follows OnChange: it places and shows or hides its panel and paints it at once,
// since the file work keeps the window thread busy. The refresh tick hides the panel (Hide).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class TEIOClass;
class TZRF8ProjectFile;

class TFileProgress {
public:
    int32_t Step(TZRF8ProjectFile *project, TEIOClass *item, int32_t count);
    // Hides the panel (the refresh tick after the file work).
    void Hide();

    bool Visible = false;
    // The developer line is shown.
    bool DetailVisible = false;
    // The percentage: "42 %".
    QString Caption;
    // The developer line: "201B2C  120 / 2400   2315".
    QString Detail;

    std::function<void()> OnChange;

private:
    void Changed();
};
