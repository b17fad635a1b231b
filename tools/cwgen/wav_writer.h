#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cwgen {

// Writes a 16-bit PCM mono RIFF/WAVE file. Returns false when the file cannot be written
// (errno then tells why), when sampleRate is not positive or the data would not fit into
// the 32-bit RIFF sizes.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int sampleRate);

}  // namespace cwgen
