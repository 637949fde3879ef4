// The HTTPS back end on Windows: WinHTTP, the system's. The process keeps one session for each CA
// a request trusts (one for the system's store), so that WinHTTP's pool of connections serves
// the next request to the same server over the connection already made, and a connection made
// under one trust never serves a request under another. Redirects are switched off and left to
// the shared front. With a CA of its own, the handshake's unknown-CA
// refusal is waived only to check the server's certificate against that CA (certificate_win32.h)
// before the request's response is read.
// clang-format off
#include <windows.h>
#include <winhttp.h>  // needs <windows.h> first
// clang-format on

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/certificate_win32.h"
#include "platform/https_exchange.h"

namespace platform::backend {

namespace {

// A WinHTTP handle owned here.
struct Internet {
  HINTERNET handle = nullptr;
  explicit Internet(HINTERNET opened) : handle(opened) {}
  ~Internet() {
    if (handle != nullptr) WinHttpCloseHandle(handle);
  }
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
};

constexpr std::size_t kChunk = std::size_t{64} << 10;

ErrorCode ErrnoOfWinHttp(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // Wine's, for a read that waited past the receive timeout
      return ETIMEDOUT;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return EHOSTUNREACH;
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case WSAECONNREFUSED:
      return ECONNREFUSED;
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case WSAECONNRESET:
    case WSAECONNABORTED:
      return ECONNRESET;
    case ERROR_WINHTTP_SECURE_FAILURE:
    // Wine's answer to a certificate its store does not trust (Windows says SECURE_FAILURE); a
    // handshake that fails for another reason is reported so too.
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
      return kErrorCertificateRejected;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EPROTO;
  }
}

ErrorCode LastCause() { return ErrnoOfWinHttp(GetLastError()); }

// ASCII text (the URL's checked parts) as wide text.
std::wstring Widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

DWORD Milliseconds(std::uint32_t seconds) {
  return seconds > INT_MAX / 1000 ? INT_MAX : static_cast<DWORD>(seconds) * 1000;
}

// A header's value; nothing when the response has none. Characters past ASCII become spaces,
// which no value the front reads may hold. False when the value is too long to keep.
bool QueryHeader(HINTERNET request, DWORD which, std::optional<std::string>* value) {
  std::vector<wchar_t> buffer(kMostHeaderValue + 1);
  DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return GetLastError() == ERROR_WINHTTP_HEADER_NOT_FOUND;
  }
  std::string text;
  for (std::size_t i = 0; i < size / sizeof(wchar_t); ++i) {
    text.push_back(buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : ' ');
  }
  *value = std::move(text);
  return true;
}

// Whether the response's headers, all of them, stay within kMostHeaderBytes: read into a buffer of
// that size (Wine does not say the size a query would need).
bool HeadersWithinBounds(HINTERNET request) {
  std::vector<wchar_t> buffer(kMostHeaderBytes + 1);
  DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                           buffer.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    return false;
  }
  return size / sizeof(wchar_t) <= kMostHeaderBytes;
}

ErrorCode ReadHeaders(HINTERNET request, HttpsHeaders* headers) {
  if (!HeadersWithinBounds(request)) return EPROTO;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return EPROTO;
  }
  headers->status = static_cast<int>(status);
  const bool kept = QueryHeader(request, WINHTTP_QUERY_LOCATION, &headers->location) &&
                    QueryHeader(request, WINHTTP_QUERY_CONTENT_LENGTH, &headers->content_length) &&
                    QueryHeader(request, WINHTTP_QUERY_CONTENT_RANGE, &headers->content_range);
  return kept ? 0 : EPROTO;
}

// The server's certificate against the call's own CA, once the handshake is done.
ErrorCode CheckCertificate(HINTERNET request, const HttpsCall& call) {
  PCCERT_CONTEXT server = nullptr;
  DWORD size = sizeof server;
  if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) ||
      server == nullptr) {
    return kErrorCertificateRejected;
  }
  const ErrorCode cause = CheckServerAgainstCa(server, call.ca_pem, Widened(call.url.host));
  CertFreeCertificateContext(server);
  return cause == 0 ? 0 : kErrorCertificateRejected;
}

// Sets the request up: no redirect followed, the range, the waiver of an unknown CA only when
// the call brings its own.
bool Prepare(HINTERNET request, const HttpsCall& call) {
  DWORD feature = WINHTTP_DISABLE_REDIRECTS;
  if (!WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature)) {
    return false;
  }
  if (!call.ca_pem.empty()) {
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    if (!WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags)) {
      return false;
    }
  }
  if (call.range.empty()) return true;
  const std::wstring range = L"Range: " + Widened(call.range);
  return WinHttpAddRequestHeaders(request, range.c_str(), static_cast<DWORD>(range.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD) != FALSE;
}

ErrorCode ReadBody(HINTERNET request,
                   const std::function<bool(const char* bytes, std::size_t count)>& on_body) {
  std::vector<char> buffer(kChunk);
  for (;;) {
    // What has arrived, waited for, then read: a read of more than that waits to fill the
    // buffer on some systems (Wine), holding back the bytes already there.
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) return LastCause();
    if (available == 0) return 0;
    DWORD read = 0;
    const DWORD asked = available < buffer.size() ? available : static_cast<DWORD>(buffer.size());
    if (!WinHttpReadData(request, buffer.data(), asked, &read)) return LastCause();
    if (read == 0) return 0;
    if (!on_body(buffer.data(), read)) return ECANCELED;
  }
}

// A new session, asked for TLS 1.2 or later: Windows 7's WinHTTP offers TLS 1.0 alone unless
// told; a system that knows no TLS 1.3 flag is asked for TLS 1.2. nullptr when none opens.
HINTERNET OpenSession() {
  HINTERNET session =
      WinHttpOpen(L"tavrin-doctor/" TAVRIN_VERSION, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) return nullptr;
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
    protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
  }
  return session;
}

// The process's session for requests trusting ca_pem (empty: the system's store), opened on the
// first such request and kept open until the process ends; nullptr when none opens. WinHTTP's
// handles may be used from any thread.
HINTERNET SessionFor(const std::string& ca_pem) {
  static std::mutex guard;
  // Never destroyed: a session closed while the process ends could race a worker's request.
  static auto* sessions = new std::map<std::string, HINTERNET>();
  const std::lock_guard<std::mutex> lock(guard);
  HINTERNET& session = (*sessions)[ca_pem];
  if (session == nullptr) session = OpenSession();
  return session;
}

}  // namespace

ErrorCode HttpsExchange(const HttpsCall& call,
                        const std::function<bool(const HttpsHeaders& headers)>& on_headers,
                        const std::function<bool(const char* bytes, std::size_t count)>& on_body) {
  HINTERNET session = SessionFor(call.ca_pem);
  if (session == nullptr) return LastCause();
  // A connection handle only names the server; the session's pool holds the connections.
  const Internet connection(
      WinHttpConnect(session, Widened(call.url.host).c_str(), call.url.port, 0));
  if (connection.handle == nullptr) return LastCause();
  const Internet request(
      WinHttpOpenRequest(connection.handle, L"GET", Widened(call.url.path).c_str(), nullptr,
                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (request.handle == nullptr || !Prepare(request.handle, call)) return LastCause();
  // The timeouts are the request's own: the session serves calls with other timeouts too.
  const DWORD connect = Milliseconds(call.connect_timeout_seconds);
  const DWORD stall = Milliseconds(call.stall_timeout_seconds);
  if (!WinHttpSetTimeouts(request.handle, static_cast<int>(connect), static_cast<int>(connect),
                          static_cast<int>(stall), static_cast<int>(stall))) {
    return LastCause();
  }
  if (!WinHttpSendRequest(request.handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, 0)) {
    return LastCause();
  }
  if (!call.ca_pem.empty()) {
    if (const ErrorCode cause = CheckCertificate(request.handle, call); cause != 0) return cause;
  }
  if (!WinHttpReceiveResponse(request.handle, nullptr)) return LastCause();
  HttpsHeaders headers;
  if (const ErrorCode cause = ReadHeaders(request.handle, &headers); cause != 0) return cause;
  if (!on_headers(headers)) return 0;
  return ReadBody(request.handle, on_body);
}

}  // namespace platform::backend
