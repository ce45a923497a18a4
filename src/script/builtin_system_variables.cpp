/*
 * Fills a SystemVariables table with the numbered system variables the script machine answers
 * itself. Each is a reader lambda, plus a writer for call parameters, that asks the
 * SystemVariableContext at read time instead of copying values in. defineBuiltinSystemVariables
 * first marks as pending every number in kSystemVariableRanges that another subsystem owns, then
 * installs the machine's own readers. Call parameters and return values share one helper that lays
 * out seven consecutive numbers. The lambdas capture the context by reference, so the context must
 * outlive the table.
 */
#include "script/builtin_system_variables.hpp"

#include <numbers>

#include "script/system_variable_table.hpp"

namespace qalen {

namespace {

// A 1-based value index k as an array index, or -1 when outside 1..16.
int valueIndex(std::int64_t k) {
    // Example: k = 1 gives index 0 and k = 16 gives 15. k = 0, 17 or any negative k gives -1, and
    // every caller then reads 0 or skips the write.
    return k >= 1 && k <= static_cast<std::int64_t>(kMaxCallValues) ? static_cast<int>(k - 1) : -1;
}

// Fields 0..7 are year, month, day, day of week, hour, minute, second and millisecond in that
// order; any other field reads 0.
std::int64_t timeField(const platform::LocalDateTime& t, std::int64_t field) {
    switch (field) {
        case 0:
            return t.year;
        case 1:
            return t.month;
        case 2:
            return t.day;
        case 3:
            return t.dayOfWeek;
        case 4:
            return t.hour;
        case 5:
            return t.minute;
        case 6:
            return t.second;
        case 7:
            return t.millisecond;
        default:
            return 0;
    }
}

// The values of a call: value k of each kind (0 or empty above the count), whether any kind of value k was
// given, and the three counts. The parameters of the current call are writable: integers with every operator,
// doubles with = += -= *= /=.
void defineCallValues(SystemVariables& table, SystemVariableContext& ctx, std::uint32_t first, bool returns) {
    // Looks the values up on every read, so a reader follows whichever call is current. A null
    // pointer, meaning no current thread, makes every reader return 0 or leave the text untouched.
    auto values = [&ctx, returns]() -> const CallValues* {
        return returns ? ctx.returnValues() : ctx.callParameters();
    };
    // Writers are only set for call parameters; for return values they are passed
    // default-constructed.
    SystemVariables::IntegerWriter integerWriter;
    SystemVariables::DoubleWriter doubleWriter;
    if (!returns) {
        integerWriter = [&ctx](std::int64_t k, std::int64_t value) {
            CallValues* v = ctx.callParameters();
            // Writes any of the 16 slots, even above integerCount, without touching the count or
            // the given flags, so a value written beyond the count still reads 0.
            if (int i = valueIndex(k); v && i >= 0) v->integers[i] = value;
        };
        doubleWriter = [&ctx](std::int64_t k, double value) {
            CallValues* v = ctx.callParameters();
            if (int i = valueIndex(k); v && i >= 0) v->doubles[i] = value;
        };
    }
    // Number first reads integer k, first + 1 double k, first + 2 text k, first + 3 whether value
    // k was given, and first + 4..6 the three counts. Example with first = 53: reading 53 with k =
    // 2 gives integers[1] when integerCount >= 2, else 0.
    table.defineInteger(
        first,
        [values](std::int64_t k) -> std::int64_t {
            const CallValues* v = values();
            int i = valueIndex(k);
            return v && i >= 0 && i < v->integerCount ? v->integers[i] : 0;
        },
        integerWriter);
    table.defineDouble(
        first + 1,
        [values](std::int64_t k) -> double {
            const CallValues* v = values();
            int i = valueIndex(k);
            return v && i >= 0 && i < v->doubleCount ? v->doubles[i] : 0.0;
        },
        doubleWriter);
    // For k outside 1..textCount, `out` is left as the caller passed it.
    table.defineText(first + 2, [values](std::int64_t k, std::string& out) {
        const CallValues* v = values();
        int i = valueIndex(k);
        if (v && i >= 0 && i < v->textCount) out = v->texts[i];
    });
    table.defineInteger(first + 3, [values](std::int64_t k) -> std::int64_t {
        const CallValues* v = values();
        int i = valueIndex(k);
        // Ignores the counts: value k counts as given by its flags alone.
        return v && i >= 0 && (v->integerGiven[i] || v->doubleGiven[i] || v->textGiven[i]) ? 1 : 0;
    });
    // The three count readers ignore their subscript.
    table.defineInteger(first + 4, [values](std::int64_t) -> std::int64_t {
        const CallValues* v = values();
        return v ? v->integerCount : 0;
    });
    table.defineInteger(first + 5, [values](std::int64_t) -> std::int64_t {
        const CallValues* v = values();
        return v ? v->doubleCount : 0;
    });
    table.defineInteger(first + 6, [values](std::int64_t) -> std::int64_t {
        const CallValues* v = values();
        return v ? v->textCount : 0;
    });
}

// Evaluated at compile time. Each range must start after the previous one ends and must not end
// before it starts, and the last must end at or below kFirstUserVariable. Example: 3..5 followed
// by 5..9 fails because 5 < next = 6.
constexpr bool rangesAscend() {
    int next = 0;
    for (const SystemVariableRange& range : kSystemVariableRanges) {
        if (range.first < next || range.last < range.first) return false;
        next = range.last + 1;
    }
    return next <= static_cast<int>(kFirstUserVariable);
}
static_assert(rangesAscend(), "system variable ranges ascend without overlaps");

// Ranges owned by neither the machine nor the variables are the ones marked pending.
bool answeredBySubsystem(const SystemVariableRange& range) {
    return range.owner != kAnsweredByMachine && range.owner != kAnsweredByVariables;
}

}  // namespace

void defineBuiltinSystemVariables(SystemVariables& table, SystemVariableContext& ctx) {
    // Numbers answered by other subsystems once they start.
    for (const SystemVariableRange& range : kSystemVariableRanges)
        if (answeredBySubsystem(range))
            for (std::uint32_t n = range.first; n <= range.last; ++n) table.definePending(n, range.owner);

    // Subscripts 0..7 read a field of the current local time and 8..15 the same field of the start
    // time, so e = 9 gives the start month; other subscripts read 0.
    table.defineInteger(0, [&ctx](std::int64_t e) -> std::int64_t {
        if (e >= 0 && e < 8) return timeField(ctx.localTime(), e);
        if (e >= 8 && e < 16) return timeField(ctx.startTime(), e - 8);
        return 0;
    });
    // Subscript 0 reads timeGetTime widened from 32 bits, and 1..4 read that script timer.
    table.defineInteger(1, [&ctx](std::int64_t e) -> std::int64_t {
        if (e == 0) return ctx.timeGetTime();
        if (e >= 1 && e <= 4) return ctx.scriptTimer(static_cast<int>(e));
        return 0;
    });
    table.defineInteger(2, [&ctx](std::int64_t) { return ctx.osVersionCode(); });
    table.defineDouble(10, [](std::int64_t) { return std::numbers::pi; });
    // Subscript 0 is the program path. k is compared as unsigned only after the sign check, so the
    // span size bounds it; k out of range leaves `out` unchanged.
    table.defineText(12, [&ctx](std::int64_t k, std::string& out) {
        std::span<const std::string> args = ctx.arguments();
        if (k >= 0 && static_cast<std::uint64_t>(k) < args.size()) out = args[static_cast<std::size_t>(k)];
    });
    table.defineInteger(13, [&ctx](std::int64_t) -> std::int64_t { return ctx.argumentCount(); });
    table.defineInteger(48, [&ctx](std::int64_t) { return ctx.innermostLoopCounter(); });
    table.defineInteger(49, [](std::int64_t) -> std::int64_t { return 999; });

    // Parameters at 53..59 and return values at 60..66 use the same seven-number layout.
    defineCallValues(table, ctx, 53, false);  // 53..59
    defineCallValues(table, ctx, 60, true);   // 60..66
    // Thread parameters have no counts or given flags: any index 1..16 reads its slot, and they
    // are defined without a writer.
    table.defineInteger(67, [&ctx](std::int64_t k) -> std::int64_t {
        const ThreadParameters* p = ctx.threadParameters();
        int i = valueIndex(k);
        return p && i >= 0 ? p->integers[i] : 0;
    });
    table.defineDouble(68, [&ctx](std::int64_t k) -> double {
        const ThreadParameters* p = ctx.threadParameters();
        int i = valueIndex(k);
        return p && i >= 0 ? p->doubles[i] : 0.0;
    });
    table.defineText(69, [&ctx](std::int64_t k, std::string& out) {
        const ThreadParameters* p = ctx.threadParameters();
        if (int i = valueIndex(k); p && i >= 0) out = p->texts[i];
    });

    table.defineInteger(108, [](std::int64_t) -> std::int64_t { return 555; });
    table.defineInteger(109, [&ctx](std::int64_t) { return static_cast<std::int64_t>(ctx.frameCount()); });
    table.defineInteger(110,
                        [&ctx](std::int64_t) { return static_cast<std::int64_t>(ctx.threadPassCount()); });
    // Reads the same value as number 1 with subscript 1.
    table.defineInteger(111, [&ctx](std::int64_t) { return ctx.scriptTimer(1); });
    table.defineInteger(124, [&ctx](std::int64_t) { return ctx.scriptListValue(); });
    // A one-character text whose character code is the subscript: one byte below 256, else lead and trail
    // byte.
    table.defineText(127, [](std::int64_t code, std::string& out) {
        // Only the low 16 bits of the subscript count. Example: 0x82A0 appends 0x82 then 0xA0,
        // 0x41 appends one byte, and 0x10041 is cut to 0x41.
        auto c = static_cast<std::uint16_t>(code);
        if (c >= 0x100) out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    });
    table.defineText(129, [](std::int64_t, std::string& out) { out = "S0"; });
    // The reader writes nothing, so number 130 reads whatever text the caller started with.
    table.defineText(130, [](std::int64_t, std::string&) {});
}

}  // namespace qalen
