/*
 * Builds the context menu for markers and shows it without waiting for a choice, so the menu lives
 * on the heap and deletes itself when it closes.
 */
#include "app/views/marker_menu.h"

#include "app/ui/translate.h"
#include "app/views/markers.h"

#include <QMenu>

void showMarkerMenu(Markers& markers, QWidget* parent, const QPoint& globalPos, int point, int markerNumber)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The frequency is read now; a later sweep cannot change it.
    menu->addAction("Add marker", &markers,
                    [&markers, hz = markers.data().value(point).freq] { markers.addMarkerAt(hz); });
    if (markerNumber > 0) {
        menu->addAction(translateArgs("Delete M{0}", {QString::number(markerNumber)}), &markers,
                        [&markers, markerNumber] { markers.deleteMarker(markerNumber); });
    }
    menu->popup(globalPos);
}
