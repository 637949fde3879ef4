// gzip streams decompressed as they are read, through zlib's inflate.
#pragma once

#include <memory>

#include "archive/byte_source.h"
#include "platform/platform.h"

namespace archive {

// The bytes that the gzip stream in compressed decompresses to, one chunk of input at a time:
// memory stays at the input chunk and zlib's 32 KiB window whatever the stream's size or ratio.
// Several members one after another are read as one stream, as gzip does; what follows the last
// member and does not begin like one (padding) is passed over. Input that ends inside a member
// fails with kTruncatedData, input that is no deflate data with kDamagedData; errors name path.
std::unique_ptr<ByteSource> Gunzipped(std::unique_ptr<ByteSource> compressed,
                                      platform::NativePath path);

}  // namespace archive
