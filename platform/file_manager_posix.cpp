// POSIX: the file manager asked over the session bus with dbus-send, spawned without a shell; the
// file goes as a file: URI with every byte but the unreserved ones escaped, so that no name can
// change what dbus-send is told (its array syntax splits on commas).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "platform/file_manager.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX names it nowhere else

namespace platform {

namespace {

// A file: URI of the absolute path.
std::string FileUri(const NativePath& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char raw : path) {
    const auto byte = static_cast<unsigned char>(raw);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      uri += static_cast<char>(byte);
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0f];
    }
  }
  return uri;
}

// Runs argv with its output thrown away; whether it ran and exited with 0.
bool RunQuietly(char* const argv[]) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool ShowFileInFolder(const NativePath& file) {
  std::string items = "array:string:" + FileUri(FullPath(file));
  std::string program = "dbus-send";
  std::string session = "--session";
  std::string reply = "--print-reply";  // waits for the answer: an error means nobody showed it
  std::string timeout = "--reply-timeout=5000";
  std::string destination = "--dest=org.freedesktop.FileManager1";
  std::string object = "/org/freedesktop/FileManager1";
  std::string method = "org.freedesktop.FileManager1.ShowItems";
  std::string startup = "string:";
  char* const argv[] = {program.data(),     session.data(), reply.data(),  timeout.data(),
                        destination.data(), object.data(),  method.data(), items.data(),
                        startup.data(),     nullptr};
  return RunQuietly(argv);
}

}  // namespace platform
