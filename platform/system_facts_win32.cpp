// The machine's facts on Windows: the version from ntdll's RtlGetVersion (GetVersionEx lies to
// programs without a compatibility manifest), the bitness from IsWow64Process, the known folders
// from SHGetKnownFolderPath, the settings and the display drivers from the registry. Functions
// the MinGW headers may lack are looked up by name and declared here.
#include <windows.h>

#include <objbase.h>  // CoTaskMemFree; needs <windows.h> first

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/known_folder_win32.h"
#include "platform/path_text.h"
#include "platform/platform.h"

namespace platform {
namespace {

// ---- what we declare ourselves ---------------------------------------------------------------

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, BOOL*);

// The known folders' ids, as Windows documents them (KNOWNFOLDERID).
constexpr GUID kFolderDesktop = {
    0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
constexpr GUID kFolderDocuments = {
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
constexpr GUID kFolderProfile = {
    0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};
constexpr GUID kFolderProgramFiles = {
    0x905E63B6, 0xC1BF, 0x494E, {0xB2, 0x9C, 0x65, 0xB7, 0x32, 0xD3, 0xD2, 0x1A}};
constexpr GUID kFolderProgramFilesX86 = {
    0x7C5A40EF, 0xA0FB, 0x4BFC, {0x87, 0x4A, 0xC0, 0xF2, 0xE0, 0xB9, 0xFA, 0x8E}};

// Both registry views are one on 32-bit Windows; on 64-bit Windows a 32-bit program reading
// HKLM\SOFTWARE would see WOW6432Node's copy, where Defender keeps nothing.
constexpr REGSAM kNativeView = 0x0100;  // KEY_WOW64_64KEY

constexpr const wchar_t* kAccessKey =
    L"SOFTWARE\\Microsoft\\Windows Defender\\Windows Defender Exploit Guard\\Controlled Folder "
    L"Access";
// Where an administrator's policy sets it (Group Policy, or an organisation's management tool),
// it overrides Defender's own setting.
constexpr const wchar_t* kAccessPolicyKey =
    L"SOFTWARE\\Policies\\Microsoft\\Windows Defender\\Windows Defender Exploit "
    L"Guard\\Controlled Folder Access";
constexpr const wchar_t* kFileSystemKey = L"SYSTEM\\CurrentControlSet\\Control\\FileSystem";
constexpr const wchar_t* kDisplayClassKey =
    L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

// Registry strings read are names and versions; more is not one.
constexpr DWORD kMostValueUnits = 512;

template <typename Function>
Function Lookup(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (handle == nullptr) handle = LoadLibraryW(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

NativePath Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(name, buffer, sizeof buffer / sizeof buffer[0]);
  if (length == 0 || length >= sizeof buffer / sizeof buffer[0]) return {};
  return NativePath(buffer, length);
}

// A DWORD value as a switch: 1 on, any other number off.
SwitchState SwitchFromRegistry(const wchar_t* key_name, const wchar_t* value_name) {
  HKEY key = nullptr;
  const LONG opened =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_name, 0, KEY_QUERY_VALUE | kNativeView, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return SwitchState::kAbsent;
  if (opened != ERROR_SUCCESS) return SwitchState::kUnknown;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG read =
      RegQueryValueExW(key, value_name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (read == ERROR_FILE_NOT_FOUND) return SwitchState::kAbsent;
  if (read != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
    return SwitchState::kUnknown;
  }
  return value == 1 ? SwitchState::kOn : SwitchState::kOff;
}

// A string value of an open key, as UTF-8; empty when it is missing or no string.
std::string StringValue(HKEY key, const wchar_t* name) {
  wchar_t buffer[kMostValueUnits + 1] = {};
  DWORD type = 0;
  DWORD size = kMostValueUnits * sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  std::wstring text(buffer, size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return ToDisplay(text);
}

// The display class's driver keys 0000, 0001, ...: each installed adapter's driver.
std::vector<GpuAdapter> ClassAdapters() {
  std::vector<GpuAdapter> adapters;
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDisplayClassKey, 0,
                    KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | kNativeView,
                    &root) != ERROR_SUCCESS) {
    return adapters;
  }
  // Beside the numbered keys the class holds "Properties", which has no driver.
  constexpr DWORD kMostSubkeys = 256;
  for (DWORD index = 0; index < kMostSubkeys && adapters.size() < kMostGpuAdapters; ++index) {
    wchar_t name[64];
    DWORD length = sizeof name / sizeof name[0];
    const LONG listed =
        RegEnumKeyExW(root, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (listed == ERROR_NO_MORE_ITEMS) break;
    HKEY driver = nullptr;
    if (listed != ERROR_SUCCESS ||
        RegOpenKeyExW(root, name, 0, KEY_QUERY_VALUE | kNativeView, &driver) != ERROR_SUCCESS) {
      continue;
    }
    GpuAdapter adapter;
    adapter.name = StringValue(driver, L"DriverDesc");
    adapter.driver_version = StringValue(driver, L"DriverVersion");
    adapter.driver_date = StringValue(driver, L"DriverDate");
    RegCloseKey(driver);
    if (!adapter.name.empty()) adapters.push_back(adapter);
  }
  RegCloseKey(root);
  return adapters;
}

// The adapters' names as the display devices give them, each once (an adapter with two outputs
// is listed twice), mirroring drivers (remote desktop tools) left out.
std::vector<std::string> DisplayDeviceNames() {
  std::vector<std::string> names;
  constexpr DWORD kMostDevices = 64;
  for (DWORD index = 0; index < kMostDevices; ++index) {
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesW(nullptr, index, &device, 0)) break;
    if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0) continue;
    const std::string name = ToDisplay(NativePath(device.DeviceString));
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

OsFacts OperatingSystem() {
  OsFacts os;
  os.windows = true;
  os.name = "Windows";
  os.program_bits = static_cast<int>(sizeof(void*) * 8);
  if (const auto get_version = Lookup<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion")) {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (get_version(&version) == 0) {
      os.version = std::to_string(version.dwMajorVersion) + "." +
                   std::to_string(version.dwMinorVersion) + "." +
                   std::to_string(version.dwBuildNumber);
      os.edition = ToDisplay(NativePath(version.szCSDVersion));
    }
  }
  if (os.program_bits == 64) {
    os.system_bits = 64;
  } else if (const auto wow64 = Lookup<IsWow64ProcessFunction>(L"kernel32.dll", "IsWow64Process")) {
    BOOL emulated = FALSE;
    if (wow64(GetCurrentProcess(), &emulated)) os.system_bits = emulated ? 64 : 32;
  } else {
    os.system_bits = 32;  // a Windows without WOW64 runs no 64-bit programs
  }
  return os;
}

std::optional<std::vector<GpuAdapter>> GpuAdapters() {
  std::vector<GpuAdapter> adapters = ClassAdapters();
  // A display device with no driver key of its name (Windows' basic driver has none) still is an
  // adapter the system uses.
  for (const std::string& name : DisplayDeviceNames()) {
    const bool known = std::any_of(adapters.begin(), adapters.end(),
                                   [&](const GpuAdapter& adapter) { return adapter.name == name; });
    if (!known && adapters.size() < kMostGpuAdapters) {
      GpuAdapter adapter;
      adapter.name = name;
      adapters.push_back(adapter);
    }
  }
  if (adapters.empty()) return std::nullopt;
  return adapters;
}

std::optional<std::uint64_t> FreeBytes(const NativePath& path) {
  ULARGE_INTEGER available = {};
  if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

NativePath FullPath(const NativePath& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  NativePath full(needed, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
  if (written == 0 || written >= needed) return path;
  full.resize(written);
  return full;
}

NativePath ProfileFolder() { return KnownFolder(kFolderProfile); }

std::string UserName() {
  wchar_t buffer[256 + 1];
  DWORD length = sizeof buffer / sizeof buffer[0];
  if (GetUserNameW(buffer, &length) && length > 1) {
    return ToDisplay(NativePath(buffer, length - 1));  // the length counted the NUL
  }
  return ToDisplay(Environment(L"USERNAME"));
}

std::string MachineName() {
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = sizeof buffer / sizeof buffer[0];
  if (GetComputerNameW(buffer, &length) && length > 0) return ToDisplay(NativePath(buffer, length));
  return ToDisplay(Environment(L"COMPUTERNAME"));
}

SpecialFolders SpecialFolderPaths() {
  SpecialFolders folders;
  folders.desktop = KnownFolder(kFolderDesktop);
  folders.documents = KnownFolder(kFolderDocuments);
  // A 32-bit program is told "Program Files (x86)" for both ids; ProgramW6432 names the other.
  for (const NativePath& path :
       {KnownFolder(kFolderProgramFiles), KnownFolder(kFolderProgramFilesX86),
        Environment(L"ProgramW6432")}) {
    const auto& list = folders.program_files;
    if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end()) {
      folders.program_files.push_back(path);
    }
  }
  for (const wchar_t* name : {L"OneDrive", L"OneDriveConsumer", L"OneDriveCommercial"}) {
    const NativePath path = Environment(name);
    const auto& list = folders.onedrive;
    if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end()) {
      folders.onedrive.push_back(path);
    }
  }
  return folders;
}

SwitchState ControlledFolderAccess() {
  const SwitchState policy = SwitchFromRegistry(kAccessPolicyKey, L"EnableControlledFolderAccess");
  if (policy != SwitchState::kAbsent) return policy;
  return SwitchFromRegistry(kAccessKey, L"EnableControlledFolderAccess");
}

SwitchState LongPathsEnabled() { return SwitchFromRegistry(kFileSystemKey, L"LongPathsEnabled"); }

std::uint64_t PathLimit() { return MAX_PATH - 1; }

NativePath KnownFolder(const GUID& id) {
  using KnownFolderPathFunction = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, wchar_t**);
  const auto known_folder = Lookup<KnownFolderPathFunction>(L"shell32.dll", "SHGetKnownFolderPath");
  if (known_folder == nullptr) return {};
  wchar_t* path = nullptr;
  NativePath result;
  if (SUCCEEDED(known_folder(id, 0, nullptr, &path)) && path != nullptr) result = path;
  CoTaskMemFree(path);
  return result;
}

}  // namespace platform
