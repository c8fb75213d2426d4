#pragma once

#include <QHash>
#include <QString>

/// Maps the exact English text of the interface to the text shown in one language.
using Catalogue = QHash<QString, QString>;

// Each accessor builds its catalogue on the first call, from whichever thread, and keeps it until the program exits.
// A catalogue need not hold every text of the interface: a text without an entry is shown in English.

const Catalogue& catalogueZh(); ///< Chinese
const Catalogue& catalogueEs(); ///< Spanish
const Catalogue& catalogueFr(); ///< French
const Catalogue& cataloguePt(); ///< Portuguese
const Catalogue& catalogueRu(); ///< Russian
const Catalogue& catalogueJa(); ///< Japanese
const Catalogue& catalogueKo(); ///< Korean
const Catalogue& catalogueDe(); ///< German
const Catalogue& cataloguePl(); ///< Polish
const Catalogue& catalogueUk(); ///< Ukrainian
const Catalogue& catalogueNl(); ///< Dutch
