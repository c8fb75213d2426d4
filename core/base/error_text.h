#pragma once

#include <QString>

/// Stores `text` in the optional error text of an operation. Always false, so that `return fail(error, "…");` ends it.
inline bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}
