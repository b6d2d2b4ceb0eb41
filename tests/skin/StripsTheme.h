#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

// A 1-bit image of black and the key colour (magenta) alternating pixel by
// pixel: keyed, it takes a rectangle for every other pixel.
inline QImage KeyChecker(int width, int height)
{
    QImage checker(width, height, QImage::Format_Mono);
    checker.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 255)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            checker.setPixel(x, y, (x + y) % 2);
    return checker;
}

// Writes a theme in folder whose four frame strips are all image (saved as
// "strip.png"), keyed, with extra lines after them (keys of [Personality]
// first, then any sections). The theme file's path; empty on failure.
inline QString WriteStripsTheme(const QString& folder, const QImage& image,
                                const QByteArray& extra = {})
{
    if (!image.save(QDir(folder).filePath("strip.png"), "PNG"))
        return QString();
    QFile ini(QDir(folder).filePath("theme.ini"));
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("[Personality]\nTop=strip.png\nLeft=strip.png\nRight=strip.png\n"
                  "Bottom=strip.png\nUsesTran=1\n" +
                  extra) < 0)
        return QString();
    return ini.fileName();
}
