/*
 * Masks a widget to region: a region showing nothing within the widget becomes one pixel outside
 * it, and one of too many rectangles becomes its visible part's bounding box.
 */
#include "skin/WidgetRegion.h"

#include "skin/ThemeSize.h"

#include <QWidget>

void SetWidgetRegion(QWidget* widget, const QRegion& region)
{
    if (!widget)
        return;
    const QRegion shown = region.intersected(widget->rect());
    if (shown.isEmpty())
        widget->setMask(QRegion(-1, -1, 1, 1));
    else if (region.rectCount() > kRegionRectLimit)
        widget->setMask(shown.boundingRect());
    else
        widget->setMask(region);
}
