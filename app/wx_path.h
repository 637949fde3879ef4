// Conversions between wx strings and the core's native paths.
#pragma once

#include <wx/string.h>

#include "platform/platform.h"

platform::NativePath ToNative(const wxString& path);
wxString FromNative(const platform::NativePath& path);
wxString FromUtf16(const std::u16string& text);
