#pragma once

// The text of the file of named calibrations. A slot stays unparsed text until it is recalled: one may be tens of
// megabytes, and neither starting the program nor saving another slot should pay for reading it.

#include "core/settings/profile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>

#include <optional>

/// The JSON text of each slot by its name.
using SlotTexts = QMap<QString, QByteArray>;

struct SlotsFile
{
    std::array<SlotTexts, kProfiles.size()> profiles;
    bool legacy = false; ///< read from the layout without profiles, whose slots are the MorvaVNA's

    SlotTexts& of(Profile profile) { return profiles[profileIndex(profile)]; }
    const SlotTexts& of(Profile profile) const { return profiles[profileIndex(profile)]; }
};

/// Why a file was refused.
struct SlotsFileError
{
    QString text;
    bool unreadable = false; ///< no JSON object at all, as against one of an unknown layout
};

std::optional<SlotsFile> parseSlotsFile(const QByteArray& text, SlotsFileError* error);

/// Always in the present layout.
QByteArray slotsFileText(const SlotsFile& file);

/// The slot in a file of the oldest layout, which is one calibration document; none when it is not that.
SlotTexts parseSingleSlotFile(const QByteArray& text);

/// The calibration document of a slot; empty when the text holds none.
QJsonObject slotDocument(const QByteArray& slotText);
