#pragma once

#include <QLocale>

#include <string>

/// While it lives, both Qt and the C library write one and a half as "1,5", as they do for a German user.
class CommaLocale
{
public:
    CommaLocale();
    ~CommaLocale();
    Q_DISABLE_COPY_MOVE(CommaLocale)

private:
    QLocale previousQt_;
    std::string previousC_;
};
