// Writing the support bundle: a first pass learns the user names the files' profile paths show,
// a second streams each file through the redactor into the zip, a log in fixed chunks and cut in
// the middle when it is over the bound; the manifest comes last, when the counts are known.
#include "bundle/support_bundle.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "archive/zip_writing.h"
#include "platform/utc_time.h"

namespace bundle {
namespace {

using Json = nlohmann::ordered_json;
using Sink = std::function<platform::Error(std::string_view)>;

constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

// The parts of a log kept: all of it, or its head and its tail around what is left out.
struct LogPlan {
  std::uint64_t size = 0;
  std::uint64_t head = 0;  // bytes from the start
  std::uint64_t tail = 0;  // bytes to the end; 0 when not cut
  bool cut() const { return tail != 0; }
};

LogPlan PlanLog(std::uint64_t size, std::uint64_t most) {
  LogPlan plan;
  plan.size = size;
  plan.head = size;
  if (size > most) {
    plan.head = most / 2;
    plan.tail = most - plan.head;
  }
  return plan;
}

// Gives bytes [begin, begin + count) of file to sink in chunks. A read error ends it, in *error;
// returns sink's error.
platform::Error FeedRange(platform::File& file, std::uint64_t begin, std::uint64_t count,
                          const Sink& sink, platform::Error* error) {
  if (platform::Error seek = file.Seek(static_cast<std::int64_t>(begin)); !seek.ok()) {
    *error = std::move(seek);
    return {};
  }
  std::vector<char> buffer(kChunkBytes);
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, kChunkBytes));
    platform::Error read_error;
    const std::size_t got = file.Read(buffer.data(), want, &read_error);
    if (!read_error.ok()) *error = read_error;
    if (got == 0) return {};  // the end, sooner than measured: the log was cut short meanwhile
    if (platform::Error failed = sink(std::string_view(buffer.data(), got)); !failed.ok()) {
      return failed;
    }
    count -= got;
    if (!read_error.ok()) return {};
  }
  return {};
}

std::string CutLine(std::uint64_t left_out) {
  return kCutLineStart + std::to_string(left_out) + kCutLineEnd;
}

// The log's kept parts, lines to line_sink (one LineSplitter for each part, the cut line between
// them given as a line of its own); *file_record says how it went.
platform::Error FeedLog(const BundleLog& log, std::uint64_t most, const Sink& line_sink,
                        BundledFile* file_record) {
  platform::Error error;
  platform::File file = platform::OpenShared(log.path, &error);
  if (!file) {
    file_record->error = error;
    return {};
  }
  const LogPlan plan =
      PlanLog(static_cast<std::uint64_t>(std::max<std::int64_t>(file.Size(), 0)), most);
  file_record->bytes = plan.size;
  file_record->cut = plan.cut();
  bool line_ended = true;  // the cut line begins a line of its own
  LineSplitter head([&](std::string_view line) {
    line_ended = !line.empty() && line.back() == '\n';
    return line_sink(line);
  });
  platform::Error failed = FeedRange(
      file, 0, plan.head, [&](std::string_view bytes) { return head.Write(bytes); }, &error);
  if (failed.ok()) failed = head.Finish();
  if (failed.ok() && plan.cut() && error.ok()) {
    failed = line_sink((line_ended ? "" : "\n") + CutLine(plan.size - plan.head - plan.tail));
    LineSplitter tail(line_sink);
    if (failed.ok()) {
      failed = FeedRange(
          file, plan.size - plan.tail, plan.tail,
          [&](std::string_view bytes) { return tail.Write(bytes); }, &error);
    }
    if (failed.ok()) failed = tail.Finish();
  }
  file_record->error = error;
  return failed;
}

platform::Error FeedDocument(const BundleDocument& document, const Sink& line_sink) {
  LineSplitter lines(line_sink);
  if (platform::Error failed = lines.Write(document.text); !failed.ok()) return failed;
  return lines.Finish();
}

Json OsJson(Redactor* redactor) {
  const platform::OsFacts os = platform::OperatingSystem();
  return {{"name", redactor->Redact(os.name)},       {"version", redactor->Redact(os.version)},
          {"edition", redactor->Redact(os.edition)}, {"machine", redactor->Redact(os.machine)},
          {"system_bits", os.system_bits},           {"program_bits", os.program_bits}};
}

std::string ManifestText(const BundleRequest& request, const std::vector<BundledFile>& files,
                         Redactor* redactor) {
  Json manifest = {{"tool_version", request.tool_version},
                   {"time", UtcTimeText(request.time)},
                   {"os", OsJson(redactor)},
                   {"redactions", Json::object()},
                   {"files", Json::array()}};
  for (std::size_t kind = 0; kind < kRedactionKinds; ++kind) {
    const auto which = static_cast<RedactionKind>(kind);
    manifest["redactions"][RedactionKindName(which)] = redactor->counts()[which];
  }
  for (const BundledFile& file : files) {
    manifest["files"].push_back(
        {{"name", file.name},
         {"bytes", file.bytes},
         {"cut", file.cut},
         {"error",
          file.error.ok() ? Json(nullptr) : Json(platform::ErrorText(file.error.code()))}});
  }
  return manifest.dump(2) + "\n";
}

// Learns the user names of every file's profile paths, reading the logs' kept parts.
void LearnNames(const BundleRequest& request, Redactor* redactor) {
  const Sink learn = [&](std::string_view line) {
    redactor->LearnFrom(line);
    return platform::Error();
  };
  for (const BundleDocument& document : request.documents) FeedDocument(document, learn);
  for (const BundleLog& log : request.logs) {
    BundledFile ignored;
    FeedLog(log, request.most_log_bytes, learn, &ignored);
  }
}

// One entry whose lines feed gives, each redacted as it is written.
platform::Error WriteEntry(archive::ZipWriter* zip, const std::string& name, Redactor* redactor,
                           const std::function<platform::Error(const Sink&)>& feed) {
  if (platform::Error failed = zip->BeginEntry(name, 0); !failed.ok()) return failed;
  platform::Error failed = feed([&](std::string_view line) {
    const std::string redacted = redactor->Redact(line);
    return zip->Write(redacted.data(), redacted.size());
  });
  if (!failed.ok()) return failed;
  return zip->EndEntry();
}

// The whole archive into out, *result's files and counts made afresh (the writer may be called
// twice).
platform::Error WriteArchive(const BundleRequest& request, const Redactor& learned,
                             platform::File& out, BundleResult* result) {
  Redactor redactor = learned;
  result->files.clear();
  archive::ZipWriter zip(out);
  for (const BundleDocument& document : request.documents) {
    result->files.push_back({document.name, document.text.size(), false, {}});
    platform::Error failed = WriteEntry(&zip, document.name, &redactor, [&](const Sink& sink) {
      return FeedDocument(document, sink);
    });
    if (!failed.ok()) return failed;
  }
  for (const BundleLog& log : request.logs) {
    result->files.push_back({log.name, 0, false, {}});
    BundledFile* record = &result->files.back();
    platform::Error failed = WriteEntry(&zip, log.name, &redactor, [&](const Sink& sink) {
      return FeedLog(log, request.most_log_bytes, sink, record);
    });
    if (!failed.ok()) return failed;
  }
  const std::string manifest = ManifestText(request, result->files, &redactor);
  result->files.push_back({kManifestName, manifest.size(), false, {}});
  if (platform::Error failed = zip.BeginEntry(kManifestName, manifest.size()); !failed.ok()) {
    return failed;
  }
  if (platform::Error failed = zip.Write(manifest.data(), manifest.size()); !failed.ok()) {
    return failed;
  }
  if (platform::Error failed = zip.EndEntry(); !failed.ok()) return failed;
  result->counts = redactor.counts();
  return zip.Finish();
}

}  // namespace

std::string UtcTimeText(std::int64_t seconds) {
  const platform::UtcTime time = platform::UtcTimeOf(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  return text;
}

namespace {

// The bundle written by place, which is handed the archive's writer and the check of the
// finished temporary, and says how the writing went.
using Placing = std::function<platform::WriteResult(const platform::ContentWriter& contents,
                                                    const platform::TemporaryCheck& check)>;

BundleResult WriteBundleBy(const BundleRequest& request, const Placing& place) {
  Redactor learned(request.identity);
  LearnNames(request, &learned);
  BundleResult result;
  const platform::WriteResult written =
      place([&](platform::File& out) { return WriteArchive(request, learned, out, &result); },
            [](const platform::NativePath&) { return platform::Error(); });
  if (written.status != platform::WriteStatus::kOk) {
    result.status = BundleStatus::kWriteFailed;
    result.error = written.error;
  }
  return result;
}

}  // namespace

BundleResult WriteBundle(const BundleRequest& request) {
  return WriteBundleBy(
      request, [&](const platform::ContentWriter& contents, const platform::TemporaryCheck& check) {
        return platform::ReplaceCheckedFile(request.output, contents, check);
      });
}

BundleResult WriteNewBundle(const BundleRequest& request, const platform::Folder& folder,
                            const platform::NativePath& name) {
  return WriteBundleBy(
      request, [&](const platform::ContentWriter& contents, const platform::TemporaryCheck& check) {
        return platform::CreateNewFileIn(folder, name, contents, check);
      });
}

}  // namespace bundle
