// Ctrl+C and SIGTERM for solvane-mine: the first SIGINT or SIGTERM asks the running work to stop
// at its next check, a second one ends the process at once with status 128 + the first signal's
// number (130 for SIGINT, 143 for SIGTERM).
#pragma once

// Installs the handler of SIGINT and SIGTERM, without restarting interrupted calls.
void InstallInterruptHandler();
// True once a SIGINT or SIGTERM has arrived.
bool InterruptRequested();
// The exit status of a run that stopped on the signal: 128 + its number (130 before any).
int InterruptExitStatus();
// A hook the handler calls on the first signal, from inside the signal handler: it may only
// store flags (the miner's StopRequested) or make async-signal-safe calls (the password prompt
// restores the terminal's echo). nullptr removes it.
void SetInterruptHook(void (*Hook)());
