#pragma once

#include <QString>

/// Gives a new control the object name by which it can be found: `spin_ = named("startSpin", makeSpin({}))`.
template <typename Object>
Object* named(const QString& name, Object* object)
{
    object->setObjectName(name);
    return object;
}
