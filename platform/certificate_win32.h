// Inside platform/ only (Windows): the check of a server's certificate against one CA given as
// PEM text, for a transfer that trusts that CA instead of the system's store.
#pragma once

// clang-format off
#include <windows.h>
#include <wincrypt.h>  // needs <windows.h> first
// clang-format on

#include <string>

#include "platform/platform.h"

namespace platform {

// Whether server (with the certificates the server sent, in its hCertStore) chains to a CA of
// ca_pem, every signature on the way valid, every certificate in its time, and is issued for host
// (the SSL policy's name check). 0 or kErrorCertificateRejected; EINVAL when ca_pem holds no
// certificate Windows can read.
ErrorCode CheckServerAgainstCa(PCCERT_CONTEXT server, const std::string& ca_pem,
                               const std::wstring& host);

}  // namespace platform
