// A server's certificate checked against the one CA a transfer trusts: the chain built by a chain
// engine whose only root is that CA, its end compared with the CA, and the SSL policy's checks
// (the host name among them).
#include "platform/certificate_win32.h"

#include <cerrno>
#include <cstddef>
#include <vector>

namespace platform {

namespace {

constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kEnd[] = "-----END CERTIFICATE-----";

// A store owned here.
struct Store {
  HCERTSTORE handle = nullptr;
  Store() : handle(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr)) {}
  explicit Store(HCERTSTORE opened) : handle(opened) {}
  ~Store() {
    if (handle != nullptr) CertCloseStore(handle, 0);
  }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
};

// Every certificate of the PEM text into store; how many there were.
int AddPemCertificates(const std::string& pem, HCERTSTORE store) {
  int added = 0;
  for (std::size_t begin = pem.find(kBegin); begin != std::string::npos;
       begin = pem.find(kBegin, begin + 1)) {
    const std::size_t end = pem.find(kEnd, begin);
    if (end == std::string::npos) break;
    const std::string block = pem.substr(begin, end + sizeof(kEnd) - 1 - begin);
    DWORD size = 0;
    const auto length = static_cast<DWORD>(block.size());
    if (!CryptStringToBinaryA(block.c_str(), length, CRYPT_STRING_BASE64HEADER, nullptr, &size,
                              nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block.c_str(), length, CRYPT_STRING_BASE64HEADER, der.data(), &size,
                              nullptr, nullptr)) {
      continue;
    }
    if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_ALWAYS, nullptr)) {
      ++added;
    }
  }
  return added;
}

// Whether certificate is one of the store's.
bool IsInStore(PCCERT_CONTEXT certificate, HCERTSTORE store) {
  PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                    certificate, nullptr);
  if (found == nullptr) return false;
  CertFreeCertificateContext(found);
  return true;
}

// Whether the chain holds up: it ends at one of the given CAs, and nothing is wrong on the way
// but, where the engine does not take the CA as its root, that root not being the system's.
bool ChainEndsAtCa(PCCERT_CHAIN_CONTEXT chain, HCERTSTORE cas) {
  if (chain->cChain == 0) return false;
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  if (simple->cElement == 0) return false;
  const PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  if (!IsInStore(root, cas)) return false;
  const DWORD allowed = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                        CERT_TRUST_IS_OFFLINE_REVOCATION;
  return (chain->TrustStatus.dwErrorStatus & ~allowed) == 0;
}

// The SSL policy for a server named host; the root's trust was judged by ChainEndsAtCa.
bool PassesSslPolicy(PCCERT_CHAIN_CONTEXT chain, const std::wstring& host) {
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.fdwChecks = 0x00000100;  // SECURITY_FLAG_IGNORE_UNKNOWN_CA: the root was pinned above
  std::wstring name = host;
  ssl.pwszServerName = &name[0];
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
         status.dwError == 0;
}

}  // namespace

ErrorCode CheckServerAgainstCa(PCCERT_CONTEXT server, const std::string& ca_pem,
                               const std::wstring& host) {
  Store cas;
  if (cas.handle == nullptr) return ENOMEM;
  if (AddPemCertificates(ca_pem, cas.handle) == 0) return EINVAL;
  // What the chain may be built from: the server's certificates and the CAs, so that the chain
  // reaches the CA even where the engine does not take it as its root.
  Store pool(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  if (pool.handle == nullptr) return ENOMEM;
  CertAddStoreToCollection(pool.handle, cas.handle, 0, 0);
  if (server->hCertStore != nullptr)
    CertAddStoreToCollection(pool.handle, server->hCertStore, 0, 0);
  CERT_CHAIN_ENGINE_CONFIG config{};
  config.cbSize = sizeof config;
  config.hExclusiveRoot = cas.handle;
  HCERTCHAINENGINE engine = nullptr;
  if (!CertCreateCertificateChainEngine(&config, &engine)) {
    // A system that knows only the engine's older settings, without an exclusive root: the
    // chain is pinned to the CA by ChainEndsAtCa all the same.
    config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, hExclusiveRoot);
    config.hExclusiveRoot = nullptr;
    if (!CertCreateCertificateChainEngine(&config, &engine)) return kErrorCertificateRejected;
  }
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  // A certificate for a server: one whose extended key usage leaves that out is refused.
  char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {server_auth};
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  const bool built =
      CertGetCertificateChain(engine, server, nullptr, pool.handle, &para, 0, nullptr, &chain);
  const bool good = built && ChainEndsAtCa(chain, cas.handle) && PassesSslPolicy(chain, host);
  if (chain != nullptr) CertFreeCertificateChain(chain);
  CertFreeCertificateChainEngine(engine);
  return good ? 0 : kErrorCertificateRejected;
}

}  // namespace platform
