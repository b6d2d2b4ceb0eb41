/*
 * Sets FFmpeg's single-block allocation ceiling, once per process, on first call.
 */
#include "audio/FfmpegBlocks.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <mutex>

void LimitFfmpegBlocks()
{
    static std::once_flag once;
    std::call_once(once, [] { av_max_alloc(kMostFfmpegBlock); });
}
