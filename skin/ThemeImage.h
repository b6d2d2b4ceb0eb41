#pragma once

#include "platform/ColorRef.h"

#include <QImage>
#include <QRegion>

#include <functional>

// The decoded pixels of one image file, shared by every bitmap that loaded
// it, with the window region last asked of them. Immutable but for that
// region. GUI thread.
class ThemeImage
{
public:
    explicit ThemeImage(QImage image);
    ThemeImage(const ThemeImage&) = delete;
    ThemeImage& operator=(const ThemeImage&) = delete;

    const QImage& Image() const { return m_image; }

    // The region of colour: made by make the first time that colour is asked
    // for, then kept until another colour is asked for, so that every key
    // naming this image with one colour walks its pixels once.
    QRegion Region(ColorRef colour,
                   const std::function<QRegion(const QImage&, ColorRef)>& make) const;

private:
    const QImage m_image;
    mutable QRegion m_region;
    mutable ColorRef m_regionColour = 0;
    mutable bool m_regionValid = false;
};
