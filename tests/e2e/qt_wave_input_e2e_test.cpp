// QtWaveInput against a real PulseAudio server: the rig of pulse_rig.sh, started by
// run_with_rig.sh with a steady 1000 Hz tone playing into the virtual microphone "vin".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt_wave_input.h"

namespace sv {
namespace {

constexpr uint32_t kRate = 48000;
// 1000 Hz at 48000 Hz: a sign change every 24 samples.
constexpr double kHalfPeriod = 24.0;

std::string Pactl(const QStringList& args) {
  QProcess pactl;
  pactl.start("pactl", args);
  pactl.waitForFinished(5000);
  EXPECT_EQ(pactl.exitCode(), 0) << "pactl " << args.join(' ').toStdString();
  return pactl.readAllStandardOutput().trimmed().toStdString();
}

// A second microphone with a name of its own, fed by a sink nothing plays into: silence.
struct ExtraSource {
  explicit ExtraSource(const QString& name) {
    sinkModule = Pactl({"load-module", "module-null-sink", "sink_name=" + name + "_sink",
                        "rate=48000", "channels=1"});
    sourceModule = Pactl({"load-module", "module-remap-source", "source_name=" + name,
                          "master=" + name + "_sink.monitor", "channels=1",
                          "source_properties=device.description=" + name});
  }
  ~ExtraSource() {
    if (!sourceModule.empty()) unloadSource();
    Pactl({"unload-module", QString::fromStdString(sinkModule)});
  }
  void unloadSource() {
    Pactl({"unload-module", QString::fromStdString(sourceModule)});
    sourceModule.clear();
  }
  std::string sinkModule, sourceModule;
};

// Dispatches events until the condition holds; the failure names what it waited for.
::testing::AssertionResult WaitFor(const char* what, const std::function<bool()>& condition,
                                   int ms) {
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

// Dispatches events for a set time: the test's own stimulus (a late loop, a quiet interval),
// never a stand-in for a condition.
void Pause(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

WaveFormat Format(uint32_t rate) {
  WaveFormat format;
  format.samplesPerSec = rate;
  format.avgBytesPerSec = 2 * rate;
  return format;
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

// Positions (fractional samples) where the signal changes sign.
std::vector<double> SignChanges(const std::vector<int16_t>& s) {
  std::vector<double> at;
  for (size_t i = 1; i < s.size(); ++i) {
    if ((s[i - 1] < 0) != (s[i] < 0)) at.push_back(i - 1 + double(s[i - 1]) / (s[i - 1] - s[i]));
  }
  return at;
}

// Opens, starts and waits for the first finished block; the input stays recording.
void RecordOneBlock(QtWaveInput& input, int device, Capture& capture) {
  ASSERT_EQ(input.open(device, Format(kRate)), kWaveOk);
  ASSERT_EQ(input.prepareHeader(capture.header), kWaveOk);
  ASSERT_EQ(input.start(), kWaveOk);
  ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
  ASSERT_TRUE(WaitFor(
      "the first block", [&] { return capture.done(); }, 10000));
  EXPECT_EQ(capture.header.bytesRecorded, capture.header.bufferLength);
}

void Shut(QtWaveInput& input, Capture& capture) {
  EXPECT_EQ(input.reset(), kWaveOk);
  EXPECT_EQ(input.stop(), kWaveOk);
  EXPECT_EQ(input.unprepareHeader(capture.header), kWaveOk);
  EXPECT_EQ(input.close(), kWaveOk);
}

TEST(QtWaveInputRig, DefaultDeviceRecordsTheToneInFullBlocks) {
  QtWaveInput input;
  const std::vector<std::string> names = input.deviceNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(input.defaultDeviceText(), "Default input device");

  Capture capture(4096);
  RecordOneBlock(input, -1, capture);
  const std::vector<int16_t> block = capture.samples();
  EXPECT_GT(Peak(block), 8000);  // the tone is played at half scale
  const std::vector<double> changes = SignChanges(block);
  ASSERT_GE(changes.size(), 2u);
  EXPECT_NEAR((changes.back() - changes.front()) / (changes.size() - 1), kHalfPeriod, 0.2);
  Shut(input, capture);
}

TEST(QtWaveInputRig, BlocksHandedStraightBackAreContiguous) {
  // The loop hands the buffer back at once: no sound may be lost between two blocks, so the
  // tone runs on across every block edge without a phase jump. Blocks of 4096 samples (85 ms),
  // so that a test process held up for a moment on a loaded machine still counts as at once.
  QtWaveInput input;
  Capture capture(4096);
  RecordOneBlock(input, -1, capture);
  std::vector<int16_t> previous = capture.samples();
  for (int block = 0; block < 20; ++block) {
    ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
    ASSERT_TRUE(WaitFor(
        "the next block", [&] { return capture.done(); }, 10000));
    const std::vector<int16_t> next = capture.samples();
    std::vector<int16_t> joined = previous;
    joined.insert(joined.end(), next.begin(), next.end());
    const std::vector<double> changes = SignChanges(joined);
    for (size_t i = 1; i < changes.size(); ++i) {
      ASSERT_NEAR(changes[i] - changes[i - 1], kHalfPeriod, 1.0)
          << "phase jump near sample " << changes[i] << " of block pair " << block;
    }
    previous = next;
  }
  Shut(input, capture);
}

TEST(QtWaveInputRig, LateLoopGetsFreshSound) {
  // The loop leaves the finished buffer alone for a while; meanwhile the input goes from
  // silence to a tone. The next blocks must hold the tone, not the silence from back then.
  ExtraSource fresh("vfresh");
  QTemporaryDir dir;
  const QString tone = dir.filePath("tone.wav");
  ASSERT_EQ(QProcess::execute("sox", {"-q", "-n", "-r", "48000", "-c", "1", "-b", "16", tone,
                                      "synth", "10", "sine", "1000", "vol", "0.5"}),
            0);
  QtWaveInput input;
  ASSERT_TRUE(WaitFor(
      "vfresh in the device list", [&] { return input.deviceNames().back() == "vfresh"; }, 10000));
  const int index = int(input.deviceNames().size()) - 1;

  Capture capture(2048);
  RecordOneBlock(input, index, capture);
  EXPECT_LT(Peak(capture.samples()), 100);
  QProcess player;
  player.start("paplay",
               {"--latency-msec=250", "--stream-name=fresh-tone", "-d", "vfresh_sink", tone});
  ASSERT_TRUE(WaitFor(
      "the tone to play into vfresh",
      [] {
        return Pactl({"list", "sink-inputs"}).find("media.name = \"fresh-tone\"") !=
               std::string::npos;
      },
      30000));
  // The loop is late by another second, so that stale sound would be silence from before the tone.
  Pause(1000);
  for (int block = 0; block < 3; ++block) {
    ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
    ASSERT_TRUE(WaitFor(
        "the next block", [&] { return capture.done(); }, 10000));
    EXPECT_GT(Peak(capture.samples()), 8000) << "stale sound in block " << block;
  }
  player.kill();
  player.waitForFinished();
  Shut(input, capture);
}

TEST(QtWaveInputRig, EntryZeroFollowsTheServerDefaultSource) {
  ExtraSource quiet("vquiet");
  QtWaveInput input;
  ASSERT_TRUE(WaitFor(
      "two inputs in the device list", [&] { return input.deviceNames().size() >= 2; }, 10000));
  // Qt's own choice would be its first input, the tone source "vin".
  ASSERT_NE(input.deviceNames().front(), "vquiet");

  Pactl({"set-default-source", "vquiet"});
  Capture capture(2048);
  RecordOneBlock(input, -1, capture);
  EXPECT_LT(Peak(capture.samples()), 100) << "recorded the tone, not the default source";
  Shut(input, capture);

  Pactl({"set-default-source", "vin"});
  RecordOneBlock(input, -1, capture);
  EXPECT_GT(Peak(capture.samples()), 8000);
  Shut(input, capture);
}

TEST(QtWaveInputRig, RefusedOpeningsGiveTheirCodes) {
  QtWaveInput input;
  EXPECT_EQ(input.open(99, Format(kRate)), kWaveBadDeviceId);
  EXPECT_EQ(input.open(-2, Format(kRate)), kWaveBadDeviceId);
  EXPECT_EQ(input.open(-1, Format(0)), kWaveBadFormat);
  EXPECT_EQ(input.open(-1, Format(1000000)), kWaveBadFormat);
  EXPECT_EQ(input.errorText(kWaveBadFormat),
            "The sound input device does not support this sample rate.");
  EXPECT_EQ(input.close(), kWaveNotOpen);
  // The rates of the Rate box are all taken; the server resamples.
  for (uint32_t rate : {48000u, 44100u, 22050u, 11025u, 5512u}) {
    EXPECT_EQ(input.open(-1, Format(rate)), kWaveOk) << rate;
    EXPECT_EQ(input.close(), kWaveOk);
  }
}

TEST(QtWaveInputRig, RemovedDeviceStopsRecordingAndIsReported) {
  ExtraSource gone("vgone");
  QtWaveInput input;
  std::vector<int> reported;
  input.onDeviceError = [&](int code) { reported.push_back(code); };
  ASSERT_TRUE(WaitFor(
      "vgone in the device list",
      [&] {
        const auto names = input.deviceNames();
        return std::find(names.begin(), names.end(), "vgone") != names.end();
      },
      10000));
  const auto names = input.deviceNames();
  const int index = int(std::find(names.begin(), names.end(), "vgone") - names.begin());

  Capture capture(8192);
  RecordOneBlock(input, index, capture);
  ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);
  gone.unloadSource();
  ASSERT_TRUE(WaitFor(
      "the removal to be reported", [&] { return !reported.empty(); }, 10000));
  EXPECT_EQ(reported, std::vector<int>{kWaveDeviceBusy});
  // Recording has stopped: the buffer gets no more sound and cannot be handed back. (A loaded
  // machine may have filled it before the removal was seen, so whether it is done is open.)
  const uint32_t flags = capture.header.flags;
  const uint32_t recorded = capture.header.bytesRecorded;
  Pause(300);
  EXPECT_EQ(capture.header.flags, flags);
  EXPECT_EQ(capture.header.bytesRecorded, recorded);
  EXPECT_EQ(input.addBuffer(capture.header), capture.done() ? kWaveDeviceBusy : kWaveStillPlaying);
  Shut(input, capture);
  EXPECT_EQ(input.open(index, Format(kRate)), kWaveBadDeviceId);
}

// Runs without any sound server (its own ctest entry points PULSE_SERVER nowhere).
TEST(QtWaveInputNoServer, OpeningIsRefusedWithNoDriver) {
  if (qEnvironmentVariableIsEmpty("SONAVISTA_NO_AUDIO_SERVER")) {
    GTEST_SKIP() << "needs a process without a sound server";
  }
  QtWaveInput input;
  EXPECT_TRUE(input.deviceNames().empty());
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(input.open(-1, Format(kRate)), kWaveNoDriver);
  EXPECT_EQ(input.open(0, Format(kRate)), kWaveNoDriver);
  EXPECT_LT(clock.elapsed(), 2000) << "waited for a server that is not there";
  EXPECT_EQ(input.errorText(kWaveNoDriver),
            "No audio server is running (PulseAudio or PipeWire). Start it and restart "
            "Sonavista.");
}

// These take the rig apart (its own ctest entry and rig); they run in this order.
bool RigMayBeTornDown() {
  return !qEnvironmentVariableIsEmpty("SONAVISTA_RIG_TEARDOWN") &&
         !qEnvironmentVariableIsEmpty("RIG_DIR");
}

TEST(QtWaveInputRigTeardown, LastInputUnpluggedGivesTheNoDeviceSentence) {
  if (!RigMayBeTornDown()) GTEST_SKIP() << "needs a rig it may take apart";
  QtWaveInput input;
  std::string module;
  for (const QString& line :
       QString::fromStdString(Pactl({"list", "short", "modules"})).split('\n')) {
    if (line.contains("module-remap-source") && line.contains("source_name=vin ")) {
      module = line.section('\t', 0, 0).toStdString();
    }
  }
  ASSERT_FALSE(module.empty());
  Pactl({"unload-module", QString::fromStdString(module)});
  // Qt does not list the monitor that is left, so no input remains.
  ASSERT_TRUE(WaitFor(
      "an empty device list", [&] { return input.deviceNames().empty(); }, 10000));
  EXPECT_EQ(input.open(-1, Format(kRate)), kWaveBadDeviceId);
  EXPECT_EQ(input.errorText(kWaveBadDeviceId),
            "No sound input device was found. Connect a microphone or line input, then choose "
            "it under Setup.");

  Pactl({"load-module", "module-remap-source", "source_name=vin", "master=vsink.monitor",
         "channels=1"});
  Pactl({"set-default-source", "vin"});
  ASSERT_TRUE(WaitFor(
      "vin back in the device list", [&] { return !input.deviceNames().empty(); }, 10000));
  EXPECT_EQ(input.open(-1, Format(kRate)), kWaveOk);
  // With inputs around, a bad id means the chosen one is missing.
  EXPECT_EQ(input.errorText(kWaveBadDeviceId).rfind("The chosen sound input device", 0), 0u);
}

TEST(QtWaveInputRigTeardown, ServerThatGoesAwayWhileRecordingIsReported) {
  if (!RigMayBeTornDown()) GTEST_SKIP() << "needs a rig it may take apart";
  const QString rig = qEnvironmentVariable("RIG_DIR");
  QtWaveInput input;
  std::vector<int> reported;
  input.onDeviceError = [&](int code) { reported.push_back(code); };
  Capture capture(4096);
  RecordOneBlock(input, -1, capture);
  ASSERT_EQ(input.addBuffer(capture.header), kWaveOk);

  QFile pidFile(rig + "/pulseaudio.pid");
  ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
  ASSERT_EQ(QProcess::execute("kill", {QString::fromUtf8(pidFile.readAll()).trimmed()}), 0);
  ASSERT_TRUE(WaitFor(
      "the server loss to be reported", [&] { return !reported.empty(); }, 10000));
  EXPECT_EQ(reported, std::vector<int>{kWaveNoDriver});
  // No more sound comes (the buffer may have filled before the loss was seen).
  const uint32_t flags = capture.header.flags;
  Pause(300);
  EXPECT_EQ(capture.header.flags, flags);
  EXPECT_EQ(input.start(), kWaveNoDriver);
  Shut(input, capture);
  // Qt still lists the dead server's devices; opening must not pretend they work.
  EXPECT_EQ(input.open(-1, Format(kRate)), kWaveNoDriver);
  EXPECT_EQ(input.open(0, Format(kRate)), kWaveNoDriver);
}

}  // namespace
}  // namespace sv

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
