#pragma once

#include "app/translations/catalogue.h"

#include <span>

/// One row of a language's table; both texts are UTF-8.
///
/// The English text is the interface's own, character for character. The translation keeps its placeholders ("{0}",
/// "%1") in any order, its line breaks, its leading and doubled blanks, its "&" mnemonic and the symbols · – Δ Ω → °.
struct CatalogueEntry
{
    const char* english;
    const char* translation;
};

/// Builds the catalogue of a table. Of two rows with the same English text, the later one holds.
Catalogue buildCatalogue(std::span<const CatalogueEntry> entries);
