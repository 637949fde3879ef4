// The shared front of folders held open: the owning handle, errors made where the call fails, and
// the fault-injection seam, before the system's back end is asked.
#include <cerrno>
#include <utility>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {
namespace {

// A handle of the back end as a Folder, or a closed one with *error naming path.
Folder Held(std::intptr_t handle, ErrorCode code, NativePath path, Error* error) {
  if (handle == -1) {
    *error = Error(code != 0 ? code : EIO, std::move(path));
    return Folder();
  }
  return Folder::Adopt(handle, std::move(path));
}

}  // namespace

Folder::~Folder() {
  if (m_handle != kClosed) backend::CloseFolder(m_handle);
}

Folder::Folder(Folder&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kClosed)), m_path(std::move(other.m_path)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (m_handle != kClosed) backend::CloseFolder(m_handle);
    m_handle = std::exchange(other.m_handle, kClosed);
    m_path = std::move(other.m_path);
  }
  return *this;
}

Folder Folder::Adopt(std::intptr_t handle, NativePath path) {
  Folder folder;
  folder.m_handle = handle;
  folder.m_path = std::move(path);
  return folder;
}

NativePath Folder::PathOf(const NativePath& name) const {
  return m_path + TAVRIN_NATIVE("/") + name;
}

Folder OpenFolder(const NativePath& path, Error* error) {
  ErrorCode code = 0;
  const std::intptr_t handle = backend::OpenFolder(path, &code);
  return Held(handle, code, path, error);
}

Folder OpenChildFolder(const Folder& parent, const NativePath& name, Error* error) {
  if (!backend::IsPlainChildName(name)) {
    *error = Error(EINVAL, parent.PathOf(name));
    return Folder();
  }
  ErrorCode code = 0;
  const std::intptr_t handle = backend::OpenChildFolder(parent, name, &code);
  return Held(handle, code, parent.PathOf(name), error);
}

ChildKind KindOfChild(const Folder& folder, const NativePath& name) {
  if (!backend::IsPlainChildName(name)) return ChildKind::kNone;
  return backend::KindOfChild(folder, name);
}

bool ChildIsStill(const Folder& parent, const NativePath& name, const Folder& child) {
  return backend::ChildIsStill(parent, name, child);
}

Error MakeChildFolder(const Folder& parent, const NativePath& name) {
  if (!backend::IsPlainChildName(name)) return Error(EINVAL, parent.PathOf(name));
  return Error(backend::MakeChildFolder(parent, name), parent.PathOf(name));
}

Error RemoveChildFolder(const Folder& parent, const NativePath& name) {
  if (!backend::IsPlainChildName(name)) return Error(EINVAL, parent.PathOf(name));
  return Error(backend::RemoveChildFolder(parent, name), parent.PathOf(name));
}

Error LinkWithin(const Folder& from, const NativePath& from_name, const Folder& to,
                 const NativePath& to_name) {
  const NativePath link = to.PathOf(to_name);
  if (!backend::IsPlainChildName(from_name) || !backend::IsPlainChildName(to_name)) {
    return Error(EINVAL, link);
  }
  ErrorCode error = 0;
  if (!Faults().fail_link || !Faults().fail_link(link, &error)) {
    error = backend::LinkWithin(from, from_name, to, to_name);
  }
  return Error(error, link);
}

namespace {

File ChildFile(std::FILE* stream, ErrorCode code, NativePath path, Error* error) {
  if (stream == nullptr) {
    *error = Error(code != 0 ? code : EIO, path);
    return File();
  }
  return FileFactory::Adopt(stream, std::move(path));
}

}  // namespace

File OpenChildForAppending(const Folder& folder, const NativePath& name, Error* error) {
  if (!backend::IsPlainChildName(name)) {
    *error = Error(EINVAL, folder.PathOf(name));
    return File();
  }
  ErrorCode code = 0;
  std::FILE* stream = backend::OpenChildForAppending(folder, name, &code);
  return ChildFile(stream, code, folder.PathOf(name), error);
}

File OpenChildForReading(const Folder& folder, const NativePath& name, Error* error) {
  if (!backend::IsPlainChildName(name)) {
    *error = Error(EINVAL, folder.PathOf(name));
    return File();
  }
  ErrorCode code = 0;
  std::FILE* stream = backend::OpenChildForReading(folder, name, &code);
  return ChildFile(stream, code, folder.PathOf(name), error);
}

Error RemoveChildFile(const Folder& folder, const NativePath& name) {
  if (!backend::IsPlainChildName(name)) return Error(EINVAL, folder.PathOf(name));
  return Error(backend::RemoveChildFile(folder, name), folder.PathOf(name));
}

}  // namespace platform
