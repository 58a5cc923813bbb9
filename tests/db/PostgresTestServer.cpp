/*
 * Finds an installed PostgreSQL, makes a cluster in a fresh temporary folder and runs it for the
 * life of one object. The constructor forks the guard before Create runs initdb and pg_ctl, so a
 * failure or a kill after that point still leaves a process that cleans up. Both processes start
 * programs through Run, which adds their output to commands.log in that folder; Create copies the
 * log into its exceptions, since the folder is soon gone. The pipe between them carries no data:
 * its end of file is the signal.
 */
#include "PostgresTestServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Under an ordinary user Switch stays false and the programs keep the caller's account. Under
// root, postgres is tried first and nobody is the fallback.
TAccount ServerAccount() {
  if (::geteuid() != 0) return {};
  for (const char* Name : {"postgres", "nobody"})
    if (const passwd* P = ::getpwnam(Name)) return {true, P->pw_uid, P->pw_gid};
  throw std::runtime_error("no account to run the PostgreSQL server as (it refuses root)");
}

// Runs a program with its output appended to Log; returns its exit status (-1 for a signal).
int Run(const std::vector<std::string>& Args, const std::string& Log, const TAccount& Account) {
  // The child must leave through execv or _exit; a return from here would run a second copy of the
  // test process.
  const pid_t Pid = ::fork();
  if (Pid < 0) throw std::runtime_error("fork failed");
  if (Pid == 0) {
    // Opened before the change of account, with the caller's rights. O_APPEND puts each program's
    // output after that of the earlier ones.
    int Out = ::open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int In = ::open("/dev/null", O_RDONLY);
    if (Out < 0 || In < 0) ::_exit(126);
    ::dup2(In, 0);
    ::dup2(Out, 1);
    ::dup2(Out, 2);
    // Groups go first and the user last, because after setuid the process may no longer change its
    // groups. The death signal below is set after this, since a change of the effective ids clears
    // it.
    if (Account.Switch &&
        (::setgroups(0, nullptr) != 0 || ::setgid(Account.Gid) != 0 || ::setuid(Account.Uid) != 0))
      ::_exit(126);
    // A program still running when the test process dies (initdb, a pg_ctl waiting for the start)
    // ends with it, so that the guard's clean-up does not race it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<char*> Argv;
    for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    ::execv(Argv[0], Argv.data());
    ::_exit(127);
  }
  int Status = 0;
  // A signal can interrupt the wait while the child still runs, so the wait is taken up again.
  while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Port 0, left by the zeroed address, lets the kernel choose; getsockname reads the choice back.
// The socket is closed before the return, so the port is free but not reserved, and Create has to
// be ready to lose it.
int FreePort() {
  int S = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Len = sizeof A;
  if (S < 0 || ::bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 ||
      ::getsockname(S, reinterpret_cast<sockaddr*>(&A), &Len) != 0)
    throw std::runtime_error("no free port on 127.0.0.1");
  ::close(S);
  return ntohs(A.sin_port);
}

// A file that cannot be opened gives an empty string, so an error text built from it merely lacks
// that part.
std::string ReadFile(const fs::path& Path) {
  std::ifstream In(Path);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

}  // namespace

std::string TPostgresTestServer::BinDir() {
  std::string Best;
  std::error_code Ec;
  // With Ec a missing folder does not throw: the loop makes no turn and the result stays empty.
  for (const fs::directory_entry& E : fs::directory_iterator("/usr/lib/postgresql", Ec)) {
    const fs::path Bin = E.path() / "bin";
    bool Complete = true;
    for (const char* Program : {"initdb", "pg_ctl", "postgres"})
      Complete = Complete && fs::exists(Bin / Program);
    // Version folders are numbers: the longer name, then the larger, is the newer.
    const std::string Name = E.path().filename().string();
    // Best ends in "bin", so its parent names the version: "/usr/lib/postgresql/16/bin" gives
    // "16".
    const std::string BestName =
        Best.empty() ? std::string() : fs::path(Best).parent_path().filename().string();
    if (Complete && (Best.empty() || Name.size() > BestName.size() ||
                     (Name.size() == BestName.size() && Name > BestName)))
      Best = Bin.string();
  }
  return Best;
}

TPostgresTestServer::TPostgresTestServer() : FBin(BinDir()) {
  if (FBin.empty()) throw std::runtime_error("PostgreSQL server binaries not found");
  const TAccount Account = ServerAccount();
  // mkdtemp overwrites the six X in place, hence a writable string, and opens the folder to its
  // owner alone.
  std::string Template = (fs::temp_directory_path() / "solvane-pg-XXXXXX").string();
  if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  FFolder = Template;
  const std::string Data = FFolder + "/data", Log = FFolder + "/commands.log";

  // The guard: waits for this process to close the pipe (or to end), then cleans up.
  int Pipe[2];
  // O_CLOEXEC keeps the write end out of the programs Run starts. The server outlives pg_ctl and
  // would otherwise hold the pipe open, and the guard would never see its end.
  if (::pipe2(Pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  FGuard = ::fork();
  if (FGuard == 0) {
    ::setsid();  // out of the test's process group, so that it outlives a kill of the group
    ::close(Pipe[1]);
    char C;
    // Nothing is written to the pipe, so read blocks until the write end is closed and then
    // returns 0. The guard has closed its own copy above, or it would wait for itself.
    while (::read(Pipe[0], &C, 1) != 0 && errno == EINTR) {
    }
    // The stop comes before the removal, as a running server goes on writing into the folder. If
    // no server was started pg_ctl fails, and its status is ignored.
    Run({FBin + "/pg_ctl", "stop", "-D", Data, "-m", "immediate", "-w"}, Log, Account);
    std::error_code Ec;
    fs::remove_all(FFolder, Ec);
    ::_exit(0);
  }
  ::close(Pipe[0]);
  FGuardPipe = Pipe[1];
  try {
    Create(Account);
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the guard is released here.
    // The exception already holds the text of the logs by then.
    Shutdown();
    throw;
  }
}

void TPostgresTestServer::Create(const TAccount& Account) {
  const std::string Data = FFolder + "/data", Log = FFolder + "/commands.log";
  const std::string PasswordFile = FFolder + "/password";
  // The temporary stream is closed at the end of the statement, so the password is on file before
  // initdb reads it.
  std::ofstream(PasswordFile) << Password << "\n";
  if (Account.Switch && (::chown(FFolder.c_str(), Account.Uid, Account.Gid) != 0 ||
                         ::chown(PasswordFile.c_str(), Account.Uid, Account.Gid) != 0))
    throw std::runtime_error("cannot hand the temporary folder to the server's account");
  if (Run({FBin + "/initdb", "-D", Data, "-U", User, "--pwfile=" + PasswordFile, "--auth=scram-sha-256", "-E",
           "UTF8", "--locale=C", "--no-sync", "--no-instructions"},
          Log, Account) != 0)
    throw std::runtime_error("initdb failed:\n" + ReadFile(Log));
  // Small: the tests of one run start a server each, many at once.
  std::ofstream(Data + "/postgresql.conf", std::ios::app)
      << "listen_addresses = '127.0.0.1'\nunix_socket_directories = ''\nlc_messages = 'C'\n"
         "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
         "shared_buffers = 16MB\nmax_connections = 10\n";
  // The free port may be taken by another test's server before this one binds it: then another.
  for (int Attempt = 1;; ++Attempt) {
    FPort = FreePort();
    std::ofstream(Data + "/postgresql.conf", std::ios::app)
        << "port = " << FPort << "\n";  // the last one holds
    // pg_ctl waits up to 60 seconds for the server to accept connections, so a zero status means
    // that tests may connect.
    if (Run({FBin + "/pg_ctl", "start", "-D", Data, "-w", "-t", "60", "-l", FFolder + "/server.log"}, Log,
            Account) == 0)
      return;
    if (Attempt == 3)
      throw std::runtime_error("the server did not start:\n" + ReadFile(Log) +
                               ReadFile(FFolder + "/server.log"));
  }
}

// The pipe is closed before the wait; the other way round both processes would wait for each
// other. The fields are reset, so a second call does nothing.
void TPostgresTestServer::Shutdown() {
  if (FGuardPipe >= 0) ::close(FGuardPipe);
  FGuardPipe = -1;
  if (FGuard > 0) {
    int Status;
    while (::waitpid(FGuard, &Status, 0) < 0 && errno == EINTR) {
    }
  }
  FGuard = -1;
}

TPostgresTestServer::~TPostgresTestServer() { Shutdown(); }

std::string TPostgresTestServer::ConnectionString() const {
  return "host=127.0.0.1 port=" + std::to_string(FPort) + " dbname=postgres user=" + User;
}

// Each call has a connection of its own, so temporary tables and SET do not last until the next.
// Rows of a SELECT are accepted and dropped.
void TPostgresTestServer::Execute(const std::string& Sql) const {
  PGconn* C = PQconnectdb((ConnectionString() + " password=" + Password).c_str());
  std::string Error;
  if (PQstatus(C) != CONNECTION_OK) {
    // Copied into Error because the message belongs to the connection, which PQfinish frees before
    // the throw.
    Error = PQerrorMessage(C);
  } else {
    PGresult* R = PQexec(C, Sql.c_str());
    if (PQresultStatus(R) != PGRES_COMMAND_OK && PQresultStatus(R) != PGRES_TUPLES_OK)
      Error = PQerrorMessage(C);
    PQclear(R);
  }
  PQfinish(C);
  if (!Error.empty()) throw std::runtime_error(Error);
}

// The guard and the folder stay, so the object is still destroyed in the usual way; the guard's
// own stop then finds no server.
void TPostgresTestServer::StopImmediately() const {
  Run({FBin + "/pg_ctl", "stop", "-D", FFolder + "/data", "-m", "immediate", "-w"}, FFolder + "/commands.log",
      ServerAccount());
}
