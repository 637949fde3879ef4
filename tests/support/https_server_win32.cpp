// The tests' HTTPS server on Windows: the one scripts/windows/wine.sh started beside Wine before
// the tests (a Windows program cannot start the Linux server and read its first line), named by
// TAVRIN_TEST_HTTPS_PORT and TAVRIN_TEST_HTTPS_FOLDER (the Windows path of its folder).
#include <cstdlib>
#include <string>

#include "support/https_server.h"
#include "support/system.h"

namespace {

class ScriptServer : public ServerProcess {
 public:
  ScriptServer() {
    const char* port = std::getenv("TAVRIN_TEST_HTTPS_PORT");
    const char* folder = std::getenv("TAVRIN_TEST_HTTPS_FOLDER");
    if (port == nullptr || folder == nullptr) {
      m_failure =
          "no test server: TAVRIN_TEST_HTTPS_PORT and TAVRIN_TEST_HTTPS_FOLDER are set by "
          "scripts/windows/wine.sh";
      m_absent = true;
      return;
    }
    m_port = static_cast<std::uint16_t>(std::atoi(port));
    m_folder = NativeOf(std::filesystem::u8path(folder));
    if (m_port == 0) m_failure = std::string("no port in TAVRIN_TEST_HTTPS_PORT: ") + port;
  }

  std::uint16_t port() const override { return m_port; }
  const std::string& failure() const override { return m_failure; }
  const TestPath& folder() const override { return m_folder; }
  bool absent() const override { return m_absent; }

 private:
  std::uint16_t m_port = 0;
  TestPath m_folder;
  std::string m_failure;
  bool m_absent = false;
};

}  // namespace

std::unique_ptr<ServerProcess> StartServerProcess(const TestPath&) {
  return std::make_unique<ScriptServer>();
}
