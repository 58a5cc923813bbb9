// Asking for a password on the controlling terminal, never echoing it.
#pragma once

#include <string>

// True when the process has a controlling terminal to ask on.
bool HasTerminal();

// Writes Prompt to the terminal and reads one line with echo off; the terminal is restored
// before it returns. False without a terminal, at the end of input or after a SIGINT (Ctrl+C).
bool AskPasswordOnTerminal(const std::string& Prompt, std::string& Password);
