#include "audio/OggDecoder.h"

#include "audio/WaveFileWalk.h"
#include "audio/WaveHeader.h"
#include "platform/ExternalTool.h"

#include <QFile>

#include <optional>

namespace OggDecoder {

Result Decode(const QString& source, const QString& target, uint64_t maxDataBytes,
              WaveFormat* format)
{
    // The tool writes the 44-byte header, then the samples.
    const ExternalTool::Result ran =
        ExternalTool(QStringLiteral("oggdec"))
            .Run({source, QStringLiteral("-o"), target}, target, kWaveHeaderSize + maxDataBytes);
    switch (ran) {
    case ExternalTool::Result::Succeeded:
        if (QFile::exists(target))
            return Result::Decoded;
        break;
    case ExternalTool::Result::CannotStart:
        return Result::CannotStart;
    case ExternalTool::Result::TargetTooLarge: {
        // The header went out first: it tells the format whatever its sizes say.
        std::optional<WaveFormat> written;
        WalkWaveFile(target, [&written](const WaveFormat& found, int, uint64_t, uint64_t) {
            written = found;
            return false;
        });
        QFile::remove(target);
        if (!written)
            return Result::Failed;
        if (format)
            *format = *written;
        return Result::TooLong;
    }
    case ExternalTool::Result::Failed:
        break;
    }
    // What a failed tool left is no WAV anyone reads.
    QFile::remove(target);
    return Result::Failed;
}

} // namespace OggDecoder
