/*
 * Follows one random path down a JSON object and changes what it finds at the end. The functions
 * for objects, arrays and values call one another until a removal, a repetition, a wrapping or a
 * replacement ends the descent. Every draw comes from the one generator that is passed along, so
 * the same text and seed give the same result again.
 */
#include "tests/fuzz/json_mutator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

QJsonValue awkwardValue(QRandomGenerator& random)
{
    static const QJsonArray values = QJsonDocument::fromJson(R"([
        null, true, "", "female", [], {}, [[]], 0, -1, 0.5, 1, 2, 8, 27, 255, 65536, 2147483647, -2147483648,
        4294967296, 9223372036854775807, 1e15, 1e154, 1.7e308, -1.7e308, 1e-154, 5e-324
    ])")
                                         .array();
    return values[random.bounded(values.size())];
}

QJsonValue mutated(const QJsonValue& value, QRandomGenerator& random);

QJsonObject mutatedObject(QJsonObject object, QRandomGenerator& random)
{
    // There is no key to draw from an empty object, so it comes back as it is.
    if (object.isEmpty())
        return object;
    const QString key = object.keys().at(random.bounded(object.size()));
    if (random.bounded(16) == 0)
        object.remove(key);
    else
        object[key] = mutated(object.value(key), random);
    return object;
}

QJsonArray mutatedArray(QJsonArray array, QRandomGenerator& random)
{
    if (array.isEmpty())
        return array;
    const qsizetype index = random.bounded(array.size());
    const int choice = random.bounded(8);
    if (choice == 0)
        array.removeAt(index);
    else if (choice == 1)
        array.append(array.at(index));
    else
        array[index] = mutated(array.at(index), random);
    return array;
}

QJsonValue mutated(const QJsonValue& value, QRandomGenerator& random)
{
    const int choice = random.bounded(16);
    // One draw in 16 wraps the value in 1 to 79 objects; the upper bound of 80 is exclusive.
    if (choice == 0) {
        QJsonValue nested = value;
        for (int depth = random.bounded(1, 80); depth > 0; --depth)
            nested = QJsonObject{{"", nested}};
        return nested;
    }
    // A draw of 1 skips both descents, so that whole objects and arrays are replaced too, not just
    // the plain values inside them.
    if (choice > 1 && value.isObject())
        return mutatedObject(value.toObject(), random);
    if (choice > 1 && value.isArray())
        return mutatedArray(value.toArray(), random);
    return awkwardValue(random);
}

} // namespace

QByteArray mutateJson(const QByteArray& text, unsigned seed)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return {};
    QRandomGenerator random(seed);
    return QJsonDocument(mutatedObject(document.object(), random)).toJson(QJsonDocument::Compact);
}
