#pragma once

#include <QByteArray>

// The compressed texts of a PNG file, counted from its chunks without
// decoding it. The decoder inflates every compressed text, some 8 MB of it
// each, to read an image of any size, even one pixel: the count bounds the
// work a file asks for beyond its pixels.
namespace PngTexts {

// The compressed text chunks (zTXt, and iTXt marked compressed) of the PNG
// that starts at offset from in bytes, up to its end chunk (or the end of
// the bytes); counting stops once it passes most. 0 when no PNG starts there.
int Compressed(const QByteArray& bytes, qsizetype from, int most);

// Where the PNG that is the first image of an icon file starts in bytes (the
// image the decoder reads), or -1 when that image is no PNG.
qsizetype InIcon(const QByteArray& bytes);

} // namespace PngTexts
