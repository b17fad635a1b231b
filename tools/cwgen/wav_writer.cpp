#include "cwgen/wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <limits>

namespace cwgen {
namespace {

void PutU16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void PutTag(std::vector<unsigned char>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int sampleRate) {
  constexpr std::uint32_t kHeaderAfterRiffSize = 36;  // "WAVE", fmt chunk, data chunk header
  constexpr std::size_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 36;
  if (sampleRate <= 0 || samples.size() > kMaxDataBytes / 2) {
    errno = EINVAL;
    return false;
  }
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  const auto rate = static_cast<std::uint32_t>(sampleRate);

  // RIFF is little-endian whatever the machine is, so the bytes are laid out by hand.
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + std::size_t{dataBytes});
  PutTag(bytes, "RIFF");
  PutU32(bytes, kHeaderAfterRiffSize + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  PutU32(bytes, 16);        // fmt chunk size
  PutU16(bytes, 1);         // PCM
  PutU16(bytes, 1);         // mono
  PutU32(bytes, rate);      // samples per second
  PutU32(bytes, rate * 2);  // bytes per second
  PutU16(bytes, 2);         // bytes per sample frame
  PutU16(bytes, 16);        // bits per sample
  PutTag(bytes, "data");
  PutU32(bytes, dataBytes);
  for (const std::int16_t s : samples) PutU16(bytes, static_cast<std::uint16_t>(s));

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) errno = writeErrno;
  return written && closed;
}

}  // namespace cwgen
