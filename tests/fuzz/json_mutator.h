#pragma once

#include <QByteArray>

/// `text` with one value removed, repeated, nested or replaced by an awkward one; empty unless it is a JSON object.
/// Qt's parser is not instrumented, so changing bytes blindly yields little but syntax errors.
QByteArray mutateJson(const QByteArray& text, unsigned seed);
