// Decodes the "data" chunk that the RIFF reader found, in any encoding
// libsndfile reads, and resamples it to 16 kHz 16-bit mono with a windowed-sinc
// filter of our own, made for the telephone band the image keeps (nothing to
// resample when it already is 16 kHz). Only as much input is decoded as the
// output can hold. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "configdata/wave_riff.h"

constexpr uint32_t kWaveDecodeRate = 16000;

// Fills `out` with at most `max_samples` samples decoded from `file` (the
// whole WAV file as loaded) using the format and data chunk of `info`. False
// when the format cannot be decoded or resampled.
bool DecodeWaveTo16kMono(const WIOINFO& info, std::span<const uint8_t> file, size_t max_samples,
                         std::vector<int16_t>& out);

// The most input frames at `rate` that DecodeWaveTo16kMono decodes for
// `max_samples` output samples.
size_t WaveDecodeInputFrames(uint32_t rate, size_t max_samples);
