// The tests' HTTPS server on POSIX: python3 runs the script as a child whose standard input and
// output are pipes; its first line is the port, and closing its input ends it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "support/https_server.h"

namespace {

class PosixServer : public ServerProcess {
 public:
  explicit PosixServer(TestPath folder) : m_folder(std::move(folder)) {
    std::filesystem::create_directories(m_folder + "/root");
    std::filesystem::create_directories(m_folder + "/certs");
    Start(m_folder + "/root", m_folder + "/certs");
  }
  ~PosixServer() override {
    if (m_input >= 0) close(m_input);  // the server ends when its input closes
    if (m_child > 0) waitpid(m_child, nullptr, 0);
  }
  PosixServer(const PosixServer&) = delete;
  PosixServer& operator=(const PosixServer&) = delete;

  std::uint16_t port() const override { return m_port; }
  const std::string& failure() const override { return m_failure; }
  const TestPath& folder() const override { return m_folder; }

 private:
  void Start(const TestPath& root, const TestPath& certs) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
      m_failure = "no pipes";
      return;
    }
    m_child = fork();
    if (m_child == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      execlp("python3", "python3", TAVRIN_HTTPS_TEST_SERVER, "--root", root.c_str(), "--certs",
             certs.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    m_input = input[1];
    ReadPort(output[0]);
    close(output[0]);
  }

  // Its first line, "PORT <n>"; an end before it is a server that did not start.
  void ReadPort(int output) {
    std::string line;
    char c = 0;
    while (read(output, &c, 1) == 1 && c != '\n') line.push_back(c);
    if (line.compare(0, 5, "PORT ") == 0) m_port = static_cast<std::uint16_t>(std::atoi(&line[5]));
    if (m_port == 0) m_failure = "no port line, but \"" + line + "\"";
  }

  TestPath m_folder;
  pid_t m_child = -1;
  int m_input = -1;
  std::uint16_t m_port = 0;
  std::string m_failure;
};

}  // namespace

std::unique_ptr<ServerProcess> StartServerProcess(const TestPath& fresh_folder) {
  return std::make_unique<PosixServer>(fresh_folder);
}
