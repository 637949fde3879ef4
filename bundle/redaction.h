// Leaving out what tells who a player is before anything of theirs leaves the machine: the user
// name, the profile (home) folder, the machine name, IP addresses and e-mail addresses, each
// replaced by a placeholder. Text is handled as bytes a line at a time, so UTF-8 passes through
// unchanged (invalid bytes too) and only what a rule recognises is replaced.
//
// The placeholders, and what each stands for:
//   <home>    a profile folder: the system's own (USERPROFILE, HOME), and every path of the forms
//             X:\Users\NAME, X:\Documents and Settings\NAME, /home/NAME and /Users/NAME (either
//             slash, backslashes doubled as JSON writes them, 8.3 short names such as ABCDEF~1)
//             up to and including NAME; "Public", "Default", "Default User" and "All Users" are
//             no one's and are kept
//   <user>    a user name outside such a path: the system's, and each NAME seen in a profile path
//             of any text of the bundle (LearnFrom); matched as a whole word, case aside in ASCII
//   <machine> the machine's name, as a whole word, case aside in ASCII
//   <ip>      an IPv4 address: four dotted decimal parts, each 0-255, not part of a longer dotted
//             run and not followed by a letter or digit ("1.0.3" and "2019.4.40f1" are versions,
//             but a build number "5.6.7.8" reads as an address and is replaced); an IPv6 address:
//             hex groups with "::" or all eight groups, holding a decimal digit ("fe80::1",
//             "2001:db8::8a2e:370:7334"; "12:34:56" is a time and kept)
//   <email>   local@domain.tld
//
// A whole word: neither side touches an ASCII letter, digit or "_", nor a "." or "-" that joins
// it to one ("Player.log", "data-1" and "Player_x" hold no word "Player" or "data"). A name that
// is an ordinary word of the engine's logs (kOrdinaryWords: "Player", "data", "user", ...) or a
// single character is replaced only as the NAME of a profile path, never elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace bundle {

enum class RedactionKind { kUser, kHome, kMachine, kIp, kEmail };
inline constexpr std::size_t kRedactionKinds = 5;

// "user", "home", "machine", "ip", "email": the kind's name in the manifest and its placeholder
// ("<user>", ...).
const char* RedactionKindName(RedactionKind kind);
std::string Placeholder(RedactionKind kind);

// How many of each kind were replaced.
struct RedactionCounts {
  std::array<std::uint64_t, kRedactionKinds> by_kind{};
  std::uint64_t& operator[](RedactionKind kind) { return by_kind[static_cast<std::size_t>(kind)]; }
  std::uint64_t operator[](RedactionKind kind) const {
    return by_kind[static_cast<std::size_t>(kind)];
  }
};

// Who and where, as the system names them (platform's UserName, ProfileFolder, MachineName), in
// UTF-8; any may be empty.
struct Identity {
  std::string user;
  std::string home;
  std::string machine;
};

// The identity of the user running this program.
Identity SystemIdentity();

// The longest name kept (a longer NAME in a path is still replaced as part of it), and how many
// names are kept from the texts: outside input is bounded.
inline constexpr std::size_t kMostNameBytes = 256;
inline constexpr std::size_t kMostLearnedNames = 64;

class Redactor {
 public:
  explicit Redactor(const Identity& identity);

  // Takes the user names of the profile paths in text (one line, or any text) for redaction
  // everywhere.
  void LearnFrom(std::string_view text);
  // text with each thing recognised replaced by its placeholder, counted.
  std::string Redact(std::string_view text);

  const RedactionCounts& counts() const { return m_counts; }
  const std::vector<std::string>& user_names() const { return m_users; }

 private:
  void AddUser(std::string_view name);
  std::size_t MatchName(std::string_view text, std::size_t at, RedactionKind* kind) const;

  std::vector<std::string> m_homes;  // the system's profile folders, longest first
  std::vector<std::string> m_users;  // replaced as whole words
  std::string m_machine;
  RedactionCounts m_counts;
};

// Text a line at a time, whatever the size of the pieces it comes in: each line is given with
// its line end; a line longer than kMostLineBytes is given in pieces of at most that, cut after
// a space where one lies in its last kCutSearchBytes, else on a UTF-8 character's start, so that
// memory stays bounded whatever the input.
inline constexpr std::size_t kMostLineBytes = std::size_t{64} * 1024;
inline constexpr std::size_t kCutSearchBytes = 1024;

class LineSplitter {
 public:
  using LineSink = std::function<platform::Error(std::string_view line)>;
  explicit LineSplitter(LineSink sink) : m_sink(std::move(sink)) {}

  platform::Error Write(std::string_view bytes);
  // Gives what is left (a last line without its end).
  platform::Error Finish();

 private:
  platform::Error GiveLongLine();

  LineSink m_sink;
  std::string m_line;
};

}  // namespace bundle
