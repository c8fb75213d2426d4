/*
 * Supplies the Portuguese texts from a constant table; the File menu's mnemonic becomes A, as in
 * "&Arquivo".
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "&Arquivo"},
    {"Error: {0}", "Erro: {0}"},
    {"Point {0}", "Ponto {0}"},
    {"Clear {0}", "Limpar {0}"},
};

} // namespace

const Catalogue& cataloguePt()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
