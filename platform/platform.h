// Operating-system services the core needs: native paths, owning file handles, directory listing,
// working directory, the terminal. The shared front (files.cpp) checks the fault-injection seam,
// then calls this system's back end (platform_posix.cpp or platform_win32.cpp, chosen by the
// build).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

#ifdef _WIN32
using NativeChar = wchar_t;
#define TAVRIN_NATIVE(s) L##s
#else
using NativeChar = char;
#define TAVRIN_NATIVE(s) s
#endif
// A path as the system spells it: UTF-16 on Windows, bytes (normally UTF-8) elsewhere.
using NativePath = std::basic_string<NativeChar>;

// The command line as UTF-8 strings, program name first: on Windows read from the wide command
// line whatever the code page, with the console set to print UTF-8.
std::vector<std::string> CommandLineUtf8(int argc, char** argv);

// The process working directory, whole whatever its length; empty when it cannot be had.
NativePath CurrentDirectory();

// The folder holding the running program's own file (links resolved on Linux), without a
// trailing separator unless it is a root ("/", "C:\"); empty where the system does not say.
NativePath ProgramDirectory();

// Seam for tests: when set, ProgramDirectory returns what it gives instead, standing in for the
// folder of a program installed elsewhere. Null in production.
std::function<NativePath()>& ProgramDirectoryStandIn();

// The folders below which installed programs keep their read-only data, most important first:
// on POSIX those of the XDG Base Directory variables (see XdgDataDirectories in
// platform/data_directories.h); none on Windows, where a program's data lies beside it.
std::vector<NativePath> DataDirectories();

// The per-user folder below which a Unity player keeps what it writes for one game, each game in
// <company>/<product> (its Player.log there): on Windows the user's LocalLow folder, as the system
// names it (FOLDERID_LocalAppDataLow; else %USERPROFILE%\AppData\LocalLow); on POSIX
// $XDG_CONFIG_HOME/unity3d, or ~/.config/unity3d when that variable is unset or not absolute
// (XdgConfigHome in platform/data_directories.h). Not made here; empty when the system names none.
NativePath UnityPlayerDataRoot();

// A system error number (errno value; the Win32 back end translates the system's errors into
// these) and its text for people.
using ErrorCode = int;
std::string ErrorText(ErrorCode error);

// An error as a value, made where a system call failed and carried unchanged to whoever tells
// people about it: the cause and the path it concerns (empty for standard input or output). A
// default-made Error is ok; an ok one holds nothing, so copying it costs a null pointer.
class Error {
 public:
  Error() = default;
  // The cause code (ok when 0) concerning path.
  explicit Error(ErrorCode code, NativePath path = {});

  bool ok() const { return m_state == nullptr; }
  // The cause; 0 when ok.
  ErrorCode code() const { return m_state != nullptr ? m_state->code : 0; }
  // The path the error concerns; empty when ok or when it concerns none.
  const NativePath& path() const;
  // The same cause concerning another path: for an error foreseen at one path that the step it
  // stands for would meet at another (a dry run names the file it would write, not the folder it
  // asked about). Ok stays ok.
  Error WithPath(NativePath other) const;

 private:
  struct State {
    ErrorCode code;
    NativePath path;
  };
  std::shared_ptr<const State> m_state;  // immutable once made, so copies may share it
};

// The same cause about the same path (two ok errors are equal).
inline bool operator==(const Error& a, const Error& b) {
  return a.code() == b.code() && a.path() == b.path();
}
inline bool operator!=(const Error& a, const Error& b) { return !(a == b); }

// Whether standard error is a terminal (then progress may be drawn on it).
bool StderrIsTerminal();

// The width of the terminal on standard error in columns, read afresh (it may be resized); 0 when
// it is no terminal or does not say.
int StderrColumns();

// Whether the terminal on standard error obeys ANSI escape sequences (erase to the end of the
// line): not a "dumb" terminal, or one without TERM; on Windows, a console that accepts virtual
// terminal processing (switched on here). False when standard error is no terminal.
bool StderrTakesEscapes();

// Makes a full file-size limit or a closed output pipe an ordinary write error (EFBIG, EPIPE)
// instead of a signal that ends the process before it can clean up or say what happened.
void ReportWriteErrorsAsErrors();

// From now on, the temporary files of the writes in progress (nested ones too: a backup copied
// while a replacement's temporary waits) are removed when the process is ended by a signal it can
// catch (an interrupt, a termination request, SIGQUIT, SIGUSR1, SIGALRM, ...; on Windows a console
// interrupt). Signals the process ignores or handles already are left so.
void RemoveTemporaryFilesOnInterrupt();

struct FileFactory;

// An open file, owned: it is closed when the handle goes away, however the owner leaves. A file
// that was written must be finished with CommitAndClose, which reports what the close found.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return m_stream != nullptr || m_counting; }
  explicit operator bool() const { return is_open(); }

  // The path the file was opened by; empty for standard input and output.
  const NativePath& path() const { return m_path; }

  // Reads up to size bytes; returns the count. A short count with *error set (naming the file's
  // path) is a read error.
  std::size_t Read(void* buffer, std::size_t size, Error* error);
  // Reads up to size bytes from offset bytes into the file, leaving the position Read uses alone;
  // a short count is the end of the file, or a read error with *error set. Several threads may
  // read one handle this way at once.
  std::size_t ReadAt(void* buffer, std::size_t size, std::int64_t offset, Error* error);
  // Writes size bytes; ok or the error (naming the file's path).
  Error Write(const void* data, std::size_t size);
  // The file's size in bytes, or -1.
  std::int64_t Size() const;
  // Hands use the bytes [offset, offset + length) mapped into memory, read in place without a
  // copy; true when use ran to its end. False when they cannot be mapped (a system without it
  // here, a pipe, an offset not a multiple of kMappingAlignment) or when touching them failed
  // part way (the file was cut short meanwhile, or the disk gave an error): use was then
  // stopped where it was, its work is to be thrown away and the range read with ReadAt instead,
  // which reports what went wrong as an error. use must hold nothing that needs cleaning up
  // (no allocation, no lock) while it reads the bytes. Several threads may do this at once.
  // While a read fault is injected (Faults().fail_read) nothing is mapped: every byte is read.
  bool UseMapped(std::uint64_t offset, std::size_t length,
                 const std::function<void(const unsigned char* bytes)>& use);
  // Moves to offset bytes from the start, for the next Read; ok or the error.
  Error Seek(std::int64_t offset);
  // Asks the system to start writing what was written so far to the disk, without waiting for
  // it (where the system can: Linux), so that a Commit at the end of a long write finds little
  // left to write. Best effort: what fails here, Commit reports.
  void StartWritingOut();
  // Flushes what was written and forces it to the disk; ok or the first error.
  Error Commit();
  // Commits and closes; ok or the first error.
  Error CommitAndClose();

 private:
  friend struct FileFactory;
  struct Counting {};
  File(std::FILE* stream, NativePath path) : m_stream(stream), m_path(std::move(path)) {}
  // A handle that only counts the bytes written to it: Size() is their number.
  explicit File(Counting) : m_counting(true) {}
  void Close();
  void CloseOffsetReader();

  std::FILE* m_stream = nullptr;
  // Where reading at an offset would move the stream's position (Windows), ReadAt reads through
  // a second handle of the file's own, opened by the first ReadAt; nullptr until then.
  std::atomic<void*> m_offsetReader{nullptr};
  NativePath m_path;
  bool m_counting = false;
  std::int64_t m_counted = 0;
};

// What File::UseMapped's offsets are a multiple of (the allocation granularity of Windows, a
// multiple of every page size).
constexpr std::uint64_t kMappingAlignment = std::uint64_t{64} * 1024;

// Opens an existing regular file for binary reading. A directory, device or pipe is refused
// (EISDIR, ENXIO) rather than waited on. On failure the handle is closed and *error is set, naming
// path; on success *error is left as it was.
File OpenForReading(const NativePath& path, Error* error);
// As OpenForReading, for a reader that takes the file from start to end in chunks of chunk_bytes
// (a checksum): the stream keeps no buffer of its own, so nothing is allocated or copied through
// it; the system is told of the sequential reading only when one chunk cannot take the file
// whole; *size is the file's size when it was opened (-1 when it was not opened).
File OpenForChunks(const NativePath& path, std::size_t chunk_bytes, std::int64_t* size,
                   Error* error);
// As OpenForReading, without denying other programs write access: the game may keep writing its
// log while it is read.
File OpenShared(const NativePath& path, Error* error);
// Opens an input the user named for binary reading, as a command-line tool does: "-" is standard
// input; a regular file (shared, as OpenShared), a pipe or a character device is opened, waiting
// for a pipe's writer (the user named it, so waiting is what they asked for); a directory is
// refused (EISDIR), anything else too (ENXIO). Never for names found inside the game's folder.
File OpenNamedInput(const NativePath& path_or_dash, Error* error);
// Creates or truncates a file for binary writing.
File CreateForWriting(const NativePath& path, Error* error);
// Standard input for binary reading, and standard output for binary writing, each as a handle
// of its own (closing it leaves the process's stream open). An error names no path.
File StandardInput(Error* error);
File StandardOutput(Error* error);

// ---- writing whole files --------------------------------------------------------------------

enum class WriteStatus {
  kOk,
  kCannotCreate,   // no file could be created (or opened) to write to
  kWriteFailed,    // a write, the flush or the close failed: disk full, size limit, I/O error
  kReplaceFailed,  // the finished file could not be renamed over the target
};

// How a whole file's writing ended: ok, or the status and the cause, the error naming the file
// written (the target as given; for a file inside a held folder, folder.PathOf(name)). A failure
// always has a cause (EIO when none was said).
struct WriteResult {
  WriteStatus status = WriteStatus::kOk;
  Error error;
};

// Writes a file's contents into file; ok or the error that stopped it (its cause is what the
// WriteResult carries).
using ContentWriter = std::function<Error(File& file)>;

// Replaces target with what contents writes, so that target is either the whole new file or left
// as it was:
// - the contents go into a temporary file of a unique name, created exclusively (never through a
//   link, never over an existing name) beside the file target names; it is renamed over that file
//   only when every write, the flush and the close succeeded, and removed on every failure;
// - a target that is a link: the file it names is replaced, the link stays;
// - on Linux the temporary is an unnamed file (O_TMPFILE) that is given a name only for the
//   rename, with signals held back, so no signal can leave it behind; elsewhere the temporary's
//   name is removed when a signal ends the process (RemoveTemporaryFilesOnInterrupt);
// - a temporary's name fits however long the target's is (the target's part is cut);
// - an existing file the user may not write is not replaced (kCannotCreate), even where the
//   folder would allow the rename;
// - a device, pipe or terminal is written in place, opened without waiting for a reader;
// - where no temporary file can be made beside an existing file, that file is written in place:
//   the new size is measured first (contents is called twice, and must write the same bytes each
//   time), checked against the file-size limit and reserved on the disk before the first old
//   byte changes, so that a limit or a full disk leaves the file as it was (kWriteFailed, EFBIG or
//   ENOSPC); the old bytes are then written over and the rest cut off. Only an I/O error (or a
//   SIGKILL) part way through that overwrite can still leave the file mixed: there is no copy.
WriteResult ReplaceFileContents(const NativePath& target, const ContentWriter& contents);

// Creates target as a new regular file holding what contents writes. Nothing that already has the
// name (file, link, pipe, device, directory) is opened: EEXIST. A file that could not be written
// whole is removed again.
WriteResult CreateNewFile(const NativePath& target, const ContentWriter& contents);

// Size of the regular file at path in bytes, or -1 when there is none.
std::int64_t PathSize(const NativePath& path);

// When the regular file at path (links followed) was last written, in nanoseconds since
// 1970-01-01 UTC; -1 when there is none or the system does not say.
std::int64_t ModificationTime(const NativePath& path);

enum class PathKind { kNone, kRegular, kDirectory, kOther };
// What is at path, links followed: nothing, a file, a directory, or a device, pipe or socket.
PathKind KindOf(const NativePath& path);

// Renames from over to, replacing to atomically where the system allows. Ok, or the error (naming
// to).
Error RenameOver(const NativePath& from, const NativePath& to);
// Removes the file at path; ok or the error (naming path).
Error RemoveFile(const NativePath& path);

// ---- replacing a game file from a good copy -------------------------------------------------

// Whether path itself is a symbolic link or, on Windows, any reparse point (a junction too): a
// name that leads somewhere else. False when nothing is there.
bool IsLink(const NativePath& path);

// Creates the directory path (its parent must exist); ok, EEXIST when something has the name, or
// another error. Each error names path.
Error MakeDirectory(const NativePath& path);

// Removes the empty directory path; ok or the error (ENOTEMPTY when it holds anything), naming
// path.
Error RemoveEmptyFolder(const NativePath& path);

// Gives the existing file a second name, link, on the same file system; ok or the error (EXDEV
// across file systems, EPERM or ENOTSUP where the file system has no hard links, EEXIST when
// link is taken), naming link.
Error HardLink(const NativePath& existing, const NativePath& link);

// Renames from over the existing file to in one step, as RenameOver, but says when the file is
// in use by a running program and may not be replaced now: EBUSY. On Windows that is a sharing
// violation, or a refusal while another handle holds the file without sharing deletion or writing
// (a running program's .exe and DLLs); a refusal for a read-only file or missing rights stays
// EACCES. On POSIX it is a running program's text. Ok or the error (naming to).
Error RenameIntoPlace(const NativePath& from, const NativePath& to);

// Examines a finished temporary file (by its path) before it replaces anything; ok lets the
// replacement go on, any error stops it (its cause is what the WriteResult carries).
using TemporaryCheck = std::function<Error(const NativePath& temporary)>;

// Replaces the regular file target (or creates it, when nothing is there) with what contents
// writes, never through a link: ReplaceCheckedFileIn anchored to the folder holding target (its
// path's links followed: the user named it). The contents go into a temporary beside target,
// which is committed, handed to check, and renamed over target (RenameIntoPlace) only when check
// returns 0. A link or anything but a regular file at target is left alone (kCannotCreate, ELOOP
// or EISDIR/ENXIO). The temporary is removed on every failure, and when a signal ends the
// process; temporaries of target's name that an ended run left (unlocked) are removed first.
// kWriteFailed carries the error of contents or of check.
WriteResult ReplaceCheckedFile(const NativePath& target, const ContentWriter& contents,
                               const TemporaryCheck& check);

// ---- writing anchored to a folder held open --------------------------------------------------

// A folder held open, so that what is made, renamed or removed in it is made there whatever
// happens to the names above it: a folder on the way renamed away or swapped for a link while a
// repair runs cannot carry a write elsewhere. On POSIX a descriptor (openat and its kin); on
// Windows a directory handle held without sharing deletion, so that no folder of the chain can be
// renamed or replaced while it is held. Closed when it goes away.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool is_open() const { return m_handle != kClosed; }
  explicit operator bool() const { return is_open(); }
  // The path it was reached by: for people, and for reading (which may follow links).
  const NativePath& path() const { return m_path; }
  // path() with the entry name after it.
  NativePath PathOf(const NativePath& name) const;

  // Inside platform/ only: the system's handle.
  std::intptr_t handle() const { return m_handle; }
  static Folder Adopt(std::intptr_t handle, NativePath path);

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t m_handle = kClosed;
  NativePath m_path;
};

// Opens the folder path names, links in it followed: the user chose it, so it is the anchor
// (the game folder, a --backup folder, a pack's output folder). On failure *error names path.
Folder OpenFolder(const NativePath& path, Error* error);
// Opens the folder name inside parent, never through a link: ELOOP for a symbolic link or a
// junction, ENOTDIR for anything else that is no folder, ENOENT when nothing has the name.
Folder OpenChildFolder(const Folder& parent, const NativePath& name, Error* error);

enum class ChildKind { kNone, kRegular, kDirectory, kLink, kOther };
// What the entry name inside folder is, links not followed (a junction is kLink).
ChildKind KindOfChild(const Folder& folder, const NativePath& name);
// Whether the entry name inside parent still is the folder child held open: not renamed away,
// no link swapped in for it.
bool ChildIsStill(const Folder& parent, const NativePath& name, const Folder& child);

// Makes the folder name inside parent; ok, EEXIST when something has the name, or the error.
// Each error names parent.PathOf(name).
Error MakeChildFolder(const Folder& parent, const NativePath& name);
// Removes the empty folder name inside parent; ok or the error (ENOTEMPTY when it holds
// anything), naming parent.PathOf(name).
Error RemoveChildFolder(const Folder& parent, const NativePath& name);
// Gives the file from_name inside from the second name to_name inside to, links not followed;
// ok or the error (EXDEV across file systems, EPERM or ENOTSUP without hard links, EEXIST),
// naming to.PathOf(to_name).
Error LinkWithin(const Folder& from, const NativePath& from_name, const Folder& to,
                 const NativePath& to_name);

// Whether the way a write was anchored to still leads where it led: false when a folder of it was
// renamed away or replaced by a link meanwhile. Empty: nothing to check.
using WayCheck = std::function<bool()>;

// As ReplaceCheckedFile, anchored to folder: the file name inside folder is replaced (or created)
// with what contents writes, never through a link. The temporary is unnamed where the system has
// unnamed files (O_TMPFILE), given a name only for the rename, with signals held back; elsewhere
// it is named TemporaryFileName(name), held locked while it is written (so that another run's
// RemoveLeftoverTemporaries passes it over) and removed on failure and when a signal ends the
// process. check gets a path that reads the finished temporary. A link or anything but a regular
// file at name is left alone (kCannotCreate, ELOOP or EISDIR/ENXIO); a way that no longer holds
// just before the rename stops it (kCannotCreate, ELOOP), the temporary removed.
WriteResult ReplaceCheckedFileIn(const Folder& folder, const NativePath& name,
                                 const ContentWriter& contents, const TemporaryCheck& check,
                                 const WayCheck& way_holds = {});

// As ReplaceCheckedFileIn, for a file already written and committed beside name (a download's
// temporary, from_name inside folder) instead of contents written here: from_name, a regular
// file (never a link: kCannotCreate, ELOOP), gets the old file's permissions, is handed to check
// (which reads it itself, anchored to folder), and is renamed over name (RenameIntoPlace's EBUSY
// included) only when check returns 0 and the way still holds just before. No second copy is
// written; from_name stays as it was on every failure.
WriteResult PlaceCheckedFileIn(const Folder& folder, const NativePath& from_name,
                               const NativePath& name, const TemporaryCheck& check,
                               const WayCheck& way_holds = {});

// Creates name inside folder as a new file holding what contents writes, given its name only once
// written whole and accepted by check (a temporary as for ReplaceCheckedFileIn); nothing that
// already has the name is touched (kCannotCreate, EEXIST).
WriteResult CreateNewFileIn(const Folder& folder, const NativePath& name,
                            const ContentWriter& contents, const TemporaryCheck& check);

// A file kept under a stable name inside a held folder and continued by a later run (a download
// in progress): name inside folder opened for appending at its end, created when absent, never
// through a link (ELOOP); anything but a regular file is refused (EISDIR, ENXIO); one another
// process holds open for appending is refused (EBUSY). On failure *error names folder.PathOf(name).
File OpenChildForAppending(const Folder& folder, const NativePath& name, Error* error);
// The regular file name inside folder opened for reading, never through a link (ELOOP).
File OpenChildForReading(const Folder& folder, const NativePath& name, Error* error);
// Removes the file name inside folder, links not followed; ok or the error, naming it.
Error RemoveChildFile(const Folder& folder, const NativePath& name);

// The name a named temporary for the file name takes:
// ".NAME.tavrin-doctor-XXXXXXXXXXXX.tmp", X twelve of 0-9 and a-v, NAME cut on a character
// boundary where the whole would pass 255 units.
NativePath TemporaryFileName(const NativePath& name);
// Whether entry is a name TemporaryFileName gives, for target when target is not empty (for any
// file when it is).
bool IsTemporaryFileName(const NativePath& entry, const NativePath& target = {});

// Removes, inside folder only, what an ended run left: regular files named as
// TemporaryFileName(target) gives (any target when target is empty) that no live writer holds
// locked. Nothing else is touched. Returns how many were removed.
int RemoveLeftoverTemporaries(const Folder& folder, const NativePath& target = {});

// ---- files others may have put in place ----------------------------------------------------

// Whether anyone but this user and the administrator could have put the file at path there, or
// could replace it: the file (links followed) and the folder holding its name are each owned by
// this user (the effective one) or root, and writable neither by others nor by a group other than
// the user's own (a private group's write bit, umask 002, lets no one else in), a folder with
// the sticky bit (such as /tmp) excepted, as others may not replace a file in it. A link counts
// as another user's when it is one (it could be pointed elsewhere), and the folder of the file
// it leads to is judged as well.
enum class FileTrust {
  kTrusted,
  kOtherOwner,              // the file belongs to another user
  kWritableByOthers,        // group or others may write the file
  kFolderOtherOwner,        // its folder belongs to another user, who may replace the file
  kFolderWritableByOthers,  // group or others may replace the file in its folder
};
// On POSIX from owners and modes; on Windows every file is kTrusted (files there have owners and
// access lists, but the folders a program is run from, its own and the user's, are the user's).
// A file that cannot be examined is kTrusted: opening it will tell what is wrong.
FileTrust TrustOf(const NativePath& path);

// ---- what a write would meet, asked without writing -----------------------------------------

// Whether this user (root too, who passes permission bits) could create a file in the existing
// folder and rename it over another there: ok, or why not (EACCES, EROFS for a read-only file
// system, ENOTDIR), naming folder. Nothing is written.
Error CheckFolderWritable(const NativePath& folder);
// Whether the existing file could be replaced by a rename over it, its folder allowing: ok, or why
// not (EPERM: immutable; on Windows EACCES: a read-only file), naming file. Nothing is written.
Error CheckReplaceable(const NativePath& file);

// ---- downloading over HTTPS (https_*.cpp) ---------------------------------------------------

// Causes of a failed transfer that no errno value says; far above every errno value either
// system uses, and given their texts by ErrorText. A transfer also fails with ETIMEDOUT (no
// connection within connect_timeout_seconds, or no body byte for stall_timeout_seconds),
// ECONNREFUSED, EHOSTUNREACH (no route, or the host name not found), ECONNRESET (the connection
// closed before the whole body came), EFBIG (a body over most_body_bytes), ECANCELED (on_body
// stopped it), EPROTO (the server broke HTTP or TLS) and EINVAL (a URL that is no
// "https://host[:port]/path").
inline constexpr ErrorCode kErrorNotHttps = 30001;             // the URL's scheme is not https
inline constexpr ErrorCode kErrorCertificateRejected = 30002;  // the server's certificate failed
inline constexpr ErrorCode kErrorRedirectRefused = 30003;      // a redirect to a non-https URL
inline constexpr ErrorCode kErrorTooManyRedirects = 30004;     // more than 5 redirects

// clang-format off
// One HTTPS GET, streamed. Only https:// URLs; redirects are followed (at most 5) only to https://.
struct HttpsRequest {
  std::string url;                                // "https://host[:port]/path", already percent-encoded
  std::uint64_t first_byte = 0;                   // > 0 or byte_count set: sends "Range: bytes=first-last"
  std::optional<std::uint64_t> byte_count;        // the range's length; none: to the end
  bool range_from_start = false;                  // first_byte 0, no byte_count: "Range: bytes=0-" all the same, so that a 206's Content-Range tells the size and is checked against its Content-Length
  NativePath ca_file;                             // PEM file of the CA to trust instead of the system's store; empty: the system's store
  std::uint32_t connect_timeout_seconds = 15;
  std::uint32_t stall_timeout_seconds = 30;       // no body byte for this long: the transfer fails (timed out)
  std::uint64_t most_body_bytes = UINT64_MAX;     // a body longer than this is cut and the transfer fails
};
struct HttpsResponse {
  int status = 0;                                 // the final HTTP status (200, 206, 404, ...); 0 when none arrived
  std::optional<std::uint64_t> total_size;        // the whole resource's size: Content-Range's total for a 206, Content-Length for a 200
  std::uint64_t first_byte = 0;                   // where the body starts in the resource (a 206's Content-Range start; 0 for a 200)
};
// Delivers the body to on_body in pieces as they arrive (never buffering it whole); on_body
// returning false stops the transfer. A transport failure (no connection, TLS or certificate
// rejected, timed out, redirect refused, body over most_body_bytes, stopped) is the Error; an HTTP
// status is not an error: the response carries it, and the body of a status >= 300 is not delivered.
// A byte_count of 0 asks for nothing: EINVAL, nothing sent.
// The Error names the URL asked for (request.url, which is ASCII), whichever redirect failed;
// only a ca_file that cannot be read (ENOENT, EACCES, ...) or holds no certificate (EINVAL)
// names ca_file.
Error HttpsGet(const HttpsRequest& request, HttpsResponse* response,
               const std::function<bool(const char* bytes, std::size_t count)>& on_body);
// clang-format on

// ---- facts about the machine, for the system check (system_facts_*.cpp) ---------------------

// A system setting read from where the system keeps it (the Windows registry): not readable (or
// no such thing on this system), not set, off, on.
enum class SwitchState { kUnknown, kAbsent, kOff, kOn };

struct OsFacts {
  bool windows = false;  // Windows (Wine too), whose settings and limits apply
  std::string name;      // "Windows", or uname's system name ("Linux"); empty when unknown
  std::string version;   // "10.0.19045", or uname's release; empty when unknown
  std::string edition;   // Windows' service pack text, or uname's version; may be empty
  std::string machine;   // uname's machine ("x86_64"); empty on Windows
  int system_bits = 0;   // 32 or 64: the system's word size; 0 when unknown
  int program_bits = 0;  // this program's: 32 or 64
};
OsFacts OperatingSystem();

// A display adapter. On Windows from the display devices and the display class's driver keys;
// on Linux from /sys/class/drm/cardN/device. Empty strings where the system did not say.
struct GpuAdapter {
  std::string name;            // the adapter's name (Windows), or the DRM card's ("card0")
  std::string vendor_id;       // "0x10de" (Linux)
  std::string device_id;       // "0x1c82" (Linux)
  std::string driver;          // the kernel driver's name (Linux)
  std::string driver_version;  // Windows' DriverVersion
  std::string driver_date;     // Windows' DriverDate
};
// The adapters, at most kMostGpuAdapters; nothing when the system gives no list.
inline constexpr std::size_t kMostGpuAdapters = 16;
std::optional<std::vector<GpuAdapter>> GpuAdapters();

// Bytes free to this user on the volume holding path; nothing when the system does not say.
std::optional<std::uint64_t> FreeBytes(const NativePath& path);

// path made absolute (Windows: GetFullPathName; elsewhere joined to the working directory), not
// resolving links; path itself when that cannot be had.
NativePath FullPath(const NativePath& path);

// The user's profile folder (Windows' profile known folder, $HOME elsewhere); empty when unknown.
NativePath ProfileFolder();

// The name of the user running this program and of the machine, in UTF-8, for what must be left
// out of what leaves the machine: on Windows GetUserNameW and GetComputerNameW (else USERNAME
// and COMPUTERNAME), on POSIX the password entry of the real user (else USER) and uname's node
// name. Empty when the system does not say.
std::string UserName();
std::string MachineName();

// Windows' known folders that change how a game behaves, full paths; each empty when the system
// names none (all of them elsewhere). OneDrive's from its environment variables, each once.
struct SpecialFolders {
  NativePath desktop;
  NativePath documents;
  std::vector<NativePath> program_files;  // Program Files and Program Files (x86)
  std::vector<NativePath> onedrive;
};
SpecialFolders SpecialFolderPaths();

// Windows Defender's Controlled Folder Access (EnableControlledFolderAccess: 1 on; 2, audit
// mode, blocks nothing: off; a policy's value, where one is set, before Defender's own) and the
// long-path setting (LongPathsEnabled). kUnknown elsewhere.
SwitchState ControlledFolderAccess();
SwitchState LongPathsEnabled();

// The longest full path the system's programs can open, in UTF-16 units: MAX_PATH less its NUL
// on Windows, PATH_MAX elsewhere.
std::uint64_t PathLimit();

struct DirectoryEntry {
  NativePath name;
  bool is_directory = false;          // a real directory, to be descended into
  bool is_link_to_directory = false;  // a directory link or junction: never followed
};

// Calls visit for every entry of directory in listing order, "." and ".." left out.
// Returns false when the listing cannot be started, with the reason (naming directory) in *error
// when given.
bool ListDirectory(const NativePath& directory,
                   const std::function<void(const DirectoryEntry&)>& visit, Error* error = nullptr);

// The processors this process may run on (its affinity mask; on Linux also its control groups'
// CPU quota, as in a container), at least 1: what a default number of threads should follow.
unsigned UsableProcessors();

// Seams for fault-injection tests: when a hook is set and returns true, the call fails with the
// error it wrote, before the system is asked. All null in production.
struct FaultHooks {
  std::function<bool(const NativePath& path, ErrorCode* error)> fail_open;
  std::function<bool(ErrorCode* error)> fail_read;
  std::function<bool(ErrorCode* error)> fail_write;
  std::function<bool(ErrorCode* error)> fail_close;
  std::function<bool(const NativePath& from, ErrorCode* error)> fail_rename;
  std::function<bool(const NativePath& directory)> fail_list;  // fails with EACCES
  // Reserving room for a file written in place (a full disk, say).
  std::function<bool(ErrorCode* error)> fail_reserve;
  // Making an unnamed temporary file, as on a file system that has none.
  std::function<bool(ErrorCode* error)> fail_unnamed;
  // Giving a file a second name (HardLink, LinkWithin), as across file systems.
  std::function<bool(const NativePath& link, ErrorCode* error)> fail_link;
};
FaultHooks& Faults();

}  // namespace platform
