/*
 * Keeps a short list of imported sweeps, each with a colour, a name and a choice of curves, and
 * tells listeners when it differs. An import runs through append, which makes room, picks the
 * colour and announces the list. The setters for colour and visibility compare old and new values,
 * so repeating a value emits nothing.
 */
#include "app/views/references.h"

#include "app/ui/touchstone_import.h"
#include "app/ui/translate.h"

#include <QWidget>

#include <array>
#include <utility>

namespace {

/// One colour for each place in the list.
constexpr std::array kReferencePalette{QColor(0x9a, 0x9a, 0x9a), QColor(0x6a, 0xc0, 0xff), QColor(0xff, 0x9a, 0x60),
                                       QColor(0xb0, 0xff, 0x90)};

} // namespace

References::References(StatusLine& status, QWidget* window)
    : QObject(window)
    , status_(status)
    , window_(window)
{
}

void References::importReference()
{
    if (const auto file = importTouchstone(window_, status_, translate("Import reference")))
        append(file->fileName, file->points);
}

void References::remove(int index)
{
    if (!contains(index))
        return;
    references_.removeAt(index);
    announceList();
}

void References::clearAll()
{
    // The exchange empties the list and hands back the old one, so clearing an empty list stays
    // silent.
    if (!std::exchange(references_, {}).isEmpty())
        announceList();
}

void References::setShown(int index, ReferenceShown shown)
{
    if (contains(index) && std::exchange(references_[index].shown, shown) != shown)
        emit changed();
}

void References::setColor(int index, const QColor& color)
{
    if (contains(index) && color.isValid() && std::exchange(references_[index].color, color) != color)
        emit changed();
}

void References::setName(int index, const QString& name)
{
    if (contains(index))
        references_[index].name = name;
}

void References::append(const QString& fileName, const Sweep& points)
{
    // Making room first keeps the new place within the palette: with four entries one goes, the
    // size is 3, and the newcomer takes the last colour.
    if (references_.size() == std::ssize(kReferencePalette))
        references_.removeFirst();
    const bool onePort = fileName.endsWith(".s1p", Qt::CaseInsensitive);
    references_.append({points, kReferencePalette.at(references_.size()), fileName,
                        onePort ? ReferenceShown::S11 : ReferenceShown::Both});
    announceList();
}

void References::announceList()
{
    emit listChanged();
    emit changed();
}
