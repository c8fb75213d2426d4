/*
 * Finds where the values of a JSON text begin and end in one recursive pass, and parses a value
 * only when it is asked for. outlineJson runs a Scanner whose single position, at_, moves forward
 * through the text, while value, items and member call one another for nested structures. The
 * outline holds views into the caller's buffer, and JsonOutline::value later hands such a piece to
 * Qt.
 */
#include "core/settings/json_outline.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Text that Qt rejects gives an empty array, whose at(0) is an undefined value.
QJsonValue parseValue(QByteArrayView text)
{
    // Qt parses whole documents only.
    return QJsonDocument::fromJson('[' + text.toByteArray() + ']').array().at(0);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

/// What numbers, true, false and null are made of.
bool isWordCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' || c == '+' || c == 'E';
}

class Scanner
{
public:
    Scanner(QByteArrayView text, int depth, int maxNesting)
        : at_(text.begin())
        , end_(text.end())
        , depth_(depth)
        , maxNesting_(maxNesting)
    {
    }

    bool document(JsonOutline* root)
    {
        const bool ok = value(root, 0);
        skipWhile<isBlank>();
        return ok && at_ == end_;
    }

private:
    template <bool (*matches)(char)>
    void skipWhile()
    {
        const char* at = at_;
        while (at != end_ && matches(*at))
            ++at;
        at_ = at;
    }

    // Blanks before c are consumed even when c is not there, so callers need not skip them.
    bool take(char c)
    {
        skipWhile<isBlank>();
        if (at_ == end_ || *at_ != c)
            return false;
        ++at_;
        return true;
    }

    /// With a null `outline` the value is only skipped.
    bool value(JsonOutline* outline, int nesting)
    {
        skipWhile<isBlank>();
        // The root has nesting 0, so with a limit of 64 a value at 64 passes and one at 65 fails.
        // This also bounds the recursion.
        if (at_ == end_ || nesting > maxNesting_)
            return false;
        const char* start = at_;
        bool ok = false;
        if (*start == '{') {
            // With a depth of 1 the root's members are recorded, but theirs are skipped because
            // nesting is then 1. Objects inside arrays are never outlined, since array items get a
            // null outline.
            ok = items('}', [&] { return member(nesting < depth_ ? outline : nullptr, nesting); });
        } else if (*start == '[') {
            ok = items(']', [&] { return value(nullptr, nesting + 1); });
        } else if (*start == '"') {
            ok = string();
        } else {
            skipWhile<isWordCharacter>();
            ok = at_ != start;
        }
        if (outline)
            outline->text = QByteArrayView(start, at_);
        return ok;
    }

    template <typename Item>
    bool items(char closing, Item item)
    {
        ++at_;
        if (take(closing))
            return true;
        // A comma must be followed by another item, so "[1,]" fails: value finds no word before
        // the bracket.
        do {
            if (!item())
                return false;
        } while (take(','));
        return take(closing);
    }

    bool member(JsonOutline* parent, int nesting)
    {
        // After a comma this may still point at blanks, which parseValue tolerates around the
        // name.
        const char* start = at_;
        if (!string())
            return false;
        JsonOutline* child = nullptr;
        if (parent) {
            const QJsonValue name = parseValue(QByteArrayView(start, at_));
            if (!name.isString())
                return false;
            child = &(parent->members[name.toString()] = {}); // of two equal names the later holds
        }
        return take(':') && value(child, nesting + 1);
    }

    bool string()
    {
        if (!take('"'))
            return false;
        while (at_ != end_) {
            const char c = *at_++;
            if (c == '"')
                return true;
            if (c == '\\' && at_ != end_)
                ++at_;
        }
        return false;
    }

    const char* at_;
    const char* end_;
    int depth_;
    int maxNesting_;
};

} // namespace

QJsonValue JsonOutline::value(const QString& name) const
{
    const auto member = members.find(name);
    return member == members.end() ? QJsonValue(QJsonValue::Undefined) : parseValue(member->second.text);
}

std::optional<JsonOutline> outlineJson(QByteArrayView text, int depth, int maxNesting)
{
    constexpr QByteArrayView kByteOrderMark("\xef\xbb\xbf");
    if (text.startsWith(kByteOrderMark))
        text = text.sliced(kByteOrderMark.size());
    JsonOutline root;
    if (!Scanner(text, depth, maxNesting).document(&root))
        return std::nullopt;
    return root;
}
