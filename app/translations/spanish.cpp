/*
 * Supplies the Spanish texts from a constant table; "Error: {0}" has a row although both languages
 * write it alike.
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "&Archivo"},
    {"Error: {0}", "Error: {0}"},
    {"Point {0}", "Punto {0}"},
    {"Clear {0}", "Borrar {0}"},
};

} // namespace

const Catalogue& catalogueEs()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
