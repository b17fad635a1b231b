/*
 * Asks the sound server once whether it answers and which source is its default, using a private
 * main loop run on the calling thread. Connecting leads to the ready state, whose callback sends
 * the question, and the answer fills a record on the caller's stack. The loop turns until that
 * record is marked done or the time is up, so every outcome, failure included, has to mark it.
 */
#include "platform/pulse_server_info.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <chrono>

namespace sv {

namespace {

struct Query {
  PulseServerInfo result;
  bool done = false;
};

// A null `info` means the question failed: the query ends with the server still marked
// unreachable.
void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
  auto* query = static_cast<Query*>(userdata);
  if (info) {
    query->result.reachable = true;
    if (info->default_source_name) query->result.defaultSourceName = info->default_source_name;
  }
  query->done = true;
}

void OnContextState(pa_context* context, void* userdata) {
  auto* query = static_cast<Query*>(userdata);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
      pa_operation* operation = pa_context_get_server_info(context, OnServerInfo, query);
      if (operation) {
        // Drops our reference only; the request stays under way and OnServerInfo ends the query.
        pa_operation_unref(operation);
      } else {
        query->done = true;
      }
      break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      query->done = true;
      break;
    default:
      break;
  }
}

}  // namespace

PulseServerInfo QueryPulseServer(int timeoutMs) {
  Query query;
  pa_mainloop* loop = pa_mainloop_new();
  if (!loop) return query.result;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Sonavista device query");
  if (context) {
    pa_context_set_state_callback(context, OnContextState, &query);
    // A connection refused at once skips the loop below.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      query.done = true;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!query.done) {
      // Worked out anew each round, so earlier events use up the same allowance: after 300 of 1000
      // ms, 700000 microseconds are left.
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      // Waits at most `left` for the server, so a server that never answers cannot hang us.
      if (pa_mainloop_prepare(loop, static_cast<int>(left)) < 0 || pa_mainloop_poll(loop) < 0 ||
          pa_mainloop_dispatch(loop) < 0) {
        break;
      }
    }
    // Removed before disconnecting, so the change of state does not call back into `query`.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
  pa_mainloop_free(loop);
  return query.result;
}

}  // namespace sv
