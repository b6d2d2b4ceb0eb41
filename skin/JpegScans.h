#pragma once

#include <QByteArray>

// The scans of a JPEG file, read from its markers without decoding it. A
// progressive decoder walks every block of each component a scan codes, once
// a scan, however few bytes the scan holds; the passes bound the work a file
// asks for beyond its pixels.
namespace JpegScans {

// The passes of the scans from the start of the image to its end (or the end
// of the bytes), as the decoder meets them: a scan counts once for each
// component it codes. Counting stops once it passes most. 0 when the bytes do
// not start a JPEG image.
int Passes(const QByteArray& bytes, int most);

} // namespace JpegScans
