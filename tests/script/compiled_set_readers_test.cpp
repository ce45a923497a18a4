// The engine's strict readers of the compiled files and qvasm's listing read through the same record readers:
// every file cut short anywhere is refused by the engine exactly when the listing says it is incomplete.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/error_text_file.hpp"
#include "base/error_texts.hpp"
#include "core/engine_config.hpp"
#include "qvasm/qvasm.hpp"
#include "script/compiled_set_files.hpp"
#include "script/label_table.hpp"
#include "script/script_list.hpp"
#include "script/script_test_support.hpp"
#include "script/slot_count_file.hpp"
#include "script/variable_definitions.hpp"

namespace qalen {
namespace {

constexpr const char* kSource = R"(var int counter = 5
var text name = "ADD"
var double ratio = 0.5
script "main.src"
SYSTEM_START:
    counter = counter + 1
    call ADD(1, 2)
    goto SYSTEM_START
ADD:
    return $53[1] + $53[2]
)";

struct Reader {
    const char* file;
    // Whether the engine accepts the bytes (without reporting).
    std::function<bool(ByteSpan, ErrorReporter&)> engineAccepts;
    // Whether the shared record reader read every record.
    std::function<bool(ByteSpan)> complete;
};

template <class Parsed>
bool accepted(const std::optional<Parsed>& parsed, const test::RecordingErrors& log) {
    return parsed.has_value() && log.errors.empty();
}

TEST(CompiledSetReaders, EngineRefusesExactlyTheFilesTheListingFindsCutShort) {
    const qvasm::Assembly set = qvasm::assembleToMemory(kSource);
    ASSERT_TRUE(set.ok) << set.errorText();
    const std::vector<Reader> readers = {
        {"qvbin\\qvt.qbn",
         [](ByteSpan b, ErrorReporter& e) {
             return SlotCount::parse(b, {"t", e}).has_value();
         },
         [](ByteSpan b) { return readSlotCountFile(b).complete; }},
        {"qvbin\\qvt_list.qbn",
         [](ByteSpan b, ErrorReporter& e) {
             return ScriptList::parse(b, {"t", e}).has_value();
         },
         [](ByteSpan b) { return readScriptListFile(b).complete; }},
        {"qvbin\\qvv.qbn",
         [](ByteSpan b, ErrorReporter& e) { return VariableDefinitions::parse(b, 5000, e).has_value(); },
         [](ByteSpan b) { return readVariableFile(b).complete; }},
        {"qvbin\\qvl.qbn",
         [](ByteSpan b, ErrorReporter& e) {
             return LabelTable::parse(b, {"t", e}).has_value();
         },
         [](ByteSpan b) { return readLabelFile(b).complete; }},
        {"qvbin\\qve.qbn", [](ByteSpan b, ErrorReporter&) { return ErrorTextTable::parse(b).has_value(); },
         [](ByteSpan b) { return readErrorTextFile(b, ErrorTextTable::kMaxRecords).complete; }},
        {"qvbin\\qvcfg.qbn",
         [](ByteSpan b, ErrorReporter& e) {
             EngineConfig config;
             return loadEngineConfiguration(b, 1920, 1080, config, e) == 0;
         },
         [](ByteSpan b) { return readConfigFile(b).complete; }},
    };
    for (const Reader& reader : readers) {
        const auto file = set.files.find(reader.file);
        ASSERT_NE(file, set.files.end()) << reader.file;
        const Bytes& bytes = file->second;
        for (std::size_t length = 0; length <= bytes.size(); ++length) {
            const ByteSpan cut(bytes.data(), length);
            test::RecordingErrors log;
            const bool engine = reader.engineAccepts(cut, log) && log.errors.empty();
            EXPECT_EQ(engine, reader.complete(cut)) << reader.file << " cut to " << length << " bytes";
        }
        // Whole, both read it; with a byte more, the listing names the byte and the engine does not mind.
        EXPECT_TRUE(reader.complete(ByteSpan(bytes.data(), bytes.size()))) << reader.file;
        Bytes longer = bytes;
        longer.push_back(0);
        test::RecordingErrors log;
        EXPECT_TRUE(reader.engineAccepts(ByteSpan(longer.data(), longer.size()), log)) << reader.file;
    }
}

TEST(CompiledSetReaders, ListingNamesTheProblemsTheEngineRefuses) {
    // Script list: an entry numbering a script beyond the count, then the same list cut short in a later
    // entry; the engine reports the number first, as it comes first in the file.
    ScriptListFile list;
    list.entries = {{0, "a.src", {}}, {7, "b.src", {}}, {1, "c.src", {}}};
    ByteWriter w;
    w.u32(0).u32(0).u32(3);
    for (const ScriptListEntry& e : list.entries) {
        w.u32(e.number).u32(static_cast<std::uint32_t>(e.name.size())).text(e.name);
        for (std::uint32_t v : e.values) w.u32(v);
    }
    const Bytes bytes = w.take();
    const ScriptListReading reading = readScriptListFile(ByteSpan(bytes.data(), bytes.size()));
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(reading.problems[0], "qvt_list.qbn: entry 1 has script number 7, not below the count 3");
    test::RecordingErrors log;
    EXPECT_FALSE(ScriptList::parse(ByteSpan(bytes.data(), bytes.size() - 1), {"t", log}));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].code, error_code::kScriptNumber);
}

}  // namespace
}  // namespace qalen
