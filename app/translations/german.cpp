/*
 * Supplies the German texts from a constant table; "{0} löschen" shows why arguments are filled in
 * after translation.
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "&Datei"},
    {"Error: {0}", "Fehler: {0}"},
    {"Point {0}", "Punkt {0}"},
    {"Clear {0}", "{0} löschen"},
};

} // namespace

const Catalogue& catalogueDe()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
