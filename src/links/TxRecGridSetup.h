// Link list display: one link as a row of cached texts (`TZRF8TxRecDisplay`) and the layout of a
// link grid (`TZRF8TxRecGridSetup`): which column shows what by a mode word, the column widths
// (kept in the INI file by column type), the header row and the rows of a chain of display
// records. The grid itself is held here as texts and values per cell, without a window; a
// window shows it through a table model.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TIniFile;
class TEIOClass;
class TZRF8Element;
class TZRF8TxRec;

class TZRF8TxRecDisplay {
public:
    TZRF8TxRecDisplay(TZRF8TxRec *record, TEIOClass *input);
    ~TZRF8TxRecDisplay();
    TZRF8TxRecDisplay(const TZRF8TxRecDisplay &) = delete;
    TZRF8TxRecDisplay &operator=(const TZRF8TxRecDisplay &) = delete;

    TZRF8TxRecDisplay *Next = nullptr;
    int32_t OutDevID = 0;
    int32_t Index = 0;
    TZRF8Element *OutDevice = nullptr;
    int32_t RecState = 0;
    std::array<uint8_t, 16> RecData{};
    int32_t InID = 0;
    QString InDevName;
    QString InObjName;
    QString OutDevName;
    QString OutObjName;
    int32_t BackgroundColor = 0;
    int32_t FcnImageIndex = 0;
    QString FcnInState;
    QString FcnText;
    QString FcnFullText;
    bool Changed = false;
    int32_t Tag = 0;
    QString ExtString;
    intptr_t ExtObject = 0;

    void Clear();
    int32_t SetRec(TZRF8TxRec *record, TEIOClass *input);
    int32_t UpdateData(bool onlyChanges, TZRF8TxRec *recordHint, TEIOClass *input);
    static TZRF8TxRec *SearchTxRec(int32_t receiverID, int32_t slot, TZRF8TxRec *recordHint,
                                   TZRF8Element *receiverHint);
    TZRF8TxRec *GetTxRec(TZRF8TxRec *recordHint) const;
};

class TZRF8TxRecGridSetup {
public:
    // Column types.
    static constexpr int32_t TypeCount = 7;
    static constexpr std::array<int32_t, TypeCount> DefaultWidths{25, 120, 120, 300, 120, 120, 100};

    // One cell: its text and the value kept with it.
    struct TCell {
        QString Text;
        intptr_t Object = 0;
    };

    TZRF8TxRecGridSetup();
    ~TZRF8TxRecGridSetup();
    TZRF8TxRecGridSetup(const TZRF8TxRecGridSetup &) = delete;
    TZRF8TxRecGridSetup &operator=(const TZRF8TxRecGridSetup &) = delete;

    bool updatedNow = false;
    int32_t iMode = -1;
    QString FcnPrefixString;
    std::array<int32_t, TypeCount> iColWidth = DefaultWidths;
    TZRF8TxRecDisplay *firstTxRecDisplay = nullptr;

    // The grid: column widths, rows of cells (row 0 the header), shown and enabled.
    std::vector<int32_t> ColWidths;
    std::vector<std::vector<TCell>> Rows;
    bool Visible = false;
    bool Enabled = false;

    // Width in pixels of a text in the grid's font; the window sets it, the default counts 4
    // pixels a character.
    std::function<int32_t(const QString &)> TextWidth;

    static int32_t GetColIndex(int32_t mode, int32_t type);
    static int32_t GetColType(int32_t mode, int32_t column);

    // Lays the grid out (mode -1 keeps the mode, rowCount -1 keeps the rows).
    void GridInit(int32_t mode, bool show, bool enabled, int32_t rowCount);
    // -1 without a mode, 1 when a width was set, else 0.
    int32_t GridColWidthUpdate(bool force, bool finalRead);
    void GridColWidthRead();
    // Number of widths read; 0 without a file or section (the defaults are loaded).
    int32_t LoadSetup(const TIniFile *ini, const QString &section);
    // 0, or -1 without a file or section.
    int32_t SaveSetup(TIniFile *ini, bool readFromGrid, const QString &section);
    int32_t GridUpdate(TZRF8TxRecDisplay *first, bool freeOld);
    int32_t GridRowUpdate(TZRF8TxRecDisplay *display, int32_t row);
    // The display record or link record of a row (-2: none here); null for the header, an
    // empty row or a row of the other kind.
    TZRF8TxRecDisplay *GetGridTxRecDisplay(int32_t row) const;
    TZRF8TxRec *GetGridTxRec(int32_t row) const;
    void FreeTRDArray();
    int32_t ColCount() const { return int32_t(ColWidths.size()); }

private:
    void SetRowCount(int32_t n);
    void EmptyRow(int32_t row);
    static int32_t MinimumWidth(int32_t type) { return DefaultWidths[size_t(type)]; }
    bool TypeHidden(int32_t type) const;
};
