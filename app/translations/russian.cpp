/*
 * Supplies the Russian texts from a constant table; the File menu's mnemonic is the Cyrillic
 * letter Ф.
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "&Файл"},
    {"Error: {0}", "Ошибка: {0}"},
    {"Point {0}", "Точка {0}"},
    {"Clear {0}", "Очистить {0}"},
};

} // namespace

const Catalogue& catalogueRu()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
