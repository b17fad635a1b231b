// The skimmer's bench driver: decodes a recording with the skimmer and prints what it found as
// tab-separated lines (channel events with their times in seconds), and with --told PITCH...
// the robust decoder's text when told each of those pitches, for the accuracy bench.
//   skim  CHANNEL  PITCH  START_S  END_S  CHAR  SHOWN_S   (a space for a word gap; SHOWN_S:
//                                                        the input read when it came out)
//   call  CHANNEL  PITCH  TIME_S   CALL   CONTEXT
//   found CHANNEL  PITCH  TIME_S ; gone CHANNEL TIME_S ; wpm CHANNEL WPM ; snr CHANNEL DB
//   told  INDEX    PITCH  START_S  END_S  CHAR  SHOWN_S
#include <sndfile.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "robust_cw/robust_cw_decoder.h"
#include "skimmer/skimmer.h"

namespace {

using sv::skimmer::CallContext;

// Turns skimmer callbacks into output lines as they arrive. Most events carry only a channel
// number, so the latest pitch of each channel is kept here and put into its skim and call lines.
class EventPrinter : public sv::skimmer::SkimmerListener {
 public:
  explicit EventPrinter(double rate) : rate_(rate) {}
  // Set after construction, because Create needs the listener before the skimmer exists. It must
  // be set before the first process call, since shown() dereferences it.
  const sv::skimmer::Skimmer* skimmer = nullptr;
  // How much input had been read when the event came out, so SHOWN_S minus END_S is the delay of a
  // character: input read to sample 96000 at 48000 Hz gives 2 s.
  double shown() const { return skimmer->samples() / rate_; }
  void stationFound(int ch, double hz, std::int64_t at) override {
    pitch_[ch] = hz;
    std::cout << "found\t" << ch << '\t' << hz << '\t' << at / rate_ << '\n';
  }
  // Prints nothing; the new pitch shows in the channel's next line.
  void pitch(int ch, double hz) override { pitch_[ch] = hz; }
  void character(int ch, std::string_view t, std::int64_t s, std::int64_t e) override {
    std::cout << "skim\t" << ch << '\t' << pitch_[ch] << '\t' << s / rate_ << '\t' << e / rate_
              << '\t' << t << '\t' << shown() << '\n';
  }
  void wordGap(int ch, std::int64_t at) override {
    // A gap has a single position, so it fills both the start and the end column.
    std::cout << "skim\t" << ch << '\t' << pitch_[ch] << '\t' << at / rate_ << '\t' << at / rate_
              << "\t \t" << shown() << '\n';
  }
  void speed(int ch, double wpm) override { std::cout << "wpm\t" << ch << '\t' << wpm << '\n'; }
  void snr(int ch, double db) override { std::cout << "snr\t" << ch << '\t' << db << '\n'; }
  void callHeard(int ch, std::string_view call, CallContext c, std::int64_t at) override {
    std::cout << "call\t" << ch << '\t' << pitch_[ch] << '\t' << at / rate_ << '\t' << call << '\t'
              << sv::skimmer::ContextName(c) << '\n';
  }
  // The channel's pitch stays in the map; a later stationFound on the same number overwrites it.
  void stationGone(int ch, std::int64_t at) override {
    std::cout << "gone\t" << ch << '\t' << at / rate_ << '\n';
  }

 private:
  // A double, so that dividing the integer sample positions by it keeps the fraction of a second.
  double rate_;
  std::map<int, double> pitch_;
};

// Prints one told decoding. The pitch column is the pitch asked for, not the one the decoder
// reports, so the lines can be matched to the request by index and pitch.
class ToldPrinter : public sv::robust::RobustCwListener {
 public:
  ToldPrinter(int index, double hz, double rate) : index_(index), hz_(hz), rate_(rate) {}
  const sv::robust::RobustCwDecoder* decoder = nullptr;
  double shown() const { return decoder->samples() / rate_; }
  void character(std::string_view t, std::int64_t s, std::int64_t e) override {
    std::cout << "told\t" << index_ << '\t' << hz_ << '\t' << s / rate_ << '\t' << e / rate_ << '\t'
              << t << '\t' << shown() << '\n';
  }
  void wordGap(std::int64_t at) override {
    std::cout << "told\t" << index_ << '\t' << hz_ << '\t' << at / rate_ << '\t' << at / rate_
              << "\t \t" << shown() << '\n';
  }
  void pitch(double) override {}
  void speed(double) override {}
  void key(bool, double, std::int64_t) override {}

 private:
  int index_;
  double hz_, rate_;
};

// Reads the whole file and averages its channels, so a stereo frame of 0.5 and 0.3 becomes 0.4.
// When the file can't be opened, rate is left untouched; main starts it at 0 and takes that as the
// failure.
std::vector<float> ReadMono(const char* path, int& rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (file == nullptr) return {};
  rate = info.samplerate;
  std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  std::vector<float> mono(static_cast<std::size_t>(info.frames));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < info.channels; ++c) sum += frames[i * info.channels + c];
    mono[i] = sum / static_cast<float>(info.channels);
  }
  return mono;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: skimmer_events FILE [--gone S] [--channels N] [--told PITCH...]\n";
    return 2;
  }
  int rate = 0;
  std::vector<float> audio = ReadMono(argv[1], rate);
  if (rate == 0) {
    std::cerr << "skimmer_events: cannot read " << argv[1] << "\n";
    return 1;
  }
  // Two seconds of silence end the last words.
  audio.resize(audio.size() + 2 * static_cast<std::size_t>(rate), 0.0f);
  std::vector<double> told;
  bool skim = true;
  sv::skimmer::SkimmerOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only turns the skimmer off. The pitches are gathered by the last branch, which takes
    // whatever is no option, so a number given without --told runs both the skimmer and the told
    // decoding.
    if (arg == "--told")
      skim = false;
    else if (arg == "--gone" && i + 1 < argc)
      options.goneAfterSeconds = std::atof(argv[++i]);
    else if (arg == "--channels" && i + 1 < argc)
      options.maxChannels = std::atoi(argv[++i]);
    else
      told.push_back(std::atof(arg.c_str()));
  }
  if (skim) {
    // Declared before the skimmer that reports to it, so it is destroyed after it.
    EventPrinter printer(rate);
    auto made = sv::skimmer::Skimmer::Create(rate, printer, options);
    if (!made.skimmer) {
      std::cerr << "skimmer_events: " << made.error << "\n";
      return 1;
    }
    printer.skimmer = made.skimmer.get();
    // The last block is cut to what is left: 10000 samples go in as 4096, 4096 and 1808.
    for (std::size_t at = 0; at < audio.size(); at += 4096)
      made.skimmer->process({audio.data() + at, std::min<std::size_t>(4096, audio.size() - at)});
    made.skimmer->finish();
  }
  // Each pitch gets a new decoder and hears the recording from the start, so no state passes
  // between them and their lines come out one pitch after another, with INDEX counting from 1.
  for (std::size_t i = 0; i < told.size(); ++i) {
    ToldPrinter printer(static_cast<int>(i + 1), told[i], rate);
    sv::robust::RobustCwOptions options;
    // Scales the upper pitch limit with the recording, keeping it below half the sample rate:
    // 21600 Hz at 48000.
    options.highestHz = 0.45 * rate;
    auto made = sv::robust::MakeRobustCwDecoder(rate, printer, options);
    sv::robust::RobustCwDecoder& decoder = *made.piece();
    printer.decoder = &decoder;
    decoder.tune(told[i]);
    for (std::size_t at = 0; at < audio.size(); at += 4096)
      decoder.process({audio.data() + at, std::min<std::size_t>(4096, audio.size() - at)});
    decoder.finish();
  }
  return 0;
}
