// The HTTPS back end on POSIX: libcurl, redirects left to the shared front, certificates and host
// names always verified. Each thread keeps its easy handle from one request to the next, so that
// the next request to the same server goes over the connection (and TLS session) already made;
// a handle is kept only for requests that trust the same CA. libcurl is loaded on the first
// request, not at the program's start: linked, it and the thirty-odd TLS, Kerberos and LDAP
// libraries it pulls in were mapped and relocated before every command, about ten milliseconds
// each time, whether or not the command went on line.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/https_exchange.h"

namespace platform::backend {

namespace {

using Clock = std::chrono::steady_clock;

// The libcurl functions used, found in the library loaded at run time; their types are those of
// the declarations in curl.h.
struct CurlLibrary {
  bool loaded = false;
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_reset) easy_reset = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function* function) {
  void* symbol = dlsym(library, name);
  *function = reinterpret_cast<Function>(symbol);
  return symbol != nullptr;
}

// Loaded once, and kept until the process ends (curl's own state lives as long).
CurlLibrary LoadCurl() {
  CurlLibrary curl;
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return curl;
  curl.loaded = Find(library, "curl_global_init", &curl.global_init) &&
                Find(library, "curl_easy_init", &curl.easy_init) &&
                Find(library, "curl_easy_setopt", &curl.easy_setopt) &&
                Find(library, "curl_easy_getinfo", &curl.easy_getinfo) &&
                Find(library, "curl_easy_perform", &curl.easy_perform) &&
                Find(library, "curl_easy_cleanup", &curl.easy_cleanup) &&
                Find(library, "curl_easy_reset", &curl.easy_reset) &&
                Find(library, "curl_slist_append", &curl.slist_append) &&
                Find(library, "curl_slist_free_all", &curl.slist_free_all);
  if (curl.loaded) curl.loaded = curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return curl;
}

// The first caller loads it; a static's initialisation is safe from several threads at once, and
// curl_global_init must not run twice.
const CurlLibrary& Curl() {
  static const CurlLibrary curl = LoadCurl();
  return curl;
}

// How a transfer stopped that curl reports only as its callback's refusal.
enum class Stop { kNone, kHeadersDeclined, kBodyStopped, kStalled, kHeaderTooLong };

struct Exchange {
  Exchange(const HttpsCall& call_made, const std::function<bool(const HttpsHeaders&)>& headers_to,
           const std::function<bool(const char*, std::size_t)>& body_to)
      : call(call_made), on_headers(headers_to), on_body(body_to) {}

  const HttpsCall& call;
  const std::function<bool(const HttpsHeaders&)>& on_headers;
  const std::function<bool(const char*, std::size_t)>& on_body;
  CURL* curl = nullptr;
  HttpsHeaders headers;
  bool headers_told = false;
  Stop stop = Stop::kNone;
  Clock::time_point last_byte = Clock::now();
  std::size_t header_bytes = 0;

  // Tells the front the headers once, before the first body byte (or at the end, without one).
  bool TellHeaders() {
    if (headers_told) return true;
    headers_told = true;
    long status = 0;
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    headers.status = static_cast<int>(status);
    if (on_headers(headers)) return true;
    stop = Stop::kHeadersDeclined;
    return false;
  }
};

// The headers of the response; a new status line (an interim 1xx response) starts them afresh.
// False for a value kept that is longer than kMostHeaderValue.
bool TakeHeaderLine(Exchange& exchange, const std::string& line) {
  if (line.compare(0, 5, "HTTP/") == 0) {
    exchange.headers = {};
    return true;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return true;
  std::string name = line.substr(0, colon);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t start = colon + 1;
  std::size_t end = line.size();
  while (start < end && (line[start] == ' ' || line[start] == '\t')) ++start;
  while (end > start && std::strchr(" \t\r\n", line[end - 1]) != nullptr) --end;
  std::optional<std::string>* kept = name == "location"         ? &exchange.headers.location
                                     : name == "content-length" ? &exchange.headers.content_length
                                     : name == "content-range"  ? &exchange.headers.content_range
                                                                : nullptr;
  if (kept == nullptr) return true;
  if (end - start > kMostHeaderValue) return false;
  *kept = line.substr(start, end - start);
  return true;
}

std::size_t OnHeader(char* bytes, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  exchange.header_bytes += length;
  exchange.last_byte = Clock::now();
  if (exchange.header_bytes > kMostHeaderBytes ||
      !TakeHeaderLine(exchange, std::string(bytes, length))) {
    exchange.stop = Stop::kHeaderTooLong;
    return 0;
  }
  return length;
}

std::size_t OnBody(char* bytes, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (!exchange.TellHeaders()) return 0;
  exchange.last_byte = Clock::now();
  if (length > 0 && !exchange.on_body(bytes, length)) {
    exchange.stop = Stop::kBodyStopped;
    return 0;
  }
  return length;
}

// Called at least once a second while the transfer lasts: the stall timer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& exchange = *static_cast<Exchange*>(user);
  const auto quiet = Clock::now() - exchange.last_byte;
  if (quiet < std::chrono::seconds(exchange.call.stall_timeout_seconds)) return 0;
  exchange.stop = Stop::kStalled;
  return 1;
}

ErrorCode CauseOf(CURLcode result, const Exchange& exchange) {
  switch (exchange.stop) {
    case Stop::kHeadersDeclined:
      return 0;
    case Stop::kBodyStopped:
      return ECANCELED;
    case Stop::kStalled:
      return ETIMEDOUT;
    case Stop::kHeaderTooLong:
      return EPROTO;
    case Stop::kNone:
      break;
  }
  long os_error = 0;
  switch (result) {
    case CURLE_OK:
      return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return EHOSTUNREACH;
    case CURLE_COULDNT_CONNECT:
      Curl().easy_getinfo(exchange.curl, CURLINFO_OS_ERRNO, &os_error);
      return os_error != 0 ? static_cast<ErrorCode>(os_error) : ECONNREFUSED;
    case CURLE_OPERATION_TIMEDOUT:
      return ETIMEDOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return kErrorCertificateRejected;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return ECONNRESET;
    case CURLE_OUT_OF_MEMORY:
      return ENOMEM;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kErrorNotHttps;
    default:
      return EPROTO;
  }
}

void Configure(Exchange& exchange, curl_slist* headers) {
  CURL* curl = exchange.curl;
  const HttpsCall& call = exchange.call;
  Curl().easy_setopt(curl, CURLOPT_URL, call.url_text.c_str());
  Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl().easy_setopt(curl, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  Curl().easy_setopt(curl, CURLOPT_USERAGENT, "tavrin-doctor/" TAVRIN_VERSION);
  Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(call.connect_timeout_seconds));
  Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  Curl().easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  Curl().easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
  if (!call.ca_pem.empty()) {
    // The CA's text itself, as read once by the front: no second opening of the file.
    curl_blob blob{const_cast<char*>(call.ca_pem.data()), call.ca_pem.size(), CURL_BLOB_COPY};
    Curl().easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    Curl().easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
}

// A thread's easy handle, with the CA its connections were verified against: a request trusting
// another CA (or the system's store instead) gets a fresh handle, so that no connection made
// under one trust is used under another.
class KeptHandle {
 public:
  KeptHandle() = default;
  KeptHandle(const KeptHandle&) = delete;
  KeptHandle& operator=(const KeptHandle&) = delete;
  ~KeptHandle() { Drop(); }

  // The handle for a request trusting ca_pem (empty: the system's store), its options reset;
  // nullptr when none can be made.
  CURL* For(const std::string& ca_pem) {
    if (m_curl != nullptr && ca_pem != m_ca_pem) Drop();
    if (m_curl == nullptr) {
      m_curl = Curl().easy_init();
      m_ca_pem = ca_pem;
    } else {
      Curl().easy_reset(m_curl);  // keeps the connections, the TLS sessions and the names resolved
    }
    return m_curl;
  }
  // After a transfer stopped midway: its connection is not to be reused, whatever curl thinks.
  void Drop() {
    if (m_curl != nullptr) Curl().easy_cleanup(m_curl);
    m_curl = nullptr;
    m_ca_pem.clear();
  }

 private:
  CURL* m_curl = nullptr;
  std::string m_ca_pem;
};

}  // namespace

ErrorCode HttpsExchange(const HttpsCall& call,
                        const std::function<bool(const HttpsHeaders& headers)>& on_headers,
                        const std::function<bool(const char* bytes, std::size_t count)>& on_body) {
  if (!Curl().loaded) return ELIBACC;  // no libcurl on this system, or not one we can use
  thread_local KeptHandle kept;
  Exchange exchange{call, on_headers, on_body};
  exchange.curl = kept.For(call.ca_pem);
  if (exchange.curl == nullptr) return ENOMEM;
  curl_slist* headers = nullptr;
  // No "Expect:" and no other header curl would add on its own; a range only when asked for.
  if (!call.range.empty()) headers = Curl().slist_append(headers, ("Range: " + call.range).c_str());
  Configure(exchange, headers);
  const CURLcode result = Curl().easy_perform(exchange.curl);
  if (result == CURLE_OK) exchange.TellHeaders();
  const ErrorCode cause = CauseOf(result, exchange);
  // A connection left in an unknown state (a body refused or cut, a stall) is not kept; curl
  // would close most of them itself, this makes it so for every one.
  if (result != CURLE_OK) {
    kept.Drop();
  } else {
    Curl().easy_setopt(exchange.curl, CURLOPT_HTTPHEADER, nullptr);  // freed below
  }
  Curl().slist_free_all(headers);
  return cause;
}

}  // namespace platform::backend
