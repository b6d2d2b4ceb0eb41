#include "skin/JpegScans.h"

namespace JpegScans {

namespace {

constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;

bool IsRestart(unsigned char marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// Markers made of their two bytes alone, without a length and a body.
bool StandsAlone(unsigned char marker)
{
    return marker == 0x00 || marker == 0x01 || IsRestart(marker) || marker == kStartOfImage;
}

} // namespace

int Passes(const QByteArray& bytes, int most)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 2 || data[0] != 0xFF || data[1] != kStartOfImage)
        return 0;
    int passes = 0;
    qsizetype at = 2;
    while (passes <= most) {
        // Bytes before a marker are skipped, as the decoder skips them, and
        // so are the fill bytes of a marker.
        while (at < size && data[at] != 0xFF)
            ++at;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        const unsigned char marker = data[at++];
        if (marker == kEndOfImage)
            break;
        if (StandsAlone(marker))
            continue;
        if (size - at < 2)
            break;
        const int length = (data[at] << 8) | data[at + 1]; // its own two bytes included
        if (length < 2)
            break; // the decoder stops here
        if (marker != kStartOfScan) {
            at += length;
            continue;
        }
        // The components coded; the decoder refuses a scan of none.
        const int components = length > 2 && size - at > 2 ? data[at + 2] : 0;
        passes += components > 0 ? components : 1;
        at += length;
        // The coded data runs to the next marker; a stuffed zero and a
        // restart marker belong to it.
        for (; at + 1 < size; ++at) {
            if (data[at] == 0xFF && data[at + 1] != 0x00 && !IsRestart(data[at + 1]))
                break;
        }
    }
    return passes;
}

} // namespace JpegScans
