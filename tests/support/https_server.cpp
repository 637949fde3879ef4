// The tests' HTTPS server: its folders, its URLs and the files it serves.
#include "support/https_server.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/system.h"

HttpsServer::HttpsServer() : m_process(StartServerProcess(m_tree.root())) {}

std::string HttpsServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(m_process->port()) + path;
}

void HttpsServer::Serve(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path path = PathOf(m_process->folder() + "/root/" + relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + relative);
}
