// PulseWaveInput against a real PulseAudio server: the rig of pulse_rig.sh, started by
// run_with_rig.sh with a steady 1000 Hz tone playing into the virtual microphone "vin".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/pulse_wave_input.h"

namespace sv {
namespace {

constexpr uint32_t kRate = 48000;
constexpr int kDeadlineMs = 10000;

std::string Pactl(const QStringList& args) {
  QProcess pactl;
  pactl.start("pactl", args);
  pactl.waitForFinished(kDeadlineMs);
  EXPECT_EQ(pactl.exitCode(), 0) << "pactl " << args.join(' ').toStdString();
  return pactl.readAllStandardOutput().trimmed().toStdString();
}

// Dispatches events until the condition holds; the failure names what it waited for.
::testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& condition,
                                   int ms = kDeadlineMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > ms) {
      return ::testing::AssertionFailure()
             << "timed out after " << ms << " ms waiting for " << what;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return ::testing::AssertionSuccess();
}

// Recording streams of this process on the server (the rig's own are module streams).
int OurRecordings() {
  const QString list = QString::fromStdString(Pactl({"list", "short", "source-outputs"}));
  return int(list.split('\n').filter("protocol-native.c").size());
}

// An output of its own, "Monitor of <description>" among the inputs; optionally a microphone
// named <description> that hears what the output plays.
struct ExtraOutput {
  ExtraOutput(const QString& name, const QString& description, bool withMicrophone = false)
      : sink(name + "_sink") {
    sinkModule = Pactl({"load-module", "module-null-sink", "sink_name=" + sink, "rate=48000",
                        "channels=1", "sink_properties=device.description=" + description});
    if (withMicrophone) {
      sourceModule = Pactl({"load-module", "module-remap-source", "source_name=" + name,
                            "master=" + sink + ".monitor", "channels=1",
                            "source_properties=device.description=" + description});
    }
  }
  ~ExtraOutput() {
    if (!sourceModule.empty()) unloadMicrophone();
    if (!sinkModule.empty()) unloadOutput();
  }
  void unloadMicrophone() {
    Pactl({"unload-module", QString::fromStdString(sourceModule)});
    sourceModule.clear();
  }
  void unloadOutput() {
    Pactl({"unload-module", QString::fromStdString(sinkModule)});
    sinkModule.clear();
  }
  QString sink;
  std::string sinkModule, sourceModule;
};

// A sine of `hz` at half scale, played into `sink` while the object lives.
struct Player {
  Player(const QString& sink, int hz) {
    file = dir.filePath("tone.wav");
    EXPECT_EQ(QProcess::execute("sox", {"-q", "-n", "-r", "48000", "-c", "1", "-b", "16", file,
                                        "synth", "20", "sine", QString::number(hz), "vol", "0.5"}),
              0);
    process.start("paplay", {"--latency-msec=200", "-d", sink, file});
  }
  ~Player() {
    process.kill();
    process.waitForFinished();
  }
  QTemporaryDir dir;
  QString file;
  QProcess process;
};

struct DefaultSourceRestorer {
  ~DefaultSourceRestorer() { Pactl({"set-default-source", "vin"}); }
};

WaveFormat Format(uint32_t rate) {
  WaveFormat format;
  format.samplesPerSec = rate;
  format.avgBytesPerSec = 2 * rate;
  return format;
}

int IndexOf(const std::vector<std::string>& names, const std::string& name) {
  const auto at = std::find(names.begin(), names.end(), name);
  return at == names.end() ? -1 : int(at - names.begin());
}

// One capture buffer, used the way the processing loop uses it.
struct Capture {
  explicit Capture(size_t samples) : buffer(2 * samples) {
    header.data = buffer.data();
    header.bufferLength = static_cast<uint32_t>(buffer.size());
  }
  bool done() const { return header.flags & kWaveHeaderDone; }
  std::vector<int16_t> samples() const {
    std::vector<int16_t> out(buffer.size() / 2);
    std::memcpy(out.data(), buffer.data(), buffer.size());
    return out;
  }
  std::vector<uint8_t> buffer;
  WaveHeader header;
};

int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  return peak;
}
bool Loud(const Capture& capture) {
  return Peak(capture.samples()) > 8000;  // the tones are played at half scale
}
bool Quiet(const Capture& capture) {
  return Peak(capture.samples()) < 100;
}
// The tone from the first sample to the last: no onset, no gap, no resampler warm-up.
bool ToneThroughout(const Capture& capture) {
  const std::vector<int16_t> samples = capture.samples();
  constexpr size_t kWindow = 64;  // longer than a period of the lowest tone at any rate here
  for (size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
    if (Peak({samples.begin() + at, samples.begin() + at + kWindow}) < 8000) return false;
  }
  return true;
}

// Positions (fractional samples) where the signal changes sign.
std::vector<double> SignChanges(const std::vector<int16_t>& s) {
  std::vector<double> at;
  for (size_t i = 1; i < s.size(); ++i) {
    if ((s[i - 1] < 0) != (s[i] < 0)) at.push_back(i - 1 + double(s[i - 1]) / (s[i - 1] - s[i]));
  }
  return at;
}

double MeasuredHz(const Capture& capture) {
  const std::vector<double> changes = SignChanges(capture.samples());
  if (changes.size() < 2) return 0;
  return kRate / (2 * (changes.back() - changes.front()) / double(changes.size() - 1));
}

// Opens, starts and waits for the first finished block; the input stays recording.
void RecordOneBlock(PulseWaveInput& input, int device, Capture& capture) {
  ASSERT_EQ(input.open(device, Format(kRate)), kWaveOk);
  ASSERT_EQ(input.prepareHeader(capture.header), kWaveOk);
  ASSERT_EQ(input.start(), kWaveOk);
  ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
  ASSERT_TRUE(WaitFor("the first block", [&] { return capture.done(); }));
  EXPECT_EQ(capture.header.bytesRecorded, capture.header.bufferLength);
}

// Hands the buffer back block after block until a block satisfies `wanted`.
::testing::AssertionResult RecordUntil(const std::string& what, PulseWaveInput& input,
                                       Capture& capture,
                                       const std::function<bool(const Capture&)>& wanted) {
  return WaitFor(what, [&] {
    if (!capture.done()) return false;
    if (wanted(capture)) return true;
    EXPECT_EQ(input.addBuffer(capture.header), kWaveOk);
    return false;
  });
}

void Shut(PulseWaveInput& input, Capture& capture) {
  EXPECT_EQ(input.reset(), kWaveOk);
  EXPECT_EQ(input.stop(), kWaveOk);
  EXPECT_EQ(input.unprepareHeader(capture.header), kWaveOk);
  EXPECT_EQ(input.close(), kWaveOk);
}

TEST(PulseWaveInputRig, DefaultDeviceRecordsTheToneInFullBlocks) {
  PulseWaveInput input;
  EXPECT_EQ(input.defaultDeviceText(), "Default input device");
  ASSERT_FALSE(input.deviceNames().empty());

  Capture capture(4096);
  RecordOneBlock(input, -1, capture);
  ASSERT_TRUE(RecordUntil("the steady tone", input, capture, ToneThroughout));
  EXPECT_NEAR(MeasuredHz(capture), 1000, 10);
  Shut(input, capture);
  EXPECT_TRUE(WaitFor("the stream to end", [] { return OurRecordings() == 0; }));
}

TEST(PulseWaveInputRig, BlocksHandedStraightBackAreContiguous) {
  // The loop hands the buffer back at once: no sound may be lost between two blocks, so the
  // tone runs on across every block edge without a phase jump. (Only the edges are looked at:
  // a busy machine can starve the player of the tone now and then.) Sound that comes while no
  // buffer is queued is kept for two blocks; blocks of 16384 samples (0.34 s) make that long
  // enough for a test process held up for a moment on a loaded machine to count as at once.
  constexpr size_t kBlock = 16384;
  PulseWaveInput input;
  Capture capture(kBlock);
  RecordOneBlock(input, -1, capture);
  ASSERT_TRUE(RecordUntil("the steady tone", input, capture, ToneThroughout));
  std::vector<int16_t> previous = capture.samples();
  for (int block = 0; block < 10; ++block) {
    ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
    ASSERT_TRUE(WaitFor("block " + std::to_string(block), [&] { return capture.done(); }));
    const std::vector<int16_t> next = capture.samples();
    std::vector<int16_t> edge(previous.end() - 96, previous.end());
    edge.insert(edge.end(), next.begin(), next.begin() + 96);
    const std::vector<double> changes = SignChanges(edge);
    ASSERT_GE(changes.size(), 6u) << "no tone at the edge before block " << block;
    for (size_t i = 1; i < changes.size(); ++i) {
      ASSERT_NEAR(changes[i] - changes[i - 1], 24.0, 1.0)  // 1000 Hz at 48000 Hz
          << "phase jump at the edge before block " << block;
    }
    previous = next;
  }
  Shut(input, capture);
}

TEST(PulseWaveInputRig, LateLoopGetsFreshSound) {
  // The loop leaves its finished buffer alone while the input goes from silence to a tone; a
  // second input, handing its buffer straight back, watches the tone arrive. Half a second of
  // tone later the late buffer is handed back: it must hold the tone, not the old silence.
  ExtraOutput fresh("vfresh", "Fresh");
  PulseWaveInput late, watcher;
  const int index = IndexOf(late.deviceNames(), "Monitor of Fresh");
  ASSERT_GE(index, 0);
  ASSERT_EQ(IndexOf(watcher.deviceNames(), "Monitor of Fresh"), index);

  Capture lateBlock(256), watched(1024);
  RecordOneBlock(late, index, lateBlock);
  EXPECT_TRUE(Quiet(lateBlock));
  RecordOneBlock(watcher, index, watched);
  Player player(fresh.sink, 1000);
  int loudBlocks = 0;
  ASSERT_TRUE(RecordUntil("half a second of the tone", watcher, watched, [&](const Capture& block) {
    loudBlocks = Loud(block) ? loudBlocks + 1 : 0;
    return loudBlocks >= 24;  // 0.5 s at 1024 samples a block
  }));

  for (int block = 0; block < 3; ++block) {
    ASSERT_EQ(late.addBuffer(lateBlock.header), kWaveOk);
    ASSERT_TRUE(WaitFor("block " + std::to_string(block), [&] { return lateBlock.done(); }));
    EXPECT_TRUE(Loud(lateBlock)) << "stale sound in block " << block;
  }
  Shut(late, lateBlock);
  Shut(watcher, watched);
}

TEST(PulseWaveInputRig, EntryZeroFollowsTheServerDefaultSource) {
  ExtraOutput quiet("vquiet", "Quiet", true);
  DefaultSourceRestorer restorer;
  PulseWaveInput input;
  ASSERT_GE(IndexOf(input.deviceNames(), "Quiet"), 0);

  // At the opening...
  Pactl({"set-default-source", "vquiet"});
  Capture capture(2048);
  RecordOneBlock(input, -1, capture);
  EXPECT_TRUE(Quiet(capture)) << "recorded the tone, not the default source";
  Shut(input, capture);

  // ... and while recording.
  Pactl({"set-default-source", "vin"});
  RecordOneBlock(input, -1, capture);
  EXPECT_TRUE(Loud(capture));
  Pactl({"set-default-source", "vquiet"});
  ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
  EXPECT_TRUE(RecordUntil("the recording to move along", input, capture, Quiet));
  Shut(input, capture);
}

TEST(PulseWaveInputRig, RefusedOpeningsGiveTheirCodes) {
  PulseWaveInput input;
  const int entries = int(input.deviceNames().size());
  struct Case {
    int device;
    uint32_t rate;
    int result;
  };
  const Case cases[] = {
      {entries, kRate, kWaveBadDeviceId}, {99, kRate, kWaveBadDeviceId},
      {-2, kRate, kWaveBadDeviceId},      {-1, 0, kWaveBadFormat},
      {-1, 1000000, kWaveBadFormat},      {0, 0, kWaveBadFormat},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(input.open(c.device, Format(c.rate)), c.result)
        << "device " << c.device << " at " << c.rate << " Hz";
  }
  EXPECT_EQ(input.errorText(kWaveBadFormat),
            "The sound input device does not support this sample rate.");
  EXPECT_EQ(input.errorText(kWaveBadDeviceId).rfind("The chosen sound input device", 0), 0u);
  EXPECT_EQ(input.close(), kWaveNotOpen);

  // The rates of the Rate box are all recorded at; the server resamples.
  for (uint32_t rate : {48000u, 44100u, 22050u, 11025u, 5512u}) {
    Capture capture(1024);
    ASSERT_EQ(input.open(-1, Format(rate)), kWaveOk) << rate;
    ASSERT_EQ(input.prepareHeader(capture.header), kWaveOk);
    ASSERT_EQ(input.start(), kWaveOk);
    ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
    ASSERT_TRUE(
        RecordUntil("the tone at " + std::to_string(rate) + " Hz", input, capture, ToneThroughout));
    const std::vector<double> changes = SignChanges(capture.samples());
    ASSERT_GE(changes.size(), 2u) << rate;
    const double hz = rate * (changes.size() - 1) / (2 * (changes.back() - changes.front()));
    EXPECT_NEAR(hz, 1000, 10) << "recorded at " << rate << " Hz";
    Shut(input, capture);
  }
}

TEST(PulseWaveInputRig, MonitorOfAnOutputRecordsWhatIsPlayedThere) {
  ExtraOutput speakers("vspeakers", "Speakers");
  Player player(speakers.sink, 1500);
  PulseWaveInput input;
  const std::vector<std::string> names = input.deviceNames();
  const int monitor = IndexOf(names, "Monitor of Speakers");
  ASSERT_GE(monitor, 0);
  // The inputs come first: "vin" is device 0, the monitors follow it.
  EXPECT_EQ(IndexOf(names, "Remapped Monitor of Null Output"), 0);
  EXPECT_GT(monitor, IndexOf(names, "Monitor of Null Output"));

  Capture capture(4096);
  RecordOneBlock(input, monitor, capture);
  ASSERT_TRUE(RecordUntil("the tone on the monitor", input, capture, ToneThroughout));
  EXPECT_NEAR(MeasuredHz(capture), 1500, 15);
  Shut(input, capture);
}

TEST(PulseWaveInputRig, RemovedDeviceStopsRecordingAndIsReported) {
  // The server moves a recording whose source goes to another source without a word; only the
  // removal itself tells.
  ExtraOutput gone("vgone", "Gone", true);
  PulseWaveInput input;
  std::vector<int> reported;
  bool doneAtReport = false;
  Capture capture(8192);
  input.onDeviceError = [&](int code) {
    reported.push_back(code);
    doneAtReport = capture.done();
  };
  const int index = IndexOf(input.deviceNames(), "Gone");
  ASSERT_GE(index, 0);

  RecordOneBlock(input, index, capture);
  ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
  gone.unloadMicrophone();
  ASSERT_TRUE(WaitFor("the report", [&] { return !reported.empty(); }));
  EXPECT_EQ(reported, std::vector<int>{kWaveDeviceBusy});
  EXPECT_TRUE(WaitFor("the recording to end on the server", [] { return OurRecordings() == 0; }));
  QCoreApplication::processEvents();
  // Sound from before the removal may have completed the block; after the report none comes,
  // and recording does not start again.
  EXPECT_EQ(capture.done(), doneAtReport);
  EXPECT_EQ(input.addBuffer(capture.header), doneAtReport ? kWaveDeviceBusy : kWaveStillPlaying);
  EXPECT_EQ(input.start(), kWaveDeviceBusy);
  Shut(input, capture);
  EXPECT_EQ(input.open(index, Format(kRate)), kWaveBadDeviceId);
  EXPECT_EQ(reported.size(), 1u);
}

// Runs without any sound server (its own ctest entry points PULSE_SERVER nowhere).
TEST(PulseWaveInputNoServer, OpeningIsRefusedWithNoDriver) {
  if (qEnvironmentVariableIsEmpty("SONAVISTA_NO_AUDIO_SERVER")) {
    GTEST_SKIP() << "needs a process without a sound server";
  }
  PulseWaveInput input;
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(input.deviceNames().empty());
  EXPECT_EQ(input.open(-1, Format(kRate)), kWaveNoDriver);
  EXPECT_EQ(input.open(0, Format(kRate)), kWaveNoDriver);
  EXPECT_LT(clock.elapsed(), 2000) << "waited for a server that is not there";
  EXPECT_EQ(input.errorText(kWaveNoDriver),
            "No audio server is running (PulseAudio or PipeWire). Start it, then choose the "
            "input under Setup.");
}

// These take the rig apart (their own ctest entry and rig); they run in this order.
bool RigMayBeTornDown() {
  return !qEnvironmentVariableIsEmpty("SONAVISTA_RIG_TEARDOWN") &&
         !qEnvironmentVariableIsEmpty("RIG_DIR") &&
         !qEnvironmentVariableIsEmpty("SONAVISTA_RIG_SCRIPT");
}

// Runs a function of pulse_rig.sh in the rig of this process.
void Rig(const QString& function) {
  const QString script = qEnvironmentVariable("SONAVISTA_RIG_SCRIPT");
  ASSERT_EQ(QProcess::execute("bash", {"-c", "source \"$0\" && " + function, script}), 0)
      << function.toStdString();
}

std::string ModuleOf(const QString& type, const QString& argument) {
  for (const QString& line :
       QString::fromStdString(Pactl({"list", "short", "modules"})).split('\n')) {
    if (line.contains(type) && line.contains(argument))
      return line.section('\t', 0, 0).toStdString();
  }
  return {};
}

TEST(PulseWaveInputRigTeardown, ServerWithoutSourcesGivesTheNoDeviceSentence) {
  if (!RigMayBeTornDown()) GTEST_SKIP() << "needs a rig it may take apart";
  PulseWaveInput input;
  // The microphone, then the output whose monitor would be left.
  for (const auto& [type, argument] :
       {std::pair{"module-remap-source", "source_name=vin "}, {"module-null-sink", "vsink"}}) {
    const std::string module = ModuleOf(type, argument);
    ASSERT_FALSE(module.empty()) << type;
    Pactl({"unload-module", QString::fromStdString(module)});
  }
  ASSERT_TRUE(input.deviceNames().empty());
  EXPECT_EQ(input.open(-1, Format(kRate)), kWaveBadDeviceId);
  EXPECT_EQ(input.errorText(kWaveBadDeviceId),
            "No sound input device was found. Connect a microphone or line input, then choose "
            "it under Setup.");

  Rig("rig_stop_server && rig_start_server");
  ASSERT_FALSE(input.deviceNames().empty());
  EXPECT_EQ(input.open(-1, Format(kRate)), kWaveOk);
  // With inputs around, a bad id means the chosen one is missing.
  EXPECT_EQ(input.errorText(kWaveBadDeviceId).rfind("The chosen sound input device", 0), 0u);
}

TEST(PulseWaveInputRigTeardown, RecordingResumesOnceAServerThatWentAwayIsBack) {
  if (!RigMayBeTornDown()) GTEST_SKIP() << "needs a rig it may take apart";
  PulseWaveInput input;
  std::vector<int> reported;
  bool doneAtReport = false;
  Capture capture(4096);
  input.onDeviceError = [&](int code) {
    reported.push_back(code);
    doneAtReport = capture.done();
  };
  const int vin = IndexOf(input.deviceNames(), "Remapped Monitor of Null Output");
  ASSERT_GE(vin, 0);
  RecordOneBlock(input, vin, capture);
  ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);

  Rig("rig_stop_server");
  ASSERT_TRUE(WaitFor("the report", [&] { return !reported.empty(); }));
  EXPECT_EQ(reported, std::vector<int>{kWaveNoDriver});
  QCoreApplication::processEvents();
  EXPECT_EQ(capture.done(), doneAtReport) << "sound after the report";
  EXPECT_EQ(input.start(), kWaveNoDriver);
  Shut(input, capture);
  EXPECT_EQ(input.open(vin, Format(kRate)), kWaveNoDriver);
  EXPECT_EQ(input.open(-1, Format(kRate)), kWaveNoDriver);

  // The same object, the entry of the list given before the server went away.
  Rig("rig_start_server");
  for (const int device : {vin, -1}) {
    RecordOneBlock(input, device, capture);
    Shut(input, capture);
  }
  EXPECT_EQ(IndexOf(input.deviceNames(), "Remapped Monitor of Null Output"), vin);
  EXPECT_EQ(reported.size(), 1u);
}

}  // namespace
}  // namespace sv

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
