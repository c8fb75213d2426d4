/*
 * Switches Qt's default locale and the C library's number format to German on construction, and
 * puts both back on destruction.
 */
#include "tests/support/comma_locale.h"

#include <clocale>

#include <gtest/gtest.h>

CommaLocale::CommaLocale()
    : previousC_(std::setlocale(LC_NUMERIC, nullptr))
{
    // previousQt_ already holds the old default, as members are built before this body runs.
    QLocale::setDefault(QLocale::German);
    qputenv("LOCPATH", QUARLYN_TEST_LOCALES);
    std::setlocale(LC_NUMERIC, "de_DE");
    qunsetenv("LOCPATH");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "No German locale in " QUARLYN_TEST_LOCALES;
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_NUMERIC, previousC_.c_str());
    QLocale::setDefault(previousQt_);
}
