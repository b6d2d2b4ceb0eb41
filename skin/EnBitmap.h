#pragma once

#include "platform/ColorRef.h"

#include <QImage>
#include <QString>

#include <memory>

class ThemeImage;

// The loading layer of a theme image: holds at most one image, loaded from a
// BMP, PNG, JPEG, GIF or ICO file. GUI thread.
class CEnBitmap
{
public:
    // LoadImage's background that keeps transparent pixels transparent.
    static constexpr ColorRef kNoBackground = 0xFFFFFFFF;

    CEnBitmap() = default;
    CEnBitmap(const CEnBitmap&) = delete;
    CEnBitmap& operator=(const CEnBitmap&) = delete;
    virtual ~CEnBitmap();

    // Loads the file into this object. False, changing nothing, when an image
    // is already held; false, staying empty, when the file is not a regular
    // readable file of one of the formats above, does not decode, holds an
    // image larger than a screen (kThemeSizeLimit a side, the pixels of an 8K
    // screen), or would take its folder's images past their budget (see
    // ThemeImageCache). Transparent pixels are composited onto background (0:
    // black), unless it is kNoBackground. Bitmaps loading one file share one
    // decoded image.
    bool LoadImage(const QString& path, ColorRef background);
    // Drops the held image, then LoadImage with a black background.
    bool ReloadImage(const QString& path);
    // Drops the held image.
    void DeleteObject();
    bool IsLoaded() const { return m_image != nullptr; }

    // The held image (null when none), shared with other bitmaps: read it, do
    // not keep a writable copy of it.
    const QImage& Image() const;

protected:
    const ThemeImage* Shared() const { return m_image.get(); }

private:
    std::shared_ptr<const ThemeImage> m_image;
};
