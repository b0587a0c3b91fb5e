// The bytes another process sends down the hand-off channel: frames taken off the front as the
// server takes them, execute bodies split as it splits them.

#include "fuzzcheck.h"

#include "platform/instance/handoffmessage.h"
#include "platform/instance/handoffserver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray buffer(reinterpret_cast<const char*>(data), qsizetype(size));
    for (;;) {
        const QByteArray before = buffer;
        bool malformed = false;
        const std::optional<orv::THandOffMessage> message = orv::TakeHandOffMessage(buffer, &malformed);
        if (!message) {
            // Nothing is taken off an incomplete or malformed frame.
            ORV_FUZZ_CHECK(buffer == before);
            break;
        }
        ORV_FUZZ_CHECK(!malformed);
        ORV_FUZZ_CHECK(message->Body.size() <= orv::MaxHandOffBody);
        // The frame taken is exactly the bytes that encoding the message gives.
        const QByteArray frame = orv::EncodeHandOffMessage(*message);
        ORV_FUZZ_CHECK(before.startsWith(frame) && before.mid(frame.size()) == buffer);
        if (message->Kind == orv::THandOffKind::Execute) {
            const QList<QByteArray> parts = message->Body.split('\0');
            if (parts.size() == 3)
                for (const QByteArray& line : orv::SplitCommandLines(parts[2]))
                    ORV_FUZZ_CHECK(!line.contains('\n') && !line.contains('\r'));
        }
    }
    return 0;
}
