// The request a second start sends to the running window, on arbitrary
// bytes, cut into lines as the window reads them. A request taken is one
// the window can act on, and is written back to the same request.
#include "singleinstance.h"

#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    for (const QByteArray &line : bytes.split('\n')) {
        const std::optional<InstanceRequest> request = parseInstanceMessage(line);
        if (!request)
            continue;
        FUZZ_CHECK(line.size() < kMaxInstanceMessage);
        switch (request->kind) {
        case InstanceRequest::Window:
            FUZZ_CHECK(request->text.isEmpty());
            break;
        case InstanceRequest::Card:
            FUZZ_CHECK(!request->text.trimmed().isEmpty() && request->text.size() <= kMaxInstanceText);
            break;
        case InstanceRequest::Reader:
            FUZZ_CHECK(request->text.startsWith(u'/') && !request->text.contains(QChar(0)));
            break;
        default:
            FUZZ_CHECK(false);
        }
        const QByteArray written = instanceMessage(*request);
        FUZZ_CHECK(written.endsWith('\n') && written.count('\n') == 1);
        FUZZ_CHECK(parseInstanceMessage(written.chopped(1)) == request);
    }
    return 0;
}
