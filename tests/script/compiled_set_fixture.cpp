/*
 * Builds the 121 command definitions the tests use, each named "c<id>" unless renamed, with
 * argument lists only for the ids the machine implements; run and append generate the long
 * numbered runs of arguments.
 */
#include "script/compiled_set_fixture.hpp"

namespace qalen::test {

namespace {

// Ids are inclusive: run(1, 16, "i", N) gives i1..i16, sixteen arguments of one value type with
// check kind 0.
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

std::vector<CommandSpec> machineCommands() {
    // Value type codes as written into the catalogue: N numeric, T text, R raw.
    constexpr std::uint8_t N = 0, T = 1, R = 2;
    // Every id from 0 to 120 gets an entry, so any command byte up to 120 has a definition even
    // with no arguments.
    std::vector<CommandSpec> c(121);
    for (std::size_t i = 0; i < c.size(); ++i) c[i].name = std::string("c").append(std::to_string(i));
    c[1].arguments = {{"path", T, 0}, {"number", N, 12}};
    c[11].arguments = {{"cond", N, 0}, {"next", R, 0}};
    c[28].arguments = {{"fps", N, 2}, {"skip", N, 3}};
    c[42] = {"jump", {{"label", R, 0}}};
    c[43].name = "call";
    c[43].arguments = {{"label", T, 0}};
    // The call then has i1..i16, d17..d32 and t33..t48 after its label: 49 arguments.
    append(c[43].arguments, run(1, 16, "i", N));
    append(c[43].arguments, run(17, 32, "d", R));
    append(c[43].arguments, run(33, 48, "t", T));
    c[44] = {"blockstart", {{"cond", N, 0}, {"next", R, 0}, {"end", R, 0}}};
    // The chained assignment gives all four commands the same list.
    c[46].arguments = c[47].arguments = c[56].arguments = c[57].arguments = {{"count", N, 0}};
    c[50].arguments = {{"target", R, 0}, {"value", N, 0}};
    c[52].arguments = {{"label", T, 0}, {"result", N, 0}};
    c[53].arguments = {{"target", R, 0}, {"value", R, 0}};
    c[55] = {"loopstart", {{"count", N, 0}, {"end", R, 0}}};
    c[25].arguments = {{"target", R, 0}, {"value", R, 0}};
    c[92].arguments = {{"target", R, 0}, {"value", T, 0}};
    c[79].name = "return";
    // These runs start at 0: i0..i15, d16..d31, t32..t47, 48 arguments.
    c[79].arguments = run(0, 15, "i", N);
    append(c[79].arguments, run(16, 31, "d", R));
    append(c[79].arguments, run(32, 47, "t", T));
    c[95].name = "thread";
    c[95].arguments = {{"path", T, 0}, {"enableda", N, 0}, {"enabledb", N, 0}, {"order", N, 0}};
    // p4..p33 follow the four leading arguments; with the four trailing ones the thread has 38.
    append(c[95].arguments, run(4, 33, "p", N));
    append(c[95].arguments, {{"label", T, 0}, {"state", T, 0}, {"a36", N, 0}, {"runnow", N, 0}});
    c[96] = {"threadend", {{"path", T, 0}}};
    c[97].name = "threadinfo";
    c[97].arguments = {{"path", T, 0}};
    append(c[97].arguments, run(1, 19, "q", N));
    c[104] = {"wait", {{"frames", N, 0}, {"ms", N, 0}}};
    // A prepare-only command whose argument k has check kind k.
    c[66].name = "checks";
    for (int k = 0; k <= 28; ++k)
        c[66].arguments.push_back({std::string("a").append(std::to_string(k)), N, std::uint8_t(k)});
    c[88].arguments = {{"value", N, 0}, {"flag", N, 3}};
    return c;
}

}  // namespace qalen::test
