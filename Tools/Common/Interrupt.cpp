#include "Interrupt.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t GInterrupted = 0;
std::atomic<void (*)()> GHook{nullptr};

extern "C" void OnSigInt(int) {
  if (GInterrupted) ::_exit(130);
  GInterrupted = 1;
  if (void (*Hook)() = GHook.load()) Hook();
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction Action = {};
  Action.sa_handler = OnSigInt;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &Action, nullptr);
}

bool InterruptRequested() { return GInterrupted != 0; }

void SetInterruptHook(void (*Hook)()) { GHook.store(Hook); }
