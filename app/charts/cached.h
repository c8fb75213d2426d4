#pragma once

#include <QList>

#include <optional>
#include <utility>

/// A derived value that is computed again only when the inputs it was derived from have changed.
template <typename Inputs, typename Value>
class Cached
{
public:
    template <typename Compute>
    const Value& get(Inputs inputs, Compute compute)
    {
        if (inputs_ != inputs) {
            value_ = compute();
            inputs_ = std::move(inputs);
        }
        return value_;
    }

private:
    std::optional<Inputs> inputs_;
    Value value_;
};

/// A long list as the input of a cache: equal to copies of the same list, without a look at the elements.
template <typename T>
struct SameList
{
    QList<T> list;

    bool operator==(const SameList& other) const
    {
        return list.isSharedWith(other.list) || (list.isEmpty() && other.list.isEmpty());
    }
};
