/*
 * A zero byte rate gives 0 minutes instead of dividing by zero.
 */
#include "audio/TooLongMessage.h"

QString TooLongMessage(const WaveFormat& format, uint64_t maxBytes)
{
    const uint64_t minutes =
        format.avgBytesPerSec == 0 ? 0 : maxBytes / format.avgBytesPerSec / 60;
    return QStringLiteral("音乐太长，编辑器无法打开！这种格式的音乐最长约%1分钟。").arg(minutes);
}
