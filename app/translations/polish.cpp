/*
 * Supplies the Polish texts from a constant table; the File menu's mnemonic becomes P, as in
 * "&Plik".
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "&Plik"},
    {"Error: {0}", "Błąd: {0}"},
    {"Point {0}", "Punkt {0}"},
    {"Clear {0}", "Wyczyść {0}"},
};

} // namespace

const Catalogue& cataloguePl()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
