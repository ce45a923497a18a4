/*
 * Builds the command table the machine tests use and the rig that turns ProgramBuilder programs
 * into an in-memory compiled set, loads it into the ScriptMachine and drives it frame by frame.
 * load writes every file of the set into the rig's file map, then calls the machine's loadAll.
 * frame runs thread passes on the fake host for as long as a pass asks for a rerun. The
 * constructor links the error log to the host and the composer, and registers the built-in system
 * variables against the rig itself.
 */
#include "script/machine_fixture.hpp"

#include "base/cp932.hpp"
#include "script/compiled_file_names.hpp"

namespace qalen::test {

namespace {

// Yields one spec per id from first to last inclusive, named prefix plus id, all of one type with
// check kind 0; run(1, 16, "i", N) gives i1..i16, and first > last gives nothing.
std::vector<ArgumentSpec> run(int first, int last, const std::string& prefix, std::uint8_t type) {
    std::vector<ArgumentSpec> out;
    for (int id = first; id <= last; ++id)
        out.push_back({std::string(prefix).append(std::to_string(id)), type, 0});
    return out;
}

void append(std::vector<ArgumentSpec>& to, std::vector<ArgumentSpec> more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

// Every one of the 121 ids first gets a placeholder name "c<id>", so each id is defined even
// without arguments. The third field of an argument is its check kind.
std::vector<CommandSpec> machineCommands() {
    constexpr std::uint8_t N = 0, T = 1, R = 2;
    std::vector<CommandSpec> c(121);
    for (std::size_t i = 0; i < c.size(); ++i) c[i].name = std::string("c").append(std::to_string(i));
    c[1].arguments = {{"path", T, 0}, {"number", N, 12}};
    c[11].arguments = {{"cond", N, 0}, {"next", R, 0}};
    c[28].arguments = {{"fps", N, 2}, {"skip", N, 3}};
    c[42] = {"jump", {{"label", R, 0}}};
    c[43].name = "call";
    c[43].arguments = {{"label", T, 0}};
    // The numbered suffixes continue across groups so each equals the argument's position: label
    // is 0, i1..i16 are 1..16, d17..d32 are 17..32 and t33..t48 are 33..48. The same holds for
    // return (0..47), thread (p4 follows four named arguments) and threadinfo (q1 follows path).
    append(c[43].arguments, run(1, 16, "i", N));
    append(c[43].arguments, run(17, 32, "d", R));
    append(c[43].arguments, run(33, 48, "t", T));
    c[44] = {"blockstart", {{"cond", N, 0}, {"next", R, 0}, {"end", R, 0}}};
    // The chained assignment gives all four commands the same single count argument.
    c[46].arguments = c[47].arguments = c[56].arguments = c[57].arguments = {{"count", N, 0}};
    c[50].arguments = {{"target", R, 0}, {"value", N, 0}};
    c[52].arguments = {{"label", T, 0}, {"result", N, 0}};
    c[53].arguments = {{"target", R, 0}, {"value", R, 0}};
    c[55] = {"loopstart", {{"count", N, 0}, {"end", R, 0}}};
    c[25].arguments = {{"target", R, 0}, {"value", R, 0}};
    c[92].arguments = {{"target", R, 0}, {"value", T, 0}};
    c[79].name = "return";
    c[79].arguments = run(0, 15, "i", N);
    append(c[79].arguments, run(16, 31, "d", R));
    append(c[79].arguments, run(32, 47, "t", T));
    c[95].name = "thread";
    c[95].arguments = {{"path", T, 0}, {"enableda", N, 0}, {"enabledb", N, 0}, {"order", N, 0}};
    append(c[95].arguments, run(4, 33, "p", N));
    append(c[95].arguments, {{"label", T, 0}, {"state", T, 0}, {"a36", N, 0}, {"runnow", N, 0}});
    c[96] = {"threadend", {{"path", T, 0}}};
    c[97].name = "threadinfo";
    c[97].arguments = {{"path", T, 0}};
    append(c[97].arguments, run(1, 19, "q", N));
    c[104] = {"wait", {{"frames", N, 0}, {"ms", N, 0}}};
    // A prepare-only command whose argument k has check kind k.
    c[66].name = "checks";
    // Inclusive bounds give 29 arguments, a0..a28.
    for (int k = 0; k <= 28; ++k)
        c[66].arguments.push_back({std::string("a").append(std::to_string(k)), N, std::uint8_t(k)});
    c[88].arguments = {{"value", N, 0}, {"flag", N, 3}};
    return c;
}

MachineRig::MachineRig() {
    errors.host = &host;
    errors.composer = &composer;
    // The composer is given the machine as its location provider, which is what lets composed
    // reports carry a location header.
    composer.setLocationProvider(&machine);
    // Passing *this routes system variable reads through the rig's SystemVariableContext
    // overrides, for example frameCount returning frameNumber.
    defineBuiltinSystemVariables(machine.variables.system(), *this);
}

bool MachineRig::load(std::vector<ProgramBuilder> programs) {
    files.files["qvbin\\qve.qbn"] = [] {
        ByteWriter w;
        w.text("QVE ").u32(1).u32(0).u32(0);
        return w.take();
    }();
    files.files["qvbin\\qvc.qbn"] = catalogueFile(commands);
    // The slot count of 1300 equals the number of the array variable defined below.
    files.files["qvbin\\qvt.qbn"] = slotCountFile(1300);
    std::vector<ListEntry> list;
    std::vector<LabelSpec> labels;
    for (std::size_t n = 0; n < programs.size(); ++n) {
        ProgramBuilder& p = programs[n];
        // Pending label indexes must be filled before code() is serialized, or those records keep
        // a length of 0.
        p.resolve();
        list.push_back({static_cast<std::uint32_t>(n), p.name()});
        // Each label is recorded with the number of the script it belongs to.
        for (const auto& [name, index] : p.labels()) labels.push_back({name, index, std::uint16_t(n)});
        files.files[compiledScriptFileName(static_cast<std::uint32_t>(n))] =
            scriptFile(p.code(), p.data(), testKey());
    }
    files.files["qvbin\\qvt_list.qbn"] = scriptListFile(list);
    files.files["qvbin\\qvl.qbn"] = labelFile(labels);

    std::vector<DefinitionSpec> defs;
    // Bounds are exclusive: integers 1000..1019, doubles 1100..1104 and texts 1200..1204, the
    // texts starting from an empty text expression.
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

// Converts each composed error's text from CP932 to UTF-8, in report order.
std::vector<std::string> MachineRig::composedTexts() const {
    std::vector<std::string> out;
    for (const ReportedError& e : composed.errors) out.push_back(cp932::toUtf8(e.text));
    return out;
}

void MachineRig::frame() {
    ++frameNumber;
    do {
        // The flag is cleared before each pass, so only a rerun requested during that pass repeats
        // it. A quit or an error stop ends the frame at once, even with a rerun pending.
        host.rerun = false;
        ++host.passes;
        (void)runThreadPass(machine);
        if (host.quitting()) return;
    } while (host.rerun);
}

}  // namespace qalen::test
