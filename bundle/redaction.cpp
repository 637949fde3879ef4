// The redaction's rules (see redaction.h), each a matcher tried where the text stands: a profile
// folder, an e-mail address, an IPv6 and an IPv4 address, a name. The first that matches is
// replaced and the text goes on after it, so nothing replaced is looked at again.
#include "bundle/redaction.h"

#include <algorithm>
#include <cstring>

#include "platform/path_text.h"

namespace bundle {
namespace {

// Words the engine's logs and the game's files use on their own: a user or machine so named is
// left out only inside profile paths, or every "Player.log" line would change.
constexpr const char* kOrdinaryWords[] = {
    "player", "data",   "user",  "users",  "admin",   "administrator", "guest",   "default",
    "public", "owner",  "test",  "unity",  "game",    "home",          "system",  "pc",
    "local",  "server", "steam", "tavrin", "desktop", "localhost",     "windows", "root"};

// Folders below Users that belong to no one.
constexpr const char* kSharedProfiles[] = {"public", "default", "default user", "all users"};

// The folders below which profiles lie, after a drive ("C:\Users") or at a path's start
// ("/home", "/Users"; also below "drive_c" and WSL's "/mnt/c").
constexpr const char* kDriveProfileRoots[] = {"users", "documents and settings"};
constexpr const char* kRootedProfileRoots[] = {"home", "users"};

bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsWordByte(unsigned char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; }
bool IsHex(unsigned char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// Whether c is one of chars (never the NUL that ends them).
bool OneOf(const char* chars, char c) { return c != '\0' && std::strchr(chars, c) != nullptr; }
char Fold(char c) {
  return IsAsciiLetter(static_cast<unsigned char>(c)) ? static_cast<char>(c | 0x20) : c;
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

template <std::size_t N>
bool FoldedOneOf(std::string_view text, const char* const (&words)[N]) {
  return std::any_of(std::begin(words), std::end(words),
                     [&](const char* word) { return FoldedEqual(text, word); });
}

bool IsOrdinaryWord(std::string_view name) {
  return name.size() < 2 || FoldedOneOf(name, kOrdinaryWords);
}

// Whether the byte before at joins it to a word: a word byte, or "." or "-" after one.
bool JoinedBefore(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  const auto before = static_cast<unsigned char>(text[at - 1]);
  if (IsWordByte(before)) return true;
  return (before == '.' || before == '-') && at >= 2 &&
         IsWordByte(static_cast<unsigned char>(text[at - 2]));
}

bool JoinedAfter(std::string_view text, std::size_t end) {
  if (end >= text.size()) return false;
  const auto after = static_cast<unsigned char>(text[end]);
  if (IsWordByte(after)) return true;
  return (after == '.' || after == '-') && end + 1 < text.size() &&
         IsWordByte(static_cast<unsigned char>(text[end + 1]));
}

// Past a run of separators from at (a doubled "\\" of JSON is one); at itself when none.
std::size_t SkipSeparators(std::string_view text, std::size_t at) {
  while (at < text.size() && IsSeparator(text[at])) ++at;
  return at;
}

// The length of the word of words that text holds at at, case aside; 0 when none.
template <std::size_t N>
std::size_t FolderWordAt(std::string_view text, std::size_t at, const char* const (&words)[N]) {
  for (const char* word : words) {
    const std::size_t length = std::strlen(word);
    if (FoldedEqual(text.substr(at, length), word)) return length;
  }
  return 0;
}

bool IsNameByte(unsigned char c) {
  return c >= 0x20 && c != 0x7f && !OneOf("\\/:*?\"<>|", static_cast<char>(c));
}

// The profile folder's name at at, as its length. A name followed by a separator is taken
// whole, spaces and all; one that ends the path stops at a space and leaves out the punctuation
// a sentence puts after it.
std::size_t ProfileNameLength(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsNameByte(static_cast<unsigned char>(text[end]))) ++end;
  if (end < text.size() && IsSeparator(text[end])) return end - at;
  const std::size_t space = text.substr(at, end - at).find_first_of(" \t");
  if (space != std::string_view::npos) end = at + space;
  while (end > at && OneOf(".,;)]'", text[end - 1])) --end;
  return end - at;
}

// The folder name just before the separators that end at at (for "drive_c/users", "/mnt/c/Users").
std::string_view ComponentBefore(std::string_view text, std::size_t at) {
  std::size_t begin = at;
  while (begin > 0 && !IsSeparator(text[begin - 1])) --begin;
  return text.substr(begin, at - begin);
}

// A profile path's root at at, as the offset its NAME begins at; 0 when none begins there.
std::size_t ProfileRootEnd(std::string_view text, std::size_t at) {
  std::size_t next = 0;
  if (IsAsciiLetter(static_cast<unsigned char>(text[at])) && at + 1 < text.size() &&
      text[at + 1] == ':' && !JoinedBefore(text, at)) {
    next = SkipSeparators(text, at + 2);
    if (next == at + 2) return 0;
    const std::size_t word = FolderWordAt(text, next, kDriveProfileRoots);
    if (word == 0) return 0;
    next += word;
  } else if (IsSeparator(text[at]) && (at == 0 || !IsSeparator(text[at - 1]))) {
    const std::string_view before = ComponentBefore(text, at);
    const bool starts = at == 0 || !IsWordByte(static_cast<unsigned char>(text[at - 1])) ||
                        FoldedEqual(before, "drive_c") || before.size() == 1;
    if (!starts) return 0;
    next = SkipSeparators(text, at);
    const std::size_t word = FolderWordAt(text, next, kRootedProfileRoots);
    if (word == 0) return 0;
    next += word;
  } else {
    return 0;
  }
  const std::size_t name = SkipSeparators(text, next);
  return name == next ? 0 : name;
}

// A profile path at at: its length through the NAME, the NAME in *name; 0 when none is there
// (or it is a shared folder such as Public).
std::size_t MatchProfilePath(std::string_view text, std::size_t at, std::string_view* name) {
  const std::size_t begin = ProfileRootEnd(text, at);
  if (begin == 0) return 0;
  const std::size_t length = ProfileNameLength(text, begin);
  if (length == 0) return 0;
  const std::string_view found = text.substr(begin, length);
  if (FoldedOneOf(found, kSharedProfiles)) return 0;
  if (name != nullptr) *name = found;
  return begin + length - at;
}

// The folder home (a separator standing for any run of either) at at, ending there; 0 if not.
std::size_t MatchFolder(std::string_view text, std::size_t at, std::string_view home) {
  std::size_t position = at;
  for (std::size_t i = 0; i < home.size(); ++i) {
    if (IsSeparator(home[i])) {
      const std::size_t next = SkipSeparators(text, position);
      if (next == position) return 0;
      position = next;
      while (i + 1 < home.size() && IsSeparator(home[i + 1])) ++i;
    } else if (position >= text.size() || Fold(text[position]) != Fold(home[i])) {
      return 0;
    } else {
      ++position;
    }
  }
  return JoinedAfter(text, position) ? 0 : position - at;
}

bool IsLocalByte(unsigned char c) { return IsWordByte(c) || OneOf(".%+-", static_cast<char>(c)); }
bool IsDomainByte(unsigned char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '-'; }

// The domain after "@" at at: labels between single dots, the last of two letters or more.
std::size_t DomainLength(std::string_view text, std::size_t at) {
  std::size_t end = at;
  std::size_t labels = 0;
  std::size_t last_label = at;
  while (true) {
    std::size_t label_end = end;
    while (label_end < text.size() && IsDomainByte(static_cast<unsigned char>(text[label_end])))
      ++label_end;
    if (label_end == end) break;
    last_label = end;
    end = label_end;
    ++labels;
    if (end + 1 >= text.size() || text[end] != '.' ||
        !IsDomainByte(static_cast<unsigned char>(text[end + 1])))
      break;
    ++end;
  }
  if (labels < 2 || end - last_label < 2) return 0;
  for (std::size_t i = last_label; i < end; ++i) {
    if (!IsAsciiLetter(static_cast<unsigned char>(text[i]))) return 0;
  }
  return end - at;
}

std::size_t MatchEmail(std::string_view text, std::size_t at) {
  if (!IsLocalByte(static_cast<unsigned char>(text[at])) || text[at] == '.') return 0;
  if (at > 0 && IsLocalByte(static_cast<unsigned char>(text[at - 1]))) return 0;
  std::size_t end = at;
  while (end < text.size() && IsLocalByte(static_cast<unsigned char>(text[end]))) ++end;
  if (end >= text.size() || text[end] != '@') return 0;
  const std::size_t domain = DomainLength(text, end + 1);
  return domain == 0 ? 0 : end + 1 + domain - at;
}

// A dotted quad at at, each part 0-255; its length, or 0.
std::size_t DottedQuadLength(std::string_view text, std::size_t at) {
  std::size_t position = at;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (position >= text.size() || text[position] != '.') return 0;
      ++position;
    }
    int value = 0;
    std::size_t digits = 0;
    while (position < text.size() && IsDigit(static_cast<unsigned char>(text[position])) &&
           digits < 4) {
      value = value * 10 + (text[position] - '0');
      ++position;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return 0;
  }
  return position - at;
}

std::size_t MatchIpv4(std::string_view text, std::size_t at) {
  if (!IsDigit(static_cast<unsigned char>(text[at]))) return 0;
  if (at > 0 && (IsWordByte(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '.'))
    return 0;
  const std::size_t length = DottedQuadLength(text, at);
  if (length == 0) return 0;
  const std::size_t end = at + length;
  if (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) return 0;
  if (end + 1 < text.size() && text[end] == '.' &&
      IsDigit(static_cast<unsigned char>(text[end + 1])))
    return 0;
  return length;
}

// The groups of one side of "::" ("" has none); -1 when one is no group. A dotted quad may end
// the address, as two groups.
int CountGroups(std::string_view side, bool may_end_in_quad) {
  if (side.empty()) return 0;
  int groups = 0;
  std::size_t begin = 0;
  while (true) {
    const std::size_t colon = side.find(':', begin);
    const std::string_view group = side.substr(begin, colon - begin);
    const bool last = colon == std::string_view::npos;
    if (last && may_end_in_quad && group.find('.') != std::string_view::npos) {
      if (DottedQuadLength(group, 0) != group.size()) return -1;
      return groups + 2;
    }
    if (group.empty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), [](char c) {
          return IsHex(static_cast<unsigned char>(c));
        }))
      return -1;
    ++groups;
    if (last) return groups;
    begin = colon + 1;
  }
}

bool IsIpv6(std::string_view run) {
  if (std::count(run.begin(), run.end(), ':') < 2) return false;
  if (std::none_of(run.begin(), run.end(), [](char c) { return IsDigit(c); })) return false;
  const std::size_t gap = run.find("::");
  if (gap == std::string_view::npos) return CountGroups(run, true) == 8;
  if (run.find("::", gap + 1) != std::string_view::npos) return false;
  const int before = CountGroups(run.substr(0, gap), false);
  const int after = CountGroups(run.substr(gap + 2), true);
  return before >= 0 && after >= 0 && before + after <= 7;
}

bool IsIpv6Byte(unsigned char c) { return IsHex(c) || c == ':' || c == '.'; }

std::size_t MatchIpv6(std::string_view text, std::size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  if (!IsHex(first) && first != ':') return 0;
  if (at > 0) {
    const auto before = static_cast<unsigned char>(text[at - 1]);
    if (IsWordByte(before) || before == ':' || before == '.') return 0;
  }
  std::size_t end = at;
  while (end < text.size() && IsIpv6Byte(static_cast<unsigned char>(text[end]))) ++end;
  if (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) return 0;
  // A sentence's full stop or colon after the address is not part of it.
  while (end > at && text[end - 1] == '.') --end;
  if (end - at >= 2 && text[end - 1] == ':' && text[end - 2] != ':') --end;
  return IsIpv6(text.substr(at, end - at)) ? end - at : 0;
}

// The first bytes a word of names may begin with, case aside.
bool BeginsOneOf(const std::vector<std::string>& names, char c) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return Fold(name.front()) == Fold(c); });
}

}  // namespace

const char* RedactionKindName(RedactionKind kind) {
  switch (kind) {
    case RedactionKind::kUser:
      return "user";
    case RedactionKind::kHome:
      return "home";
    case RedactionKind::kMachine:
      return "machine";
    case RedactionKind::kIp:
      return "ip";
    case RedactionKind::kEmail:
      break;
  }
  return "email";
}

std::string Placeholder(RedactionKind kind) {
  return std::string("<") + RedactionKindName(kind) + ">";
}

Identity SystemIdentity() {
  Identity identity;
  identity.user = platform::UserName();
  identity.machine = platform::MachineName();
  const platform::NativePath home = platform::ProfileFolder();
  if (!home.empty()) identity.home = platform::ToDisplay(home);
  return identity;
}

Redactor::Redactor(const Identity& identity) {
  std::string home = identity.home;
  while (home.size() > 1 && IsSeparator(home.back())) home.pop_back();
  // A home of "/" or "C:" would be every path.
  if (home.size() >= 4) {
    m_homes.push_back(home);
    LearnFrom(home);
    const std::size_t last = home.find_last_of("\\/");
    if (last != std::string::npos) AddUser(std::string_view(home).substr(last + 1));
  }
  AddUser(identity.user);
  if (!IsOrdinaryWord(identity.machine) && identity.machine.size() <= kMostNameBytes) {
    m_machine = identity.machine;
  }
}

void Redactor::AddUser(std::string_view name) {
  if (name.empty() || name.size() > kMostNameBytes || IsOrdinaryWord(name)) return;
  if (m_users.size() >= kMostLearnedNames) return;
  if (std::any_of(m_users.begin(), m_users.end(),
                  [&](const std::string& known) { return FoldedEqual(known, name); }))
    return;
  m_users.emplace_back(name);
  // The longest first, so that "Jane Doe" is one name, not "Jane" and a " Doe" left behind.
  std::stable_sort(m_users.begin(), m_users.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void Redactor::LearnFrom(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string_view name;
    const std::size_t length = MatchProfilePath(text, at, &name);
    if (length == 0) continue;
    AddUser(name);
    at += length - 1;
  }
}

// A user's or the machine's name as a whole word at at: its length, and which in *kind.
std::size_t Redactor::MatchName(std::string_view text, std::size_t at, RedactionKind* kind) const {
  if (JoinedBefore(text, at)) return 0;
  const auto whole_at = [&](const std::string& name) {
    return FoldedEqual(text.substr(at, name.size()), name) && !JoinedAfter(text, at + name.size());
  };
  if (BeginsOneOf(m_users, text[at])) {
    for (const std::string& name : m_users) {
      if (!whole_at(name)) continue;
      *kind = RedactionKind::kUser;
      return name.size();
    }
  }
  if (!m_machine.empty() && whole_at(m_machine)) {
    *kind = RedactionKind::kMachine;
    return m_machine.size();
  }
  return 0;
}

std::string Redactor::Redact(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    RedactionKind kind = RedactionKind::kHome;
    std::size_t length = 0;
    for (const std::string& home : m_homes) {
      if ((length = MatchFolder(text, at, home)) != 0) break;
    }
    if (length == 0) length = MatchProfilePath(text, at, nullptr);
    if (length == 0 && (length = MatchEmail(text, at)) != 0) kind = RedactionKind::kEmail;
    if (length == 0 && (length = MatchIpv6(text, at)) != 0) kind = RedactionKind::kIp;
    if (length == 0 && (length = MatchIpv4(text, at)) != 0) kind = RedactionKind::kIp;
    if (length == 0) length = MatchName(text, at, &kind);
    if (length == 0) {
      out += text[at++];
      continue;
    }
    out += Placeholder(kind);
    ++m_counts[kind];
    at += length;
  }
  return out;
}

platform::Error LineSplitter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t room = kMostLineBytes - m_line.size();
    const std::size_t end = bytes.substr(0, room).find('\n');
    const std::size_t take = end == std::string_view::npos ? std::min(room, bytes.size()) : end + 1;
    m_line.append(bytes.data(), take);
    bytes.remove_prefix(take);
    if (end != std::string_view::npos) {
      if (platform::Error error = m_sink(m_line); !error.ok()) return error;
      m_line.clear();
    } else if (m_line.size() >= kMostLineBytes) {
      if (platform::Error error = GiveLongLine(); !error.ok()) return error;
    }
  }
  return {};
}

// Gives the first piece of a line that filled the buffer, the rest kept for what follows.
platform::Error LineSplitter::GiveLongLine() {
  const std::size_t search_from = m_line.size() - kCutSearchBytes;
  std::size_t cut = m_line.find_last_of(" \t", std::string::npos);
  if (cut == std::string::npos || cut < search_from) {
    cut = m_line.size();
    // Not inside a character: back to the start of the last one (at most three bytes back).
    for (int back = 0; back < 3 && (static_cast<unsigned char>(m_line[cut - 1]) & 0xC0) == 0x80;
         ++back)
      --cut;
    if ((static_cast<unsigned char>(m_line[cut - 1]) & 0xC0) == 0xC0) --cut;
    if (cut == 0) cut = m_line.size();
  } else {
    ++cut;
  }
  platform::Error error = m_sink(std::string_view(m_line).substr(0, cut));
  m_line.erase(0, cut);
  return error;
}

platform::Error LineSplitter::Finish() {
  if (m_line.empty()) return {};
  platform::Error error = m_sink(m_line);
  m_line.clear();
  return error;
}

}  // namespace bundle
