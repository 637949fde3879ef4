// The shared front of the file services: the owning handle, stream reads and writes, and the
// fault-injection seam, checked here once before the system's back end is asked.
#include <cerrno>
#include <utility>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {

// Passes file operations to the back end, after giving a test hook the chance to make some of them
// fail first. One FaultHooks object, made on first use and shared by the whole process, holds the
// hooks. The opening functions go through Open or Standard, which wrap the back end's C stream in
// an owning File or turn the failure into an Error. A written File has to end in CommitAndClose,
// since its destructor closes without reporting anything.
FaultHooks& Faults() {
  static FaultHooks hooks;
  return hooks;
}

std::function<NativePath()>& ProgramDirectoryStandIn() {
  static std::function<NativePath()> stand_in;
  return stand_in;
}

NativePath ProgramDirectory() {
  if (ProgramDirectoryStandIn()) return ProgramDirectoryStandIn()();
  return backend::ProgramDirectory();
}

namespace {

// Whether a hook wants the call to fail; *error gets its error only then.
template <typename Hook, typename... Args>
bool Injected(const Hook& hook, ErrorCode* error, const Args&... args) {
  ErrorCode injected = 0;
  // A hook that returns true must write a nonzero code: Write hands it on as it is, and 0 there
  // means success.
  if (!hook || !hook(args..., &injected)) return false;
  *error = injected;
  return true;
}

ErrorCode LastErrorOr(ErrorCode fallback) { return errno != 0 ? errno : fallback; }

// The error a failed call gave, about path; a failure always has a cause.
Error Failure(ErrorCode code, const NativePath& path) {
  // An Error made with code 0 would be ok(), so a failure without a cause becomes EIO.
  return Error(code != 0 ? code : EIO, path);
}

File Open(std::FILE* (*open)(const NativePath&, ErrorCode*), const NativePath& path, Error* error) {
  ErrorCode code = 0;
  std::FILE* stream = nullptr;
  if (!Injected(Faults().fail_open, &code, path)) stream = open(path, &code);
  if (stream == nullptr) {
    *error = Failure(code, path);
    return File();
  }
  return FileFactory::Adopt(stream, path);
}

// Error::path() returns a reference, so an ok error needs a lasting empty path to refer to.
const NativePath kNoPath;

// Standard input or output as the back end duplicates it; its error concerns no path.
File Standard(std::FILE* (*duplicate)(ErrorCode*), Error* error) {
  ErrorCode code = 0;
  File stream = FileFactory::Adopt(duplicate(&code));
  if (!stream) *error = Failure(code, kNoPath);
  return stream;
}

}  // namespace

// With code 0 the path is dropped too: Error(0, path) equals a default-made Error.
Error::Error(ErrorCode code, NativePath path)
    : m_state(code != 0 ? std::make_shared<const State>(State{code, std::move(path)}) : nullptr) {}

const NativePath& Error::path() const { return m_state != nullptr ? m_state->path : kNoPath; }

Error Error::WithPath(NativePath other) const { return Error(code(), std::move(other)); }

File::~File() { Close(); }

File::File(File&& other) noexcept
    : m_stream(std::exchange(other.m_stream, nullptr)),
      m_offsetReader(other.m_offsetReader.exchange(nullptr)),
      m_path(std::move(other.m_path)),
      m_counting(std::exchange(other.m_counting, false)),
      m_counted(std::exchange(other.m_counted, 0)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    m_stream = std::exchange(other.m_stream, nullptr);
    m_offsetReader = other.m_offsetReader.exchange(nullptr);
    m_path = std::move(other.m_path);
    m_counting = std::exchange(other.m_counting, false);
    m_counted = std::exchange(other.m_counted, 0);
  }
  return *this;
}

// A close without a check: for files only read, or written ones whose failure is already known.
void File::Close() {
  CloseOffsetReader();
  if (m_stream != nullptr) std::fclose(std::exchange(m_stream, nullptr));
}

void File::CloseOffsetReader() { backend::CloseOffsetReader(m_offsetReader.exchange(nullptr)); }

std::size_t File::Read(void* buffer, std::size_t size, Error* error) {
  ErrorCode code = 0;
  std::size_t got = 0;
  if (m_stream == nullptr) {
    code = EBADF;
  } else if (!Injected(Faults().fail_read, &code)) {
    // Cleared so that an old errno is not taken for the cause; if fread sets none, EIO is
    // reported.
    errno = 0;
    got = std::fread(buffer, 1, size, m_stream);
    if (got < size && std::ferror(m_stream)) code = LastErrorOr(EIO);
  }
  // Bytes read before the error still count: 40 of 100 gives 40 with *error set, while 40 at the
  // end of the file leaves *error alone.
  if (code != 0) *error = Error(code, m_path);
  return got;
}

std::size_t File::ReadAt(void* buffer, std::size_t size, std::int64_t offset, Error* error) {
  ErrorCode code = 0;
  std::size_t got = 0;
  if (!Injected(Faults().fail_read, &code)) {
    got = backend::ReadAt(m_stream, &m_offsetReader, buffer, size, offset, &code);
  }
  if (code != 0) *error = Error(code, m_path);
  return got;
}

Error File::Write(const void* data, std::size_t size) {
  if (m_counting) {  // measuring only: no fault is injected, nothing can fail
    m_counted += static_cast<std::int64_t>(size);
    return Error();
  }
  ErrorCode error = 0;
  if (!Injected(Faults().fail_write, &error)) {
    errno = 0;
    if (std::fwrite(data, 1, size, m_stream) != size) error = LastErrorOr(EIO);
  }
  return Error(error, m_path);
}

std::int64_t File::Size() const {
  if (m_counting) return m_counted;
  return m_stream != nullptr ? backend::SizeOf(m_stream) : -1;
}

bool File::UseMapped(std::uint64_t offset, std::size_t length,
                     const std::function<void(const unsigned char* bytes)>& use) {
  if (m_stream == nullptr || Faults().fail_read || offset % kMappingAlignment != 0) return false;
  if (length == 0) {
    use(nullptr);
    return true;
  }
  return backend::UseMapped(m_stream, offset, length, use);
}

Error File::Seek(std::int64_t offset) {
  return Error(m_stream != nullptr ? backend::SeekTo(m_stream, offset) : EBADF, m_path);
}

void File::StartWritingOut() {
  if (m_stream == nullptr || std::fflush(m_stream) != 0) return;
  backend::StartWriteBack(m_stream);
}

Error File::Commit() {
  if (m_stream == nullptr) return Error(m_counting ? 0 : EBADF, m_path);
  ErrorCode error = 0;
  if (!Injected(Faults().fail_close, &error)) {
    errno = 0;
    error = std::fflush(m_stream) != 0 ? LastErrorOr(EIO) : backend::FlushToDisk(m_stream);
  }
  return Error(error, m_path);
}

Error File::CommitAndClose() {
  if (m_stream == nullptr) return Error(m_counting ? 0 : EBADF, m_path);
  Error error = Commit();
  if (!error.ok()) {
    Close();
    return error;
  }
  CloseOffsetReader();
  errno = 0;
  if (std::fclose(std::exchange(m_stream, nullptr)) != 0) error = Error(LastErrorOr(EIO), m_path);
  return error;
}

File OpenForReading(const NativePath& path, Error* error) {
  return Open(backend::OpenForReading, path, error);
}

File OpenForChunks(const NativePath& path, std::size_t chunk_bytes, std::int64_t* size,
                   Error* error) {
  ErrorCode code = 0;
  std::FILE* stream = nullptr;
  *size = -1;
  if (!Injected(Faults().fail_open, &code, path)) {
    stream = backend::OpenForChunks(path, chunk_bytes, size, &code);
  }
  if (stream == nullptr) {
    *error = Failure(code, path);
    return File();
  }
  return FileFactory::Adopt(stream, path);
}

File OpenShared(const NativePath& path, Error* error) {
  return Open(backend::OpenShared, path, error);
}

File OpenNamedInput(const NativePath& path_or_dash, Error* error) {
  // Decided before Open, so fail_open is not asked about standard input.
  if (path_or_dash == TAVRIN_NATIVE("-")) return StandardInput(error);
  return Open(backend::OpenNamedInput, path_or_dash, error);
}

File CreateForWriting(const NativePath& path, Error* error) {
  return Open(backend::CreateForWriting, path, error);
}

File StandardInput(Error* error) { return Standard(backend::DuplicateStandardInput, error); }

File StandardOutput(Error* error) { return Standard(backend::DuplicateStandardOutput, error); }

Error RenameOver(const NativePath& from, const NativePath& to) {
  ErrorCode error = 0;
  if (!Injected(Faults().fail_rename, &error, from)) error = backend::RenameOver(from, to);
  return Error(error, to);
}

Error RenameIntoPlace(const NativePath& from, const NativePath& to) {
  ErrorCode error = 0;
  if (!Injected(Faults().fail_rename, &error, from)) error = backend::RenameIntoPlace(from, to);
  return Error(error, to);
}

bool IsLink(const NativePath& path) { return backend::IsLink(path); }

Error MakeDirectory(const NativePath& path) { return Error(backend::MakeDirectory(path), path); }

Error RemoveEmptyFolder(const NativePath& path) {
  return Error(backend::RemoveEmptyFolder(path), path);
}

Error HardLink(const NativePath& existing, const NativePath& link) {
  ErrorCode error = 0;
  if (!Injected(Faults().fail_link, &error, link)) error = backend::HardLink(existing, link);
  return Error(error, link);
}

bool ListDirectory(const NativePath& directory,
                   const std::function<void(const DirectoryEntry&)>& visit, Error* error) {
  ErrorCode code = 0;
  bool listed = false;
  // This hook has no error to write, so it cannot go through Injected and the code is fixed here.
  if (Faults().fail_list && Faults().fail_list(directory)) {
    code = EACCES;
  } else {
    listed = backend::ListDirectory(directory, visit, &code);
  }
  // Unlike the opening functions, this one accepts a null error; the caller then learns only that
  // the listing failed.
  if (!listed && error != nullptr) *error = Failure(code, directory);
  return listed;
}

}  // namespace platform
