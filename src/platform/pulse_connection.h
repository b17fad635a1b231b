// A connection to the sound server (PulseAudio, or PipeWire's PulseAudio service) through
// libpulse, on a thread of its own.
#pragma once

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sv {

// One libpulse main loop thread for the life of the object, and one context on it at a time.
// A context dies with its server and never comes back; connect() then makes a new one, so a
// server that was restarted (or started late) is found again without restarting the program.
//
// The callbacks of libpulse run on the loop's thread while it holds the loop's lock. Everything
// the other threads do with the context or its streams runs under Lock, and the waits below
// give the lock up while they sleep.
class PulseConnection {
 public:
  struct Source {
    std::string name;         // the server's name of the source, e.g. "alsa_input.usb-..."
    std::string description;  // what the user reads, e.g. "Monitor of Built-in Audio"
    bool monitor = false;     // the monitor of an output: what is played there
  };

  // `clientName` is how the server's mixers show us.
  explicit PulseConnection(const char* clientName);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  class Lock {
   public:
    explicit Lock(PulseConnection& pulse) : loop_(pulse.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // The rest is called under Lock (or from a libpulse callback).

  // True when the context is connected: the one in use while it works, else a new one. Never
  // starts a server; gives up after `timeoutMs` when the server does not answer.
  bool connect(int timeoutMs);
  // The connected context, nullptr when there is none.
  pa_context* context() const { return ready_ ? context_ : nullptr; }
  // Every source of the server, nullopt when the server did not answer within `timeoutMs`.
  std::optional<std::vector<Source>> sources(int timeoutMs);
  // Waits until `done()` holds, the deadline passes or the context dies; true if `done()`.
  // Callbacks that change what `done()` reads call wake().
  bool waitUntil(const std::function<bool()>& done, int timeoutMs);
  void wake();

  // Run on the loop's thread: the connected context died (the server went away), and a source
  // was removed (its server index).
  std::function<void()> onContextLost;
  std::function<void(uint32_t index)> onSourceRemoved;

 private:
  static void OnContextState(pa_context* context, void* self);
  static void OnSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                             void* self);
  void dropContext();

  pa_threaded_mainloop* loop_;
  pa_context* context_ = nullptr;
  bool ready_ = false;
  const char* clientName_;
};

}  // namespace sv
