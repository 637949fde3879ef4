// Any bytes as a file name: conversion to UTF-16 either refuses or round-trips exactly, and the
// display form is always valid text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/path_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::NativePath name(reinterpret_cast<const char*>(data), size);
  const auto utf16 = platform::ToUtf16(name);
  if (utf16) {
    const auto back = platform::FromUtf16(*utf16);
    if (!back || *back != name) std::abort();
  }
  const std::string display = platform::ToDisplay(name);
  if (!platform::ToUtf16(display)) std::abort();
  const std::u16string units(reinterpret_cast<const char16_t*>(data), size / 2);
  if (!platform::ToUtf16(platform::ToDisplay(units))) std::abort();
  return 0;
}
