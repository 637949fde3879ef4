// The tests' HTTPS server (support/https_test_server.py) on 127.0.0.1, serving a fresh folder with
// a test CA made for it; a GoogleTest suite's fixture starts it once and stops it at its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "support/temp_tree.h"

// The running server, reached each system's way: on POSIX a child started in the fresh folder
// given (https_server_posix.cpp), waited for until it prints its "PORT <n>" line, and ended when
// this goes away; under Wine, where a Windows program cannot start the Linux server and read
// its output, the one that scripts/windows/wine.sh started before the tests, named by
// TAVRIN_TEST_HTTPS_PORT and TAVRIN_TEST_HTTPS_FOLDER (https_server_win32.cpp).
class ServerProcess {
 public:
  virtual ~ServerProcess() = default;
  // The port, or 0 with failure() saying why there is no server.
  virtual std::uint16_t port() const = 0;
  virtual const std::string& failure() const = 0;
  // The folder holding root/ (what is served) and certs/ (ca.pem, other-ca.pem).
  virtual const TestPath& folder() const = 0;
  // Whether the system has no server for the tests at all (Windows outside the script).
  virtual bool absent() const { return false; }
};
std::unique_ptr<ServerProcess> StartServerProcess(const TestPath& fresh_folder);

class HttpsServer {
 public:
  HttpsServer();

  bool running() const { return m_process->port() != 0; }
  bool absent() const { return m_process->absent(); }
  const std::string& failure() const { return m_process->failure(); }
  // "https://127.0.0.1:PORT" followed by path ("/files/a.bin").
  std::string Url(const std::string& path) const;
  // A file served at /files/RELATIVE (and the other modes' paths).
  void Serve(const std::string& relative, const std::string& bytes) const;
  // The CA that signed the server's certificate, and one that signed nothing.
  TestPath CaFile() const { return m_process->folder() + "/certs/ca.pem"; }
  TestPath OtherCaFile() const { return m_process->folder() + "/certs/other-ca.pem"; }
  // The folder served at /files/ (and the other modes' paths).
  TestPath Root() const { return m_process->folder() + "/root"; }
  // Every request the server had, one "PATH RANGE" line each ("-": no range), oldest first.
  TestPath RequestLog() const { return m_process->folder() + "/certs/requests.log"; }

 private:
  TempTree m_tree;
  std::unique_ptr<ServerProcess> m_process;
};

// A suite's fixture: one server for all its tests, started before the first.
class HttpsServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = new HttpsServer(); }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }
  void SetUp() override {
    if (s_server->absent()) GTEST_SKIP() << s_server->failure();
    ASSERT_TRUE(s_server->running()) << "the test server did not start: " << s_server->failure();
  }
  static const HttpsServer& server() { return *s_server; }

 private:
  static inline HttpsServer* s_server = nullptr;
};
