// Macro.dat as a user or another program may leave it: the table loads
// without a crash or a read outside a record, every macro's event list and
// name can be shown, and the table saved reads back byte for byte.
#include "core/macros/macro.h"
#include "core/window/event_lines.h"
#include "fuzz_support.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kMacros = "/fuzz/Macro.dat";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::MemoryFiles files;
    files.files[kMacros] = std::string(reinterpret_cast<const char*>(data), size);
    const Ports ports{.files = &files};

    MacroTable table;
    table.Load(ports, kMacros);
    if (table.Count() < 0 || table.Count() > MAX_MACROS)
        fuzz::Fail("a macro count outside 0 to 12");
    for (int m = 0; m < table.Count(); ++m) {
        const MacroRecord& record = table.Record(m);
        const std::vector<std::string> lines = BuildEventListLines(nullptr, record);
        if (record.byEventCount > 0 && lines.size() != 2u * record.byEventCount - 1)
            fuzz::Fail("the event list does not show every event");
        (void)table.NameUtf8(m);
        (void)table.FindByName(table.Name(m));
    }

    if (!table.Save(ports, kMacros))
        fuzz::Fail("the save of the macro table into memory failed");
    MacroTable reread;
    reread.Load(ports, kMacros);
    if (reread.Count() != table.Count())
        fuzz::Fail("the macro count changed across a save");
    for (int m = 0; m < table.Count(); ++m)
        if (std::memcmp(&reread.Record(m), &table.Record(m), sizeof(MacroRecord)) != 0)
            fuzz::Fail("macro " + std::to_string(m) + " reads differently once saved");
    return 0;
}
