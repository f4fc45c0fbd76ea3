#include "exchange/receipt.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size)
{
    // The stage picks a position of the send state.
    const auto receipt = tambu::parseTextReceipt(QByteArrayView(data, data + size));
    if (receipt && (receipt->stage < 1 || receipt->stage > tambu::localOfficeStage))
        std::abort();
    return 0;
}
