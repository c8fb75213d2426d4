/*
 * Supplies the Ukrainian texts from a constant table; as in Russian, the File menu's mnemonic is
 * Ф.
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "&Файл"},
    {"Error: {0}", "Помилка: {0}"},
    {"Point {0}", "Точка {0}"},
    {"Clear {0}", "Очистити {0}"},
};

} // namespace

const Catalogue& catalogueUk()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
