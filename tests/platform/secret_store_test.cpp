#include "platform/secret_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/profile_paths.h"

namespace {

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";

// A session bus on which no Secret Service runs must not hold anything up:
// the value goes to the private file. Runs in a child process, since a bus
// connection that later closes would end the process that holds it.
TEST(SecretStoreProcessTest, SessionBusWithoutSecretServiceUsesTheFile) {
  if (access(kDaemon, X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const pid_t daemon = fork();
  ASSERT_GE(daemon, 0);
  if (daemon == 0) {
    dup2(out[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execl(kDaemon, "dbus-daemon", "--session", "--nofork", "--print-address=1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string address;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
  close(out[0]);
  ASSERT_FALSE(address.empty());

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    unsetenv("PRAXEL_SECRET_BACKEND");
    int code = 0;
    if (platform::ActiveSecretBackend() != platform::SecretBackend::kFile) code |= 1;
    if (!platform::StoreSecret("Software\\Brint\\Quarn R 7\\General", "RemotePin", "4711")) code |= 2;
    std::string value;
    if (!platform::LookupSecret("Software\\Brint\\Quarn R 7\\General", "RemotePin", value) || value != "4711")
      code |= 4;
    struct stat st;
    if (stat(platform::SecretFilePath().c_str(), &st) != 0 || (st.st_mode & 0777) != 0600) code |= 8;
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  kill(daemon, SIGTERM);
  waitpid(daemon, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
