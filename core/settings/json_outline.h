#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>

/// Where a value and its members stand in a JSON text. Finding that out converts no number and copies nothing, so it
/// takes a fraction of the time and memory of a parse. An outline points into the text, which must outlive it.
struct JsonOutline
{
    QByteArrayView text;
    std::map<QString, JsonOutline> members; ///< of an object, as deep as was asked for

    bool isObject() const { return text.startsWith('{'); }

    /// The member parsed; undefined when there is none.
    QJsonValue value(const QString& name) const;
};

/// How many objects and arrays a value may lie within. More count as a broken structure.
inline constexpr int kMaxJsonNesting = 64;

/// Outlines `depth` levels of objects. Empty when the structure is broken at any depth; numbers, words and the inside
/// of strings are only checked when they are parsed.
std::optional<JsonOutline> outlineJson(QByteArrayView text, int depth, int maxNesting = kMaxJsonNesting);
