// The single-instance channel's request and answer lines, as another copy could send them.
#include "platform/channel_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const std::optional<QStringList> words = channel::ParseRequest(line)) {
        // What was taken encodes back to a line that reads the same.
        if (channel::ParseRequest(channel::EncodeRequest(*words)) != words) {
            std::abort();
        }
    }
    channel::ParseAnswer(line);
    return 0;
}
