#pragma once

#include "core/base/sweep_point.h"

#include <optional>

class QWidget;
class StatusLine;

struct ImportedTouchstone
{
    QString fileName; ///< without its folder
    Sweep points;
    bool twoPort = false;
};

/// Asks for a Touchstone file and reads it. A file that cannot be opened is reported in the status line, and one that
/// cannot be understood in a warning box headed `title`.
std::optional<ImportedTouchstone> importTouchstone(QWidget* parent, StatusLine& status, const QString& title);
