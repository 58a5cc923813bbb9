// A throwaway PostgreSQL server for one test process: initdb and pg_ctl of the installed server
// in a temporary folder, listening on a free port of 127.0.0.1 only, password authentication for
// one user. A guard process stops the server and removes the folder when this process ends in
// any way, a failed assertion, a crash or a kill included.
#pragma once

#include <string>
#include <sys/types.h>

// The server refuses to run as root: under root its programs run as the postgres account.
struct TAccount {
  bool Switch = false;
  uid_t Uid = 0;
  gid_t Gid = 0;
};

class TPostgresTestServer {
public:
  static constexpr const char* User = "solvane";
  static constexpr const char* Password = "Пароль-1";

  // The folder of initdb, pg_ctl and postgres (the newest version installed), or "" when the
  // server is not installed.
  static std::string BinDir();

  // Creates the cluster and starts the server; raises std::runtime_error with the server's log
  // when it cannot.
  TPostgresTestServer();
  ~TPostgresTestServer();
  TPostgresTestServer(const TPostgresTestServer&) = delete;
  TPostgresTestServer& operator=(const TPostgresTestServer&) = delete;

  int Port() const { return FPort; }
  const std::string& Folder() const { return FFolder; }
  // host, port, database and user; no password.
  std::string ConnectionString() const;
  // Runs SQL statements as the user (the password given); raises std::runtime_error on an error.
  void Execute(const std::string& Sql) const;
  // Ends the server at once, as a crash or a pulled cable would for its clients.
  void StopImmediately() const;

private:
  void Create(const TAccount& Account);
  // Tells the guard to stop the server and remove the folder, and waits for it.
  void Shutdown();

  std::string FBin, FFolder;
  int FPort = 0;
  int FGuardPipe = -1;  // closing it tells the guard to clean up
  pid_t FGuard = -1;
};
