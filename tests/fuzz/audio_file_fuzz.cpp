// A recording of any kind (WAV, FLAC, OGG, ... any rate and channel count, or junk) played through
// the file input the headless decoder uses, at a rate of the sound-card list and a small block:
// it must refuse with a reason or play to its end, never read out of bounds or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_file.h"
#include "platform/file_wave_input.h"

// libvorbis (through libsndfile) leaks its stream information when a broken Ogg file fails to
// open; the leak is the library's, so LeakSanitizer is told to pass over it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr int kRates[] = {48000, 44100, 22050, 11025, 5512, 8000};
  const int rate = kRates[data[0] % 6];
  const FuzzFile file(data + 1, size - 1);
  sv::FileWaveInput input(file.path(), 0.0, 0.01);
  sv::WaveFormat format;
  format.samplesPerSec = static_cast<uint32_t>(rate);
  format.avgBytesPerSec = format.samplesPerSec * 2;
  if (input.open(0, format) != 0) {
    if (input.loadError().empty()) std::abort();  // refused without saying why
    return 0;
  }
  std::vector<uint8_t> buffer(512);  // 256 samples
  sv::WaveHeader header;
  header.data = buffer.data();
  header.bufferLength = static_cast<uint32_t>(buffer.size());
  if (input.prepareHeader(header) != 0) return 0;
  input.start();
  // A recording longer than a few seconds at 48000 Hz is not explored further: the fuzzer's time
  // is better spent on headers and decoder states.
  for (int block = 0; block < 2000 && !input.finished(); ++block) {
    header.flags = 0;
    if (input.addBuffer(header) != 0) break;
  }
  input.reset();
  input.unprepareHeader(header);
  input.close();
  return 0;
}
