/*
 * Keeps one connection to the sound server on a libpulse thread and turns its asynchronous answers
 * into calls that wait. A request is sent under the loop's lock, then waitUntil() sleeps, giving
 * up the lock so that callbacks can run; these record the outcome and signal the sleeper. The
 * ready flag ties it together: it is set and cleared by the state callback, and no context is
 * handed out without it.
 */
#include "platform/pulse_connection.h"

#include <pulse/introspect.h>
#include <pulse/timeval.h>

#include <new>

namespace sv {

namespace {

bool Ended(pa_context_state_t state) {
  return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

// Lives on the stack of waitUntil(), which frees the timer before returning so that the callback
// cannot reach it later.
struct Deadline {
  pa_threaded_mainloop* loop;
  bool passed = false;
};

void OnDeadline(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
  auto* deadline = static_cast<Deadline*>(userdata);
  deadline->passed = true;
  pa_threaded_mainloop_signal(deadline->loop, 0);
}

struct SourceListing {
  PulseConnection* pulse;
  std::vector<PulseConnection::Source> found;
  bool finished = false;
  bool failed = false;
};

// Runs once for each source with eol 0, then a last time with eol positive at the end of the list
// or negative on failure. Only that last call wakes the waiting thread.
void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* listing = static_cast<SourceListing*>(userdata);
  if (eol != 0) {
    listing->failed = eol < 0;
    listing->finished = true;
    listing->pulse->wake();
    return;
  }
  if (!info) return;
  PulseConnection::Source source;
  source.name = info->name ? info->name : "";
  source.description = info->description ? info->description : source.name;
  source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
  listing->found.push_back(std::move(source));
}

}  // namespace

PulseConnection::PulseConnection(const char* clientName)
    : loop_(pa_threaded_mainloop_new()), clientName_(clientName) {
  if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) throw std::bad_alloc();
}

PulseConnection::~PulseConnection() {
  {
    // The lock covers the context only and is given up before the stop, which waits for the loop's
    // thread to end; holding it there would deadlock.
    Lock lock(*this);
    dropContext();
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::connect(int timeoutMs) {
  if (ready_) return true;
  // Releases a context that died earlier, since the state callback only marks it as not ready.
  dropContext();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName_);
  if (!context_) return false;
  pa_context_set_state_callback(context_, OnContextState, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    dropContext();
    return false;
  }
  // Connecting goes on in the background, so its result is awaited here; a refused connection ends
  // the wait before the timeout.
  waitUntil([this] { return ready_ || Ended(pa_context_get_state(context_)); }, timeoutMs);
  if (!ready_) {
    dropContext();
    return false;
  }
  // Removed sources are reported as they go, so nobody has to poll the source list.
  pa_context_set_subscribe_callback(context_, OnSubscription, this);
  if (pa_operation* operation =
          pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr)) {
    pa_operation_unref(operation);
  }
  return true;
}

std::optional<std::vector<PulseConnection::Source>> PulseConnection::sources(int timeoutMs) {
  if (!ready_) return std::nullopt;
  SourceListing listing{this, {}, false, false};
  pa_operation* operation = pa_context_get_source_info_list(context_, OnSourceInfo, &listing);
  if (!operation) return std::nullopt;
  waitUntil([&listing] { return listing.finished; }, timeoutMs);
  // A cancelled operation calls back no more, so the listing may go out of scope.
  if (!listing.finished) pa_operation_cancel(operation);
  // Gives up our reference only; it is needed whether the listing finished or was cancelled.
  pa_operation_unref(operation);
  if (!listing.finished || listing.failed) return std::nullopt;
  return std::move(listing.found);
}

bool PulseConnection::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  Deadline deadline{loop_};
  timeval when{};
  // libpulse timers take a wall-clock time, so the timeout is added to now: 1500 ms become 1500000
  // microseconds.
  pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(timeoutMs) * PA_USEC_PER_MSEC);
  pa_time_event* timer = api->time_new(api, &when, OnDeadline, &deadline);
  // A context that dies ends every wait: nothing it was asked for will come.
  const bool hadContext = context_ != nullptr;
  // A signal may be meant for something else, so every wake-up checks all the conditions again.
  // The lock is held between the check and the sleep, so no signal is lost. The context can also
  // be dropped by another thread during the sleep, hence the null test.
  while (!done() && !deadline.passed &&
         !(hadContext && (!context_ || Ended(pa_context_get_state(context_))))) {
    pa_threaded_mainloop_wait(loop_);
  }
  api->time_free(timer);
  // Asked afresh, so a result that arrives together with the deadline still counts.
  return done();
}

void PulseConnection::wake() {
  pa_threaded_mainloop_signal(loop_, 0);
}

void PulseConnection::OnContextState(pa_context* context, void* self) {
  auto* pulse = static_cast<PulseConnection*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY) {
    pulse->ready_ = true;
  } else if (Ended(state)) {
    const bool wasReady = pulse->ready_;
    // Cleared before the callback, so context() already gives nullptr there. An attempt that never
    // became ready is not reported as a loss; connect() returns false for it.
    pulse->ready_ = false;
    if (wasReady && pulse->onContextLost) pulse->onContextLost();
  }
  pulse->wake();
}

void PulseConnection::OnSubscription(pa_context*, pa_subscription_event_type_t type, uint32_t index,
                                     void* self) {
  auto* pulse = static_cast<PulseConnection*>(self);
  // One value carries both the kind of object and what happened to it; the masks separate them.
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto change = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && change == PA_SUBSCRIPTION_EVENT_REMOVE &&
      pulse->onSourceRemoved) {
    pulse->onSourceRemoved(index);
  }
}

// The callbacks are removed first because disconnecting changes the state, which would otherwise
// be reported as a lost server.
void PulseConnection::dropContext() {
  if (!context_) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  ready_ = false;
}

}  // namespace sv
