/*
 * Supplies the Dutch texts from a constant table, where a placeholder may change places, as in
 * "{0} wissen".
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "&Bestand"},
    {"Error: {0}", "Fout: {0}"},
    {"Point {0}", "Punt {0}"},
    {"Clear {0}", "{0} wissen"},
};

} // namespace

const Catalogue& catalogueNl()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
