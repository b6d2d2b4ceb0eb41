/*
 * Keeps the decoded image and caches one region, rebuilt by the caller's make whenever a different
 * colour is asked for.
 */
#include "skin/ThemeImage.h"

#include <utility>

ThemeImage::ThemeImage(QImage image) : m_image(std::move(image)) {}

QRegion ThemeImage::Region(ColorRef colour,
                           const std::function<QRegion(const QImage&, ColorRef)>& make) const
{
    if (!m_regionValid || m_regionColour != colour) {
        m_region = make(m_image, colour);
        m_regionColour = colour;
        m_regionValid = true;
    }
    return m_region;
}
