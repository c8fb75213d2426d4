#pragma once

#include <QString>

/// Adds a dated line to "session.log" in the user's data folder, which tells what was stored and restored. The file
/// starts afresh when it has grown large, and a line that cannot be written is skipped.
void appendSessionLog(const QString& text);
