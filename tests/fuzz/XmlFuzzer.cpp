// Any bytes through the XML document reader: no crash, no hang, and a document read
// without error writes out as XML that reads back to the same document.
#include <cstdlib>

#include "FuzzSupport.h"
#include "utils/ZuXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    ZuXml document;
    document.readBytes(fuzz::text(data, size));
    const std::string written = document.getRootNode()->getFlattenValue();
    (void)document.getRootNode()->getAsJsonUrl();
    if (!document.getReadError().empty()) return 0;
    ZuXml again;
    again.readBytes(written);
    if (!again.getReadError().empty() || again.getRootNode()->getFlattenValue() != written) {
        std::abort();  // what the writer produced does not read back as itself
    }
    return 0;
}
