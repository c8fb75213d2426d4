#pragma once

class Markers;
class QPoint;
class QWidget;

/// Offers to add a marker at `point` of the sweep and, unless `markerNumber` is 0, to delete that one.
void showMarkerMenu(Markers& markers, QWidget* parent, const QPoint& globalPos, int point, int markerNumber);
