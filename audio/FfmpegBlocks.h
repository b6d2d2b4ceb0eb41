#pragma once

#include <cstddef>

// The most FFmpeg may allocate in one block, for every use of it in the
// process. Its readers size some blocks from what a file states rather than
// from what it holds: a WAV of 125 bytes whose LIST chunk names a text of
// 1.6 GB had that much allocated and zeroed before the read came up short.
// Nothing the containers and codecs used here need comes near this; a block
// past it fails, and with it that tag or that file.
constexpr std::size_t kMostFfmpegBlock = 64 * 1024 * 1024; // bytes

// Sets that limit; called before each use of FFmpeg, it acts once. Any thread.
void LimitFfmpegBlocks();
