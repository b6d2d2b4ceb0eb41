/*
 * Holds at most one decoded theme image, shared through ThemeImageCache, and loads only into an
 * empty bitmap; Image returns one static empty QImage when none is held.
 */
#include "skin/EnBitmap.h"

#include "skin/ThemeImage.h"
#include "skin/ThemeImageCache.h"

CEnBitmap::~CEnBitmap() = default;

bool CEnBitmap::LoadImage(const QString& path, ColorRef background)
{
    if (IsLoaded())
        return false;
    m_image = ThemeImageCache::Load(path, background);
    return IsLoaded();
}

bool CEnBitmap::ReloadImage(const QString& path)
{
    DeleteObject();
    return LoadImage(path, 0);
}

void CEnBitmap::DeleteObject()
{
    m_image.reset();
}

const QImage& CEnBitmap::Image() const
{
    static const QImage none;
    return m_image ? m_image->Image() : none;
}
