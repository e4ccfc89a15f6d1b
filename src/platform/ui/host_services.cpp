/*
 * Keeps one state per thread: ThreadHost returns the host installed on that thread, or that
 * thread's own console host when none is.
 */
#include "platform/ui/host_services.h"

#include "platform/ui/console_host.h"

namespace quillet::ui {

namespace {

struct ThreadHostState {
  ConsoleHost console;
  HostServices* installed = nullptr;
};

ThreadHostState& State() {
  thread_local ThreadHostState state;
  return state;
}

}  // namespace

HostServices& ThreadHost() {
  ThreadHostState& state = State();
  return state.installed != nullptr ? *state.installed : state.console;
}

HostServices* SetThreadHost(HostServices* host) {
  ThreadHostState& state = State();
  HostServices* previous = state.installed;
  state.installed = host;
  return previous;
}

}  // namespace quillet::ui
