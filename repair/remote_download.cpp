// Downloading one file into its stable temporary: one transfer at a time, continued by range,
// tried again after transient failures, never longer than wanted. The transport's pieces are
// gathered and written a read chunk at a time, not as each small piece arrives.
#include "repair/remote_download.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "archive/byte_source.h"
#include "platform/path_text.h"

namespace repair {
namespace {

constexpr platform::NativeChar kPartSuffix[] = TAVRIN_NATIVE(".tavrin-doctor-part");
constexpr std::size_t kLongestName = 255;
constexpr int kPartialContent = 206;
constexpr int kRangeNotSatisfiable = 416;
constexpr std::chrono::milliseconds kLongestWait{30000};
// How much is written before the system is asked to start writing it out: the disk then works
// while the transfer goes on, and the flush at its end has only the last of it left to write.
constexpr std::uint64_t kWriteOutEvery = std::uint64_t{8} << 20;

platform::Error AtUrl(platform::ErrorCode code, const std::string& url) {
  return platform::Error(code, platform::FromUtf8(url));
}

platform::Error StatusError(int status, const std::string& url) {
  if (status == 404 || status == 410) return AtUrl(ENOENT, url);
  if (status >= 500 || status == 408 || status == 429) return AtUrl(kServerFailing, url);
  return AtUrl(kServerRefused, url);
}

// One transfer's state: the temporary it appends to, and what the first piece decided.
struct Transfer {
  const platform::Folder& folder;
  const platform::NativePath& name;
  const DownloadWanted& wanted;
  const DownloadSettings& settings;
  platform::File out;
  std::uint64_t have = 0;  // bytes the temporary held when the transfer began
  RemoteRequest request;
  RemoteResponse response;
  bool started = false;
  std::uint64_t expected = 0;  // bytes this body should bring
  bool expected_known = false;
  std::uint64_t written = 0;          // bytes taken, those still pending included
  std::vector<char> pending;          // taken, not yet written: less than one chunk
  std::uint64_t not_written_out = 0;  // written since the system was last asked to write out
  platform::Error stop;               // why on_body stopped the transfer
  bool start_over = false;
  bool dropped = false;  // the temporary was emptied for a whole answer
  std::chrono::steady_clock::time_point began;

  Transfer(const platform::Folder& f, const platform::NativePath& n, const DownloadWanted& w,
           const DownloadSettings& s)
      : folder(f), name(n), wanted(w), settings(s) {}

  platform::Error Open() {
    platform::Error error;
    out = platform::OpenChildForAppending(folder, name, &error);
    if (!out) return error;
    have = static_cast<std::uint64_t>(std::max<std::int64_t>(0, out.Size()));
    return {};
  }
  platform::Error Truncate() {
    out = platform::File();
    platform::Error removed = platform::RemoveChildFile(folder, name);
    if (!removed.ok() && removed.code() != ENOENT) return removed;
    return Open();
  }
  // What the first piece tells: whether the bytes are the ones asked for, and how many to take.
  bool Begin();
  // Whether the volume has room for the bytes expected; stops the transfer if not.
  bool HasRoom();
  bool Take(const char* bytes, std::size_t count);
  // Gathers a piece into chunks and writes each chunk filled.
  platform::Error Gather(const char* bytes, std::size_t count);
  // Writes what is pending to the temporary.
  platform::Error WritePending();
  // Counts count bytes written, and starts writing them out every kWriteOutEvery.
  void WrittenOut(std::size_t count);
  std::chrono::steady_clock::time_point Now() const;
  // Whether the body comes slower than kSlowestRate once kRateGrace is past; stops it if so.
  bool TooSlow();
};

bool Transfer::Begin() {
  started = true;
  const bool ranged =
      request.first_byte > 0 || request.byte_count.has_value() || request.range_from_start;
  const bool whole = response.status != kPartialContent;
  if (ranged && (whole || response.first_byte != request.first_byte)) {
    if (wanted.part) {
      stop = AtUrl(kRangeNotHonoured, request.url);
      return false;
    }
    if (!whole) {  // a range from elsewhere: ask again for the whole file
      start_over = true;
      stop = AtUrl(kRangeNotHonoured, request.url);
      return false;
    }
    // The whole file instead of its rest: what the temporary held is dropped, and it all taken.
    if (platform::Error error = Truncate(); !error.ok()) {
      stop = error;
      return false;
    }
    dropped = true;
  }
  if (wanted.size) {
    expected = *wanted.size - have;
    expected_known = true;
  } else if (response.total_size) {
    const std::uint64_t start = whole ? 0 : response.first_byte;
    if (*response.total_size > kLongestDownload || *response.total_size < start) {
      stop = AtUrl(kBadSizeClaim, request.url);
      return false;
    }
    expected = *response.total_size - start;
    expected_known = true;
  }
  return HasRoom();
}

bool Transfer::HasRoom() {
  if (!expected_known) return true;  // bounded by kLongestDownload as it comes
  const std::optional<std::uint64_t> free =
      settings.free_bytes ? settings.free_bytes(folder.path()) : platform::FreeBytes(folder.path());
  if (!free || expected <= *free) return true;
  stop = platform::Error(ENOSPC, folder.PathOf(name));
  return false;
}

bool Transfer::Take(const char* bytes, std::size_t count) {
  if (!started && !Begin()) return false;
  const std::uint64_t limit = expected_known ? expected : kLongestDownload - have;
  if (count > limit - written) {
    stop = AtUrl(kBodyTooLong, request.url);
    return false;
  }
  if (platform::Error error = Gather(bytes, count); !error.ok()) {
    stop = error;
    return false;
  }
  written += count;
  if (settings.on_bytes) settings.on_bytes(count);
  return !TooSlow();
}

platform::Error Transfer::Gather(const char* bytes, std::size_t count) {
  constexpr std::size_t kChunk = archive::kReadChunkBytes;
  if (pending.capacity() < kChunk) pending.reserve(kChunk);
  if (pending.size() + count < kChunk) {
    pending.insert(pending.end(), bytes, bytes + count);
    return {};
  }
  // The pending chunk filled and written, then whole chunks straight from the piece; the rest
  // waits for the next.
  const std::size_t filling = kChunk - pending.size();
  pending.insert(pending.end(), bytes, bytes + filling);
  bytes += filling;
  count -= filling;
  if (platform::Error error = WritePending(); !error.ok()) return error;
  const std::size_t whole = count - count % kChunk;
  if (whole > 0) {
    if (platform::Error error = out.Write(bytes, whole); !error.ok()) return error;
    WrittenOut(whole);
  }
  pending.assign(bytes + whole, bytes + count);
  return {};
}

platform::Error Transfer::WritePending() {
  if (pending.empty()) return {};
  platform::Error error = out.Write(pending.data(), pending.size());
  WrittenOut(pending.size());
  pending.clear();
  return error;
}

void Transfer::WrittenOut(std::size_t count) {
  not_written_out += count;
  if (not_written_out < kWriteOutEvery) return;
  out.StartWritingOut();
  not_written_out = 0;
}

std::chrono::steady_clock::time_point Transfer::Now() const {
  return settings.now ? settings.now() : std::chrono::steady_clock::now();
}

bool Transfer::TooSlow() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Now() - began);
  if (elapsed < settings.rate_grace ||
      written >= kSlowestRate * static_cast<std::uint64_t>(elapsed.count())) {
    return false;
  }
  stop = AtUrl(ETIMEDOUT, request.url);
  return true;
}

// One transfer from the temporary's size on; ok when every wanted byte is in it. The first
// attempt's temporary is what an earlier run left (result's kept).
platform::Error TransferOnce(Transfer& transfer, bool first_attempt, DownloadResult* result) {
  if (platform::Error error = transfer.Open(); !error.ok()) return error;
  const DownloadWanted& wanted = transfer.wanted;
  if (wanted.size && transfer.have > *wanted.size) {
    if (platform::Error error = transfer.Truncate(); !error.ok()) return error;
  }
  if (first_attempt) result->kept = transfer.have;
  if (wanted.size && transfer.have == *wanted.size) return {};
  RemoteRequest& request = transfer.request;
  request.url = wanted.url;
  request.first_byte = wanted.first_byte + transfer.have;
  if (wanted.size) request.byte_count = *wanted.size - transfer.have;
  // Of a size not known yet, even the whole is asked as a range: the size comes checked.
  request.range_from_start = !wanted.size && request.first_byte == 0;
  request.ca_file = transfer.settings.ca_file;
  request.stall_timeout_seconds = transfer.settings.stall_timeout_seconds;
  // A server may answer with the whole file instead of its rest: the bound is the whole's, and
  // Take holds the body to what this answer should bring.
  request.most_body_bytes = !wanted.size  ? kLongestDownload
                            : wanted.part ? *wanted.size - transfer.have
                                          : *wanted.size;
  transfer.began = transfer.Now();
  platform::Error error = transfer.settings.transport(
      request, &transfer.response,
      [&transfer](const char* bytes, std::size_t count) { return transfer.Take(bytes, count); });
  // What arrived before a failure is kept too: the next attempt continues after it.
  const platform::Error last_written = transfer.WritePending();
  result->fetched += transfer.written;
  if (transfer.dropped) result->kept = 0;
  result->status = transfer.response.status;
  platform::Error committed = transfer.out.CommitAndClose();
  if (committed.ok()) committed = last_written;
  if (!transfer.stop.ok()) return transfer.stop;
  if (!committed.ok()) return committed;
  const int status = transfer.response.status;
  if (error.ok() && status == kRangeNotSatisfiable && transfer.have > 0) {
    // Past the end: complete when the server's size is what the temporary holds.
    if (transfer.response.total_size == transfer.have && !wanted.size) return {};
    transfer.start_over = true;
    return AtUrl(kRangeNotHonoured, request.url);
  }
  if (error.ok() && status >= 300) return StatusError(status, request.url);
  // Cut at most_body_bytes: more than the file holds.
  if (error.code() == EFBIG) return AtUrl(kBodyTooLong, request.url);
  if (!error.ok()) return error.path().empty() ? AtUrl(error.code(), request.url) : error;
  if (transfer.expected_known && transfer.written < transfer.expected) {
    return AtUrl(kBodyCutShort, request.url);
  }
  return {};
}

// Whether a unit of a name continues a character begun before it (a UTF-8 continuation byte, a
// low surrogate), so that a name is never cut there.
bool ContinuesCharacter(platform::NativeChar unit) {
  const auto value =
      static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<platform::NativeChar>>(unit));
  return sizeof(platform::NativeChar) == 1 ? (value & 0xC0) == 0x80
                                           : value >= 0xDC00 && value <= 0xDFFF;
}

}  // namespace

void WaitBeforeAttempt(const DownloadSettings& settings, unsigned attempt) {
  std::chrono::milliseconds wait = settings.first_wait;
  for (unsigned i = 1; i < attempt && wait < kLongestWait; ++i) wait *= 2;
  wait = std::min(wait, kLongestWait);
  if (settings.wait) {
    settings.wait(wait);
  } else {
    std::this_thread::sleep_for(wait);
  }
}

platform::NativePath DownloadTemporaryName(const platform::NativePath& name) {
  const platform::NativePath suffix = kPartSuffix;
  platform::NativePath kept = name;
  const std::size_t room = kLongestName - 1 - suffix.size();
  if (kept.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && ContinuesCharacter(kept[cut])) --cut;
    kept.resize(cut);
  }
  return TAVRIN_NATIVE(".") + kept + suffix;
}

bool IsTransient(const platform::Error& error) {
  switch (error.code()) {
    case ETIMEDOUT:
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case EAGAIN:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case kServerFailing:
    case kBodyCutShort:
      return true;
    default:
      return false;
  }
}

DownloadResult Download(const platform::Folder& folder, const platform::NativePath& temp_name,
                        const DownloadWanted& wanted, const DownloadSettings& settings) {
  DownloadResult result;
  bool started_over = false;
  for (unsigned attempt = 1;; ++attempt) {
    Transfer transfer(folder, temp_name, wanted, settings);
    result.error = TransferOnce(transfer, attempt == 1, &result);
    if (result.error.code() == kBodyTooLong) platform::RemoveChildFile(folder, temp_name);
    if (transfer.start_over && !started_over) {
      // Once: the server would not continue the temporary, so it goes and the file comes whole.
      started_over = true;
      result.kept = 0;  // dropped: nothing of it is taken on
      platform::RemoveChildFile(folder, temp_name);
      continue;
    }
    if (result.error.ok() || !IsTransient(result.error) || attempt >= settings.attempts) break;
    WaitBeforeAttempt(settings, attempt);
  }
  result.size = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, platform::PathSize(folder.PathOf(temp_name))));
  // An empty temporary holds nothing for the next run to continue.
  if (!result.error.ok() && result.size == 0) platform::RemoveChildFile(folder, temp_name);
  return result;
}

platform::Error AskSize(const std::string& url, const DownloadSettings& settings,
                        std::uint64_t* size) {
  platform::Error error;
  for (unsigned attempt = 1;; ++attempt) {
    RemoteRequest request;
    request.url = url;
    request.byte_count = 1;
    request.most_body_bytes = 1;
    request.ca_file = settings.ca_file;
    request.stall_timeout_seconds = settings.stall_timeout_seconds;
    RemoteResponse response;
    // The one byte taken and dropped, so that the transfer ends as it should and its connection
    // may serve the next request; a whole file sent instead is cut at that byte (EFBIG).
    error = settings.transport(request, &response, [](const char*, std::size_t) { return true; });
    if (error.code() == EFBIG) error = platform::Error();
    if (error.ok() && response.status >= 300) error = StatusError(response.status, url);
    if (error.ok() && !response.total_size) error = AtUrl(kBadSizeClaim, url);
    if (error.ok()) {
      *size = *response.total_size;
      return error;
    }
    if (!IsTransient(error) || attempt >= settings.attempts) return error;
    WaitBeforeAttempt(settings, attempt);
  }
}

}  // namespace repair
