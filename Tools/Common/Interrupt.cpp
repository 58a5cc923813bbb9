#include "Interrupt.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t GSignal = 0;  // the first stopping signal, 0 before one arrived
std::atomic<void (*)()> GHook{nullptr};

extern "C" void OnStopSignal(int Signal) {
  if (GSignal) ::_exit(128 + GSignal);
  GSignal = Signal;
  if (void (*Hook)() = GHook.load()) Hook();
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction Action = {};
  Action.sa_handler = OnStopSignal;
  sigemptyset(&Action.sa_mask);
  // No SA_RESTART: a call that waits (a write to a full pipe, say) returns, so the stop is seen.
  Action.sa_flags = 0;
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
}

bool InterruptRequested() { return GSignal != 0; }

int InterruptExitStatus() { return 128 + (GSignal ? GSignal : SIGINT); }

void SetInterruptHook(void (*Hook)()) { GHook.store(Hook); }
