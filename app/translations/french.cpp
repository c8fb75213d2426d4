/*
 * Supplies the French texts from a constant table; "Erreur : {0}" has the blank that French sets
 * before a colon.
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "&Fichier"},
    {"Error: {0}", "Erreur : {0}"},
    {"Point {0}", "Point {0}"},
    {"Clear {0}", "Effacer {0}"},
};

} // namespace

const Catalogue& catalogueFr()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
