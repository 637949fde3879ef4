// One file's bytes downloaded into a temporary kept under a stable name beside the file it is to
// repair, so that a transfer cut off (a dropped connection, a run ended) is continued from where
// it stopped by the next attempt or the next run, with a range request. What arrives is written
// as it arrives, a chunk at a time; nothing longer than expected is kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "repair/remote_transport.h"

namespace repair {

// The most one file may take when its size is only the server's word (a folder mirror's file):
// far above any file of the game, low enough that a lying server cannot fill the disk unbounded.
inline constexpr std::uint64_t kLongestDownload = std::uint64_t{64} << 30;

inline constexpr std::uint64_t kSlowestRate = 1024;  // bytes a second
inline constexpr std::chrono::seconds kRateGrace{60};

// How downloads reach the server and how long they keep trying.
struct DownloadSettings {
  RemoteTransport transport;
  platform::NativePath ca_file;  // empty: the system's store
  // Attempts for one transfer, the first included: a timeout, a reset connection or a 5xx is
  // tried again after a wait that doubles from first_wait; a 404 or a refused certificate is not.
  unsigned attempts = 5;
  std::chrono::milliseconds first_wait{1000};
  // How a wait is made; empty: the thread sleeps. Tests record the waits instead.
  std::function<void(std::chrono::milliseconds)> wait;
  // Told of the bytes as they arrive (progress); empty: nobody.
  std::function<void(std::uint64_t bytes)> on_bytes;
  // The clock a transfer's rate is measured by; empty: the steady clock. A transfer that, a
  // minute after it began, has brought less than kSlowestRate a second is stopped as timed out
  // (and continued by the next attempt): a server dripping a byte now and then, below the
  // transport's stall timeout, cannot hold the repair for ever.
  std::function<std::chrono::steady_clock::time_point()> now;
  // How long a transfer may go without a byte, and how long before its rate is judged: the
  // players' values; the end-to-end tests shorten them (download_test_timing.h).
  std::uint32_t stall_timeout_seconds = 30;
  std::chrono::seconds rate_grace = kRateGrace;
  // The bytes free on the volume of a folder; empty: platform::FreeBytes. A download longer than
  // the room left beside its file is refused before a byte of it is written (ENOSPC), so that a
  // server claiming a file of tens of gigabytes cannot fill the player's disk with it.
  std::function<std::optional<std::uint64_t>(const platform::NativePath& folder)> free_bytes;
};

// What is to be downloaded: the bytes [first_byte, first_byte + size) of the resource at url,
// size none for the whole resource as long as the server says it is. A part of a larger resource
// (an archive's entry) cannot be taken from a server that answers a range with the whole.
struct DownloadWanted {
  std::string url;
  std::uint64_t first_byte = 0;
  std::optional<std::uint64_t> size;
  bool part = false;
};

struct DownloadResult {
  platform::Error error;      // ok: the temporary holds every byte wanted
  std::uint64_t size = 0;     // the temporary's size at the end
  std::uint64_t fetched = 0;  // bytes that came over the network in this call
  std::uint64_t kept = 0;     // bytes a previous attempt or run had left, taken on
  int status = 0;             // the last HTTP status
};

// The stable name of the download temporary for the file name: ".NAME.tavrin-doctor-part" (NAME
// cut on a character boundary where the whole would pass 255 units). It is no name
// platform::TemporaryFileName gives, so the sweep of ended runs' temporaries leaves it for the
// next run to continue.
platform::NativePath DownloadTemporaryName(const platform::NativePath& name);

// Downloads wanted into the temporary temp_name inside folder: continued from its size when it
// holds a beginning (and removed first when it is longer than wanted), started over when the
// server sends the whole resource instead of the range. A transient failure is tried again; a
// failure leaves the temporary as far as it got, except a body longer than wanted or announced,
// which removes it (kBodyTooLong). 404 and 410 are ENOENT.
DownloadResult Download(const platform::Folder& folder, const platform::NativePath& temp_name,
                        const DownloadWanted& wanted, const DownloadSettings& settings);

// The size of the resource at url as the server tells it for a one-byte range (a dry run's
// question, nothing kept), or the failure (ENOENT for 404). Tried again as Download is.
platform::Error AskSize(const std::string& url, const DownloadSettings& settings,
                        std::uint64_t* size);

// Waits before attempt + 1 of a transfer: first_wait, doubled for each attempt made, at most
// 30 seconds; through settings.wait where it is set.
void WaitBeforeAttempt(const DownloadSettings& settings, unsigned attempt);

// Whether a failure is worth trying again: a timeout, a reset connection, an unreachable
// network, a 5xx, a transfer cut short. A refused connection (nothing listens there), a refused
// certificate or redirect and any 4xx are not.
bool IsTransient(const platform::Error& error);

}  // namespace repair
