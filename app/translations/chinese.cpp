/*
 * Supplies the Chinese texts from a constant table; the mnemonic of "&File" is appended as "(&F)",
 * as the translated word has no Latin letter.
 */
#include "app/translations/catalogue_builder.h"

namespace {

constexpr CatalogueEntry kEntries[] = {
    {"&File", "文件(&F)"},    {"Error: {0}", "错误：{0}"}, {"Point {0}", "第 {0} 点"}, {"Clear {0}", "清除 {0}"},
    {"Single chart", "单图"}, {"Calibration", "校准"},     {"Δ ref", "Δ 参考"},        {"Build {0}", "构建 {0}"},
};

} // namespace

const Catalogue& catalogueZh()
{
    static const Catalogue catalogue = buildCatalogue(kEntries);
    return catalogue;
}
