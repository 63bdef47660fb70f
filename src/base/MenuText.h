// Menu captions carry accelerator marks ("&" before the letter that Alt or an open menu takes).
#pragma once

#include <QString>

// A menu caption as plain text, for a message or a title that names the command: its marks
// dropped, "&&" kept as one "&".
QString StripMnemonic(const QString &caption);
