#pragma once

#include <string>
#include <vector>

namespace kelm::lv2
{
/** Writes a stereo 32-bit float WAV file. The channels must have the same length. */
bool writeStereoFloatWav (const std::string& path, const std::vector<float>& left,
                          const std::vector<float>& right, int sampleRate, std::string* error = nullptr);
} // namespace kelm::lv2
