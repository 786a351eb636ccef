// Fuzz target of the CIF reader: any bytes must read or fail cleanly with a reason, within the
// atom cap, and a crystal that reads can be written as a structure file.
#include "structfile/cif_file.h"
#include "structfile/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace xelmor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CifParseResult r = ParseCif(DecodeText(bytes));
    if (r.data.has_value() == !r.error.empty())
        std::abort(); // a crystal and a reason, or neither
    if (r.data) {
        if (r.data->atoms.empty() || r.data->atoms.size() > static_cast<std::size_t>(kMaxCifAtoms))
            std::abort();
        FormatStructureXelmor(*r.data);
    }
    return 0;
}
