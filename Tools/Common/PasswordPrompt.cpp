#include "PasswordPrompt.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "Interrupt.h"

namespace {

int GTerminal = -1;
termios GSaved{};

// From the SIGINT handler: the echo comes back even if the program then ends at once.
void RestoreEcho() { ::tcsetattr(GTerminal, TCSANOW, &GSaved); }

class TTerminal {
public:
  TTerminal() : FFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~TTerminal() {
    if (FFd >= 0) ::close(FFd);
  }
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;
  int Fd() const { return FFd; }

private:
  int FFd;
};

void Write(int Fd, const std::string& Text) {
  for (std::size_t Done = 0; Done < Text.size();) {
    ssize_t N = ::write(Fd, Text.data() + Done, Text.size() - Done);
    if (N <= 0) return;
    Done += static_cast<std::size_t>(N);
  }
}

// Reads up to the line end, looking at the SIGINT flag every tenth of a second.
bool ReadLine(int Fd, std::string& Line) {
  for (;;) {
    if (InterruptRequested()) return false;
    pollfd P{Fd, POLLIN, 0};
    if (::poll(&P, 1, 100) <= 0) continue;
    char C;
    if (::read(Fd, &C, 1) != 1) return false;
    if (C == '\n') return true;
    Line += C;
  }
}

}  // namespace

bool HasTerminal() { return TTerminal().Fd() >= 0; }

bool AskPasswordOnTerminal(const std::string& Prompt, std::string& Password) {
  TTerminal Terminal;
  const int Fd = Terminal.Fd();
  if (Fd < 0 || ::tcgetattr(Fd, &GSaved) != 0) return false;
  termios Quiet = GSaved;
  Quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  Quiet.c_lflag |= ECHONL;
  GTerminal = Fd;
  SetInterruptHook(&RestoreEcho);
  // The echo goes off before the prompt shows: what is typed once it shows is neither echoed nor
  // flushed with the input typed ahead.
  ::tcsetattr(Fd, TCSAFLUSH, &Quiet);
  Write(Fd, Prompt);
  const bool Read = ReadLine(Fd, Password);
  RestoreEcho();
  SetInterruptHook(nullptr);
  if (!Read) Write(Fd, "\n");
  return Read;
}
