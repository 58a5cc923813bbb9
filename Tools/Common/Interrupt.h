// Ctrl+C for solvane-mine: the first SIGINT asks the running work to stop at its next check,
// a second one ends the process at once with status 130.
#pragma once

// Installs the SIGINT handler.
void InstallInterruptHandler();
// True once a SIGINT has arrived.
bool InterruptRequested();
// A hook the handler calls on the first SIGINT, from inside the signal handler: it may only
// store flags (the miner's StopRequested) or make async-signal-safe calls (the password prompt
// restores the terminal's echo). nullptr removes it.
void SetInterruptHook(void (*Hook)());
