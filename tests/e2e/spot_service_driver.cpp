// The spot service with its real adapters (the spot server on a loopback port, the rig through
// Hamlib), driven from standard input in place of the skimmer, for the end-to-end tests:
//
//   spot_service_driver --port PORT [--rigctld HOST:PORT | --rig-model N --device PATH]
//                       [--dial KHZ] [--own-call CALL]
//                       [--dialect cluster|aggregator] [--log]
//
// Each input line is a heard call, "PITCH CALL CONTEXT WPM SNR" (CONTEXT: plain, cq, de,
// exchange), timed by the wall clock; "flood N" makes N different stations heard at once. The
// driver prints "status: TEXT" whenever the status line changes (checked every 100 ms).
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/spot_service.h"
#include "platform/hamlib_rig.h"
#include "platform/qt_spot_server.h"

namespace {

sv::CallContext ContextOf(const std::string& word) {
  if (word == "cq") return sv::CallContext::AfterCq;
  if (word == "de") return sv::CallContext::AfterDe;
  if (word == "exchange") return sv::CallContext::Exchange;
  return sv::CallContext::Plain;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  sv::SpotForm form;
  bool log = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--log") {
      log = true;
      continue;
    }
    if (i + 1 >= argc) break;
    const std::string value = argv[++i];
    if (name == "--port") form.txtSpotPort.setText(value);
    if (name == "--rigctld") {
      form.txtRigHost.setText(value);
      form.cboRig.select(1);
    }
    if (name == "--rig-model") {
      form.txtRigModel.setText(value);
      form.cboRig.select(2);
    }
    if (name == "--device") form.txtRigDevice.setText(value);
    if (name == "--dial") form.txtDialKhz.setText(value);
    if (name == "--own-call") form.txtOwnCall.setText(value);
    if (name == "--dialect") form.cboDialect.select(value == "aggregator" ? 1 : 0);
  }
  form.chkSpotServer.setValue(1);

  sv::HamlibRig rig;
  sv::QtSpotServer server;
  const auto tell = [](const std::string& text) { std::cout << "told: " << text << std::endl; };
  sv::SpotService service(form, {rig, server, sv::UtcMinuteNow, tell}, ".");
  if (log) form.chkLogSpots.setValue(1);
  service.setAudioBand(300, 900);

  QElapsedTimer clock;
  clock.start();
  std::string shown;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    service.tick();
    if (service.status() != shown) {
      shown = service.status();
      std::cout << "status: " << shown << std::endl;
    }
  });
  ticker.start(100);

  // "flood N": a hundred stations each turn of the event loop, faster than any band gives them,
  // then "flooded N".
  std::function<void(int, double)> flood = [&](int left, double seconds) {
    for (int n = 0; n < 100 && left > 0; ++n, --left)
      service.heard({300.0 + left % 600, "F" + std::to_string(left) + "LOOD",
                     sv::CallContext::Plain, 25, 10, seconds});
    if (left > 0)
      QTimer::singleShot(1, [&flood, left, seconds] { flood(left, seconds); });
    else
      std::cout << "flooded" << std::endl;
  };

  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char bytes[4096];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(bytes, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::istringstream line(pending.substr(0, end));
      pending.erase(0, end + 1);
      const double seconds = clock.elapsed() / 1000.0;
      std::string first;
      line >> first;
      if (first == "flood") {
        int count = 0;
        line >> count;
        flood(count, seconds);
        continue;
      }
      sv::HeardCall heard;
      std::string context;
      heard.pitchHz = std::stod(first);
      line >> heard.call >> context >> heard.wpm >> heard.snrDb;
      heard.context = ContextOf(context);
      heard.seconds = seconds;
      service.heard(heard);
      std::cout << "heard " << heard.call << std::endl;
    }
  });
  return QCoreApplication::exec();
}
