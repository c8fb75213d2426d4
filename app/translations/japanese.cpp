/*
 * Supplies the Japanese texts from a constant table; the bracketed "(&F)" keeps F as the menu's
 * mnemonic.
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "ファイル(&F)"},
    {"Error: {0}", "エラー: {0}"},
    {"Point {0}", "{0} 点目"},
    {"Clear {0}", "{0} をクリア"},
};

} // namespace

const Catalogue& catalogueJa()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
