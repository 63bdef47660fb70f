// Menu captions carry accelerator marks ("&" before the letter that Alt or an open menu takes).
#pragma once

#include <QString>

// A menu caption as plain text, for a message or a title that names the command: its marks
// dropped, "&&" kept as one "&".
QString StripMnemonic(const QString &caption);

// The marked letter of a menu caption ("&File" gives 'f'), lower case; a null character when it
// has none.
QChar MnemonicOf(const QString &caption);

// A caption for a menu item with a letter of its own marked: the first letter of a word not in
// `taken`, else any letter or digit not in it (none marked when every one is taken); the letter
// chosen is added to `taken` in lower case. An "&" of the caption itself (a device's name) is
// doubled so that it shows as it is.
QString WithMnemonic(const QString &caption, QString &taken);
