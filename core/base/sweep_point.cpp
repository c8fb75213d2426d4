#include "core/base/sweep_point.h"

QString sParamName(SParam param)
{
    switch (param) {
    case SParam::S21:
        return QStringLiteral("S21");
    case SParam::S12:
        return QStringLiteral("S12");
    case SParam::S22:
        return QStringLiteral("S22");
    case SParam::S11:
        break;
    }
    return QStringLiteral("S11");
}
