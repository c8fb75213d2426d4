/*
 * Supplies the Korean texts from a constant table; "Point {0}" and "Clear {0}" both put the
 * argument first.
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "파일(&F)"},
    {"Error: {0}", "오류: {0}"},
    {"Point {0}", "{0} 번째 포인트"},
    {"Clear {0}", "{0} 지우기"},
};

} // namespace

const Catalogue& catalogueKo()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
