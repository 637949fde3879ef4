// The repair's transport in a build whose platform layer has no HTTPS GET yet: every request
// fails, so that a URL source says why instead of the build failing. CMake builds this file only
// when platform/platform.h declares no HttpsGet; https_transport.cpp replaces it otherwise.
#include "platform/path_text.h"
#include "repair/remote_transport.h"

namespace repair {

RemoteTransport HttpsTransport() {
  return
      [](const RemoteRequest& request, RemoteResponse* /*response*/, const BodySink& /*on_body*/) {
        return platform::Error(kNoTransport, platform::FromUtf8(request.url));
      };
}

}  // namespace repair
