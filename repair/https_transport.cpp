// The repair's transport over the platform's HTTPS GET (platform::HttpsGet), field for field.
#include "repair/remote_transport.h"

namespace repair {
namespace {

void CopyAnswer(const platform::HttpsResponse& answer, RemoteResponse* response) {
  response->status = answer.status;
  response->total_size = answer.total_size;
  response->first_byte = answer.first_byte;
}

}  // namespace

RemoteTransport HttpsTransport() {
  return [](const RemoteRequest& request, RemoteResponse* response, const BodySink& on_body) {
    platform::HttpsRequest https;
    https.url = request.url;
    https.first_byte = request.first_byte;
    https.byte_count = request.byte_count;
    https.range_from_start = request.range_from_start;
    https.ca_file = request.ca_file;
    https.connect_timeout_seconds = request.connect_timeout_seconds;
    https.stall_timeout_seconds = request.stall_timeout_seconds;
    https.most_body_bytes = request.most_body_bytes;
    platform::HttpsResponse answer;
    // The sink judges the first piece by the response (a range or the whole file?): the answer's
    // head is copied before each piece is passed on, not only once the transfer has ended.
    platform::Error error =
        platform::HttpsGet(https, &answer, [&](const char* bytes, std::size_t count) {
          CopyAnswer(answer, response);
          return on_body(bytes, count);
        });
    CopyAnswer(answer, response);
    return error;
  };
}

}  // namespace repair
