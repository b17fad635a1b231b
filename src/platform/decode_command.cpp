/*
 * Turns a recording into text: the file input is wrapped as a HeadlessSource, DecodeRecording
 * works through it, and DeliverCommandOutput hands over the result and sets the exit status.
 */
#include "platform/decode_command.h"

#include <filesystem>
#include <system_error>

#include "platform/command_output.h"
#include "platform/file_wave_input.h"

namespace sv {

namespace {

// A second of silence after the recording ends the character (and word) keyed last.
constexpr double kTailSeconds = 1.0;

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // Compares the files themselves, so a link to the recording counts too; an output file that does
  // not exist yet gives false instead of throwing.
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace

int RunDecodeCommand(const DecodeRequest& request, std::ostream& out, std::ostream& err) {
  if (!request.outputPath.empty() && SameFile(request.file, request.outputPath)) {
    err << "sonavista: --output " << request.outputPath << " would replace the recording\n"
        << UsageText();
    return 2;
  }
  FileWaveInput input(request.file, request.gainDb, kTailSeconds);
  if (!input.loadError().empty()) {
    err << "sonavista: " << input.loadError() << "\n";
    return 1;
  }
  // The callbacks hold `input` by reference, so it must outlive `source`.
  HeadlessSource source{input, [&input] { return input.samplesServed(); },
                        [&input] { return input.finished(); }, input.durationSeconds(),
                        [&input](double gainDb) { input.setGainDb(gainDb); }};
  const std::string text = DecodeRecording(source, request.options, err, err) + "\n";

  // readError() is set while blocks are being read, so it is asked for only after decoding.
  return DeliverCommandOutput(text, request.outputPath, input.readError(), out, err);
}

}  // namespace sv
