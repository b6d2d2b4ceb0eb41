// The open driver as a whole: identification, ring unpacking, decoding and
// the WAV read, as the timeline opens a file the user chose.
#include "audio/AudioFileLoader.h"
#include "audio/AudioFileType.h"
#include "audio/WaveDoc.h"
#include "audio/WaveFileWalk.h"
#include "fuzz/FuzzInput.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // As in the programs, where tools are looked for beside the executable.
    static QCoreApplication app(*argc, *argv);
    FuzzInput::KeepConvertersLoaded();
    // The Ogg decoder is an external program: starting one per input would
    // measure process start-up, not our code. Without it on PATH, Ogg inputs
    // take the "cannot start" path.
    setenv("PATH", "/nonexistent", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the name, since an ".mp3" name is read differently.
    const QString name =
        size > 0 && (data[0] & 1) ? QStringLiteral("input.mp3") : QStringLiteral("input.wav");
    const QString source = FuzzInput::Write(data, size, name);
    AudioFileLoader::Result result =
        AudioFileLoader::Load(source, FuzzInput::Folder(), 0, nullptr);
    // Success or a message: a failed open never goes unexplained.
    if (!result.clip && result.messages.isEmpty()) {
        std::fprintf(stderr, "broken: an open failed without a message\n");
        std::abort();
    }
    char info[kAudioFileInfoSize] = {};
    const auto decoded = [&source] {
        const WaveOpening opening = ChooseWaveOpening(source);
        return opening == WaveOpening::kDecode || opening == WaveOpening::kDecodeNoSamples;
    };
    const auto decodedWave = [&] {
        return IdentifyAudioFile(source, info) == kAudioWave && decoded();
    };
    if (!result.clip) {
        // A WAV whose headers measure samples decodes them: a file that
        // cannot open is never told it is too long.
        if (decodedWave() && ChooseWaveOpening(source, 0) == WaveOpening::kTooLong) {
            std::fprintf(stderr, "broken: a WAV that does not decode is measured\n");
            std::abort();
        }
        return 0;
    }
    (void)result.clip->GetDuration();
    // A WAV's headers never measure more than the decoder makes of it, be it
    // one the reader's rules refuse or one the reader finds no samples in:
    // with the limit at what it decoded to, it opens again.
    if (decodedWave()) {
        const uint64_t bytes = result.clip->GetDataSize();
        if (!AudioFileLoader::Load(source, FuzzInput::Folder(), 0, nullptr, bytes).clip) {
            std::fprintf(stderr, "broken: a WAV is measured past what it decodes to\n");
            std::abort();
        }
    }
    return 0;
}
