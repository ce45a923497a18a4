/*
 * Sets up the rig's error routing and builds a compiled set from programs written instruction by
 * instruction, then loads it and drives frames. The constructor links the error log to the host
 * and the composer and gives the composer the machine for locations. It then defines the system
 * variables with the rig as their context. loadPrograms writes every qvbin file into the in-memory
 * file map before calling loadAll, so the machine reads only the files built here. frame repeats
 * thread passes while a rerun is requested.
 */
#include "script/assembled_script_fixture.hpp"

#include "base/cp932.hpp"
#include "script/compiled_file_names.hpp"

namespace qalen::test {

// These links must be set before anything reports. Without them, a stop report would not set the
// host's error stop and would not be composed.
AssembledScriptRig::AssembledScriptRig() {
    errors.host = &host;
    errors.composer = &composer;
    composer.setLocationProvider(&machine);
    defineBuiltinSystemVariables(machine.variables.system(), *this);
}

bool AssembledScriptRig::loadPrograms(std::vector<ProgramBuilder> programs) {
    // A minimal error-text file is built in place, so the set loads without one from the
    // assembler.
    files.files["qvbin\\qve.qbn"] = [] {
        ByteWriter w;
        w.text("QVE ").u32(1).u32(0).u32(0);
        return w.take();
    }();
    files.files["qvbin\\qvc.qbn"] = catalogueFile(commands);
    files.files["qvbin\\qvt.qbn"] = slotCountFile(1300);
    std::vector<ListEntry> list;
    std::vector<LabelSpec> labels;
    for (std::size_t n = 0; n < programs.size(); ++n) {
        ProgramBuilder& p = programs[n];
        // Each program is resolved before its labels and code are read. Its labels are tagged with
        // its index, which is also its script number.
        p.resolve();
        list.push_back({static_cast<std::uint32_t>(n), p.name()});
        for (const auto& [name, index] : p.labels()) labels.push_back({name, index, std::uint16_t(n)});
        files.files[compiledScriptFileName(static_cast<std::uint32_t>(n))] =
            scriptFile(p.code(), p.data(), testKey());
    }
    files.files["qvbin\\qvt_list.qbn"] = scriptListFile(list);
    files.files["qvbin\\qvl.qbn"] = labelFile(labels);

    std::vector<DefinitionSpec> defs;
    for (std::uint16_t n = 1000; n < 1020; ++n) defs.push_back({.number = n, .kind = 1});
    for (std::uint16_t n = 1100; n < 1105; ++n) defs.push_back({.number = n, .kind = 2});
    for (std::uint16_t n = 1200; n < 1205; ++n)
        defs.push_back({.number = n, .kind = 3, .text = expressionBytes(text(""))});
    defs.push_back({.number = 1300, .kind = 1, .dims = {4, 3}});
    // The call and thread system variables, with the kinds the compiler gives them.
    auto system = [&](std::uint16_t number, std::uint8_t kind, std::vector<std::uint32_t> dims = {}) {
        DefinitionSpec d{.scope = 3, .number = number, .kind = kind, .dims = std::move(dims)};
        if (kind == 3) d.text = expressionBytes(text(""));
        defs.push_back(d);
    };
    system(48, 1);
    for (std::uint16_t n : {53, 56, 60, 63, 67}) system(n, 1, {17});
    for (std::uint16_t n : {54, 61, 68}) system(n, 2, {17});
    for (std::uint16_t n : {55, 62, 69}) system(n, 3, {17});
    for (std::uint16_t n : {57, 58, 59, 64, 65, 66, 110}) system(n, 1);
    files.files["qvbin\\qvv.qbn"] = variableFile(defs);
    return machine.loadAll();
}

std::vector<std::string> AssembledScriptRig::composedTexts() const {
    std::vector<std::string> out;
    for (const ReportedError& e : composed.errors) out.push_back(cp932::toUtf8(e.text));
    return out;
}

void AssembledScriptRig::frame() {
    ++frameNumber;
    // At least one pass runs. The rerun flag is cleared before each pass, so only a request made
    // during that pass repeats it. A quit ends the frame even if a rerun was requested.
    do {
        host.rerun = false;
        ++host.passes;
        (void)runThreadPass(machine);
        if (host.quitting()) return;
    } while (host.rerun);
}

}  // namespace qalen::test
