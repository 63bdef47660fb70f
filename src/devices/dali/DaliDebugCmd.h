// The driver command editor of the DALI window's Debug page without its widgets: the preset
// commands, the command types and the field lists that explain a command's bytes (byte 0 the
// type, byte 1 the cache record type, byte 2 the cache record index, byte 4 the macro, byte 7 the
// frame flags). The lists are a reference only: they never change the command's text. A choice
// in one list empties the lists after it and fills the next one it governs.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct TDaliDbgChoice {
    QString Text;
    uint32_t Value = 0;
};

class TDaliDbgCmdEditor {
public:
    // The lists in the order their bytes follow each other.
    enum List { Type, Index0, Record1, Cri2, ReadRCache3, Macro4, Cmd5, Cmd6, Flags7, Count };

    static constexpr const char *DefaultCommand = "E3832000E701080200012302";
    static constexpr const char *DefaultData = "FFFFFFFFFFFFFFFF";

    // The preset commands: their text up to the first blank is the command.
    static const std::vector<TDaliDbgChoice> &Presets();
    static QString PresetCommand(const QString &row);

    TDaliDbgCmdEditor();

    const std::vector<TDaliDbgChoice> &Rows(List l) const { return rows_[size_t(l)]; }
    // The chosen row of a list, -1 none.
    int32_t Current(List l) const { return current_[size_t(l)]; }
    // Chooses a row (-1 none): the lists after it are emptied, and the one it governs filled
    // with its default row chosen, and so on down.
    void Choose(List l, int32_t row);

private:
    void fill(List l, std::vector<TDaliDbgChoice> rows, int32_t row);

    std::array<std::vector<TDaliDbgChoice>, Count> rows_;
    std::array<int32_t, Count> current_{};
};
