/*
 * Copies a table of UTF-8 text pairs into a hash keyed by the English text, reserving its size up
 * front.
 */
#include "app/translations/catalogue_builder.h"

Catalogue buildCatalogue(std::span<const CatalogueEntry> entries)
{
    Catalogue catalogue;
    catalogue.reserve(std::ssize(entries));
    for (const auto& [english, translation] : entries)
        catalogue.insert(QString::fromUtf8(english), QString::fromUtf8(translation));
    return catalogue;
}
