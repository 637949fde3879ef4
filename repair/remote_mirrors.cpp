// Reading the publisher's list of release mirrors.
#include "repair/remote_mirrors.h"

#include <cerrno>
#include <sstream>

namespace repair {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) --end;
  return line.substr(begin, end - begin);
}

// A release as catalogues name them: printable ASCII, no blank, no separator.
bool IsRelease(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f || c == '/' || c == '\\') return false;
  }
  return true;
}

// One "RELEASE ADDRESS" line into list; false with list's status set when it is none.
bool TakeLine(const std::string& line, std::size_t number, MirrorList* list) {
  const std::size_t blank = line.find_first_of(" \t");
  const std::string release = line.substr(0, blank);
  const std::string address =
      blank == std::string::npos ? std::string() : Trimmed(line.substr(blank));
  list->line = number;
  if (!IsRelease(release) || address.empty() || list->mirrors.count(release) > 0) {
    list->status = MirrorListStatus::kMalformed;
    return false;
  }
  if (!ParseSourceUrl(address, &list->refusal)) {
    list->status = MirrorListStatus::kBadAddress;
    return false;
  }
  list->mirrors.emplace(release, address);
  return true;
}

}  // namespace

MirrorList ParseMirrorList(const std::string& text) {
  MirrorList list;
  list.status = MirrorListStatus::kOk;
  std::istringstream lines(text);
  std::string line;
  std::size_t number = 0;
  while (std::getline(lines, line)) {
    if (++number > kMostMirrors) {
      list.status = MirrorListStatus::kTooLarge;
      break;
    }
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    if (!TakeLine(line, number, &list)) break;
  }
  if (list.status != MirrorListStatus::kOk) list.mirrors.clear();
  if (list.status == MirrorListStatus::kOk) list.line = 0;
  return list;
}

MirrorList ReadMirrorList(const platform::NativePath& folder) {
  MirrorList list;
  list.path = folder + TAVRIN_NATIVE("/") + kMirrorListName;
  platform::Error error;
  platform::File file = platform::OpenForReading(list.path, &error);
  if (!file) {
    list.status =
        error.code() == ENOENT ? MirrorListStatus::kMissing : MirrorListStatus::kUnreadable;
    list.error = error;
    return list;
  }
  std::string text(kLongestMirrorList + 1, '\0');
  text.resize(file.Read(text.data(), text.size(), &error));
  if (!error.ok()) {
    list.status = MirrorListStatus::kUnreadable;
    list.error = error;
    return list;
  }
  if (text.size() > kLongestMirrorList) {
    list.status = MirrorListStatus::kTooLarge;
    return list;
  }
  MirrorList parsed = ParseMirrorList(text);
  parsed.path = list.path;
  return parsed;
}

}  // namespace repair
