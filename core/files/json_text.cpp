/*
 * Writes a JSON object as text by walking it recursively into one growing buffer. `writeValue`
 * chooses by type and returns to `writeObject` or `writeItems` for containers, which track the
 * depth for the indentation. Buffer and depth are never reset, so a writer serves one document,
 * and `jsonText` makes a new one per call.
 */
#include "core/files/json_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <charconv>
#include <cmath>

namespace {

constexpr int kIndentWidth = 4;

/// Writes containers and numbers itself: `to_chars` finds the shortest digits that read back exactly sooner than Qt.
class JsonWriter
{
public:
    explicit JsonWriter(bool indented)
        : indented_(indented)
    {
    }

    QByteArray write(const QJsonObject& root)
    {
        writeObject(root);
        // At depth 0 this ends indented text with a line break; compact text gets nothing.
        startLine();
        return text_;
    }

private:
    void startLine()
    {
        if (indented_)
            text_.append('\n').append(depth_ * kIndentWidth, ' ');
    }

    void writeItems(char opening, qsizetype count, char closing, const auto& writeItem)
    {
        text_ += opening;
        ++depth_;
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0)
                text_ += ',';
            startLine();
            writeItem(i);
        }
        // Lowered before the closing bracket, which thus lines up with the line that opened the
        // container.
        --depth_;
        startLine();
        text_ += closing;
    }

    void writeObject(const QJsonObject& object)
    {
        writeItems('{', object.size(), '}', [&](qsizetype i) {
            const auto member = object.begin() + i;
            writeValue(member.key());
            text_ += indented_ ? ": " : ":";
            writeValue(member.value());
        });
    }

    void writeNumber(double number)
    {
        // Whole numbers, such as frequencies, stay free of an exponent.
        const bool whole = std::abs(number) < 0x1p53 && number == std::trunc(number);
        // Ample: the longest shortest form of a double, such as -2.2250738585072014e-308, has 24
        // characters.
        char digits[32];
        // Below 2^53 the cast to an integer is exact. 1e9 comes out as 1000000000, where the
        // shortest form would be 1e+09.
        const auto result = whole ? std::to_chars(digits, std::end(digits), qint64(number))
                                  : std::to_chars(digits, std::end(digits), number);
        text_.append(digits, result.ptr - digits);
    }

    void writeValue(const QJsonValue& value)
    {
        // The NaN default makes this the type test as well: what is no number, or not finite, goes
        // on to the branches below.
        if (const double number = value.toDouble(qQNaN()); std::isfinite(number)) {
            writeNumber(number);
        } else if (value.isObject()) {
            writeObject(value.toObject());
        } else if (value.isArray()) {
            const QJsonArray array = value.toArray();
            writeItems('[', array.size(), ']', [&](qsizetype i) { writeValue(array.at(i)); });
        } else {
            // Qt writes whole documents only: have it write [value], and drop the brackets.
            const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
            // From [true], 6 characters, this takes the 4 after the first.
            text_.append(wrapped.constData() + 1, wrapped.size() - 2);
        }
    }

    const bool indented_;
    qsizetype depth_ = 0;
    QByteArray text_;
};

} // namespace

QByteArray jsonText(const QJsonObject& object, QJsonDocument::JsonFormat format)
{
    return JsonWriter(format == QJsonDocument::Indented).write(object);
}
