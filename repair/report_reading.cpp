// Reading a report with nlohmann-json's SAX interface: the parser keeps its own nesting on the
// heap, not the stack, and no document is built; this handler keeps only pack's fields.
#include "repair/report_reading.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "archive/json_bytes.h"
#include "platform/path_text.h"

namespace repair {
namespace {

using Json = nlohmann::json;

// The lists of a report whose entries are keys.
enum List { kMissing, kDiffering, kUnreadable, kLists };

// What one object that may be the report holds: the top one, or its "verification".
struct Candidate {
  bool release_seen = false;
  std::optional<std::string> release;  // when it is a string
  std::array<bool, kLists> is_array = {false, false, false};
  // An entry of the list is not a report's (per list: a list given again replaces it).
  std::array<bool, kLists> bad = {false, false, false};
  std::array<std::vector<std::u16string>, kLists> keys;
};

// What an open object or array is to the report.
enum class Role { kTop, kVerification, kMissing, kFiles, kFile, kOther };

struct Frame {
  Role role = Role::kOther;
  Candidate* candidate = nullptr;
  List list = kMissing;             // kFiles, kFile: which list
  std::string key;                  // an object's last key
  std::optional<std::string> path;  // kFile: its last "path", when that is a string
};

std::optional<List> ListNamed(const std::string& key) {
  if (key == "missing") return kMissing;
  if (key == "differing") return kDiffering;
  if (key == "unreadable") return kUnreadable;
  return std::nullopt;
}

class ReportHandler : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Scalar(nullptr); }
  bool boolean(bool /*value*/) override { return Scalar(nullptr); }
  bool number_integer(number_integer_t /*value*/) override { return Scalar(nullptr); }
  bool number_unsigned(number_unsigned_t /*value*/) override { return Scalar(nullptr); }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override {
    return Scalar(nullptr);
  }
  bool string(string_t& value) override { return Scalar(&value); }
  bool binary(binary_t& /*value*/) override { return Scalar(nullptr); }
  bool start_object(std::size_t /*elements*/) override { return Open(true); }
  bool key(string_t& key) override {
    m_frames.back().key = std::move(key);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t /*elements*/) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

  bool too_deep() const { return m_tooDeep; }
  bool top_is_object() const { return m_topIsObject; }
  // The verification when the report has one (repair's), else the report itself.
  Candidate& chosen() { return m_verificationSeen ? m_verification : m_top; }

 private:
  bool Open(bool is_object);
  Frame ChildOf(Frame& parent, bool is_object);
  bool Scalar(const std::string* text);
  bool Close();
  static void SetField(Frame& parent, bool is_array, const std::string* text);

  std::vector<Frame> m_frames;
  Candidate m_top;
  Candidate m_verification;
  bool m_verificationSeen = false;
  bool m_topIsObject = false;
  bool m_tooDeep = false;
};

bool ReportHandler::Open(bool is_object) {
  if (m_frames.size() >= kDeepestReport) {
    m_tooDeep = true;
    return false;
  }
  if (m_frames.empty()) {
    m_topIsObject = is_object;
    Frame top;
    top.role = is_object ? Role::kTop : Role::kOther;
    top.candidate = &m_top;
    m_frames.push_back(std::move(top));
    return true;
  }
  m_frames.push_back(ChildOf(m_frames.back(), is_object));
  return true;
}

// The frame of an object or array opened inside parent.
Frame ReportHandler::ChildOf(Frame& parent, bool is_object) {
  Frame child;
  child.candidate = parent.candidate;
  switch (parent.role) {
    case Role::kTop:
      if (parent.key == "verification") {
        // The last "verification" counts, as a document's would; one that is no object none.
        m_verification = Candidate();
        m_verificationSeen = is_object;
        if (is_object) child.role = Role::kVerification;
        child.candidate = &m_verification;
        return child;
      }
      [[fallthrough]];
    case Role::kVerification:
      SetField(parent, !is_object, nullptr);
      if (const std::optional<List> list = ListNamed(parent.key); list && !is_object) {
        parent.candidate->keys[*list].clear();
        parent.candidate->bad[*list] = false;
        child.role = *list == kMissing ? Role::kMissing : Role::kFiles;
        child.list = *list;
      }
      return child;
    case Role::kMissing:
      parent.candidate->bad[kMissing] = true;
      return child;
    case Role::kFiles:
      if (!is_object) parent.candidate->bad[parent.list] = true;
      child.role = is_object ? Role::kFile : Role::kOther;
      child.list = parent.list;
      return child;
    case Role::kFile:
      if (parent.key == "path") parent.path.reset();
      return child;
    case Role::kOther:
      break;
  }
  return child;
}

// A field of a candidate given a value: the release (text, or null for anything else) or
// whether a list is an array.
void ReportHandler::SetField(Frame& parent, bool is_array, const std::string* text) {
  Candidate& candidate = *parent.candidate;
  if (parent.key == "release") {
    candidate.release_seen = true;
    candidate.release = text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
  } else if (const std::optional<List> list = ListNamed(parent.key)) {
    candidate.is_array[*list] = is_array;
  }
}

bool AddKey(const std::string& path, std::vector<std::u16string>* keys) {
  const std::optional<std::u16string> key = platform::ToUtf16(platform::FromUtf8(path));
  if (!key) return false;
  keys->push_back(*key);
  return true;
}

bool ReportHandler::Scalar(const std::string* text) {
  if (m_frames.empty()) return true;  // a report is an object: this one is none
  Frame& parent = m_frames.back();
  Candidate& candidate = *parent.candidate;
  switch (parent.role) {
    case Role::kTop:
      if (parent.key == "verification") {
        m_verificationSeen = false;
        return true;
      }
      [[fallthrough]];
    case Role::kVerification:
      SetField(parent, false, text);
      return true;
    case Role::kMissing:
      if (text == nullptr || !AddKey(*text, &candidate.keys[kMissing])) {
        candidate.bad[kMissing] = true;
      }
      return true;
    case Role::kFiles:
      candidate.bad[parent.list] = true;
      return true;
    case Role::kFile:
      // The last "path" counts, as in a document; it is taken when the entry closes.
      if (parent.key == "path") {
        parent.path = text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
      }
      return true;
    case Role::kOther:
      break;
  }
  return true;
}

bool ReportHandler::Close() {
  const Frame& frame = m_frames.back();
  if (frame.role == Role::kFile &&
      (!frame.path || !AddKey(*frame.path, &frame.candidate->keys[frame.list]))) {
    frame.candidate->bad[frame.list] = true;
  }
  m_frames.pop_back();
  return true;
}

// A release as text (UTF-8) back to its single-byte characters; nothing when one is beyond.
std::optional<std::string> ReleaseBytes(const std::string& text) {
  const std::optional<std::u16string> wide = platform::ToUtf16(platform::FromUtf8(text));
  if (!wide) return std::nullopt;
  std::string bytes;
  for (const char16_t unit : *wide) {
    if (unit > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(unit));
  }
  return bytes;
}

// What the handler kept, judged as a report.
ReportReading Judged(Candidate& candidate) {
  ReportReading reading;
  reading.status = ReportStatus::kNotAReport;
  const bool shaped = candidate.release_seen && candidate.is_array[kMissing] &&
                      candidate.is_array[kDiffering] && candidate.is_array[kUnreadable];
  if (!shaped) return reading;
  if (!candidate.release) {
    reading.status = ReportStatus::kNoRelease;
    return reading;
  }
  const std::optional<std::string> release = ReleaseBytes(*candidate.release);
  const bool bad =
      candidate.bad[kMissing] || candidate.bad[kDiffering] || candidate.bad[kUnreadable];
  if (!release || bad) return reading;
  reading.status = ReportStatus::kRead;
  reading.release = *release;
  for (std::vector<std::u16string>& keys : candidate.keys) {
    for (std::u16string& key : keys) reading.keys.push_back(std::move(key));
    keys = {};
  }
  return reading;
}

// A source over bytes held.
class HeldBytes : public archive::ByteSource {
 public:
  explicit HeldBytes(std::string_view text) : m_text(text) {}
  std::size_t Read(char* buffer, std::size_t size, platform::Error* /*error*/) override {
    const std::size_t count = std::min(size, m_text.size());
    std::copy_n(m_text.data(), count, buffer);
    m_text.remove_prefix(count);
    return count;
  }

 private:
  std::string_view m_text;
};

}  // namespace

ReportReading ReadReport(archive::ByteSource* source) {
  auto bytes = std::make_unique<archive::JsonBytes>(source, kLongestReport, kLongestReportToken);
  ReportHandler handler;
  const bool parsed = Json::sax_parse(archive::JsonByteIterator(bytes.get()),
                                      archive::JsonByteIterator(), &handler);
  ReportReading reading;
  if (!bytes->error().ok()) {
    reading.status = ReportStatus::kUnreadable;
    reading.error = bytes->error();
  } else if (bytes->too_large()) {
    reading.status = ReportStatus::kTooLarge;
  } else if (bytes->too_long_token()) {
    reading.status = ReportStatus::kTooLongToken;
  } else if (handler.too_deep()) {
    reading.status = ReportStatus::kTooDeep;
  } else if (parsed && handler.top_is_object()) {
    reading = Judged(handler.chosen());
  }
  return reading;
}

ReportReading ParseReport(std::string_view text) {
  HeldBytes bytes(text);
  return ReadReport(&bytes);
}

}  // namespace repair
