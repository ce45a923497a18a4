// Font settings (command 26) and font query (command 27).
#include <algorithm>
#include <cstdint>

#include "base/error_codes.hpp"
#include "script/arguments.hpp"
#include "script/command_rows.hpp"
#include "script/operator_apply.hpp"
#include "script/result_store.hpp"
#include "script/script_machine.hpp"
#include "text/commands/text_command_handlers.hpp"
#include "text/text_service.hpp"

namespace qalen::text {

namespace {

// Ids of the font command's arguments, used to find them in m.args; the fontinfo query has its own
// set below.
constexpr std::uint8_t kSlotId = argumentId("font", "slot");
constexpr std::uint8_t kFaceId = argumentId("font", "face");
constexpr std::uint8_t kFaceNameId = argumentId("font", "facename");
constexpr std::uint8_t kAntialiasId = argumentId("font", "antialias");
constexpr std::uint8_t kColour1Id = argumentId("font", "color1");
constexpr std::uint8_t kColour2Id = argumentId("font", "color2");
constexpr std::uint8_t kGradientId = argumentId("font", "gradient");
constexpr std::uint8_t kOrientationId = argumentId("font", "orientation");
constexpr std::uint8_t kBlendId = argumentId("font", "blend");
constexpr std::uint8_t kSizeId = argumentId("font", "size");
constexpr std::uint8_t kCellHeightId = argumentId("font", "cellheight");
constexpr std::uint8_t kBoldId = argumentId("font", "bold");

constexpr std::uint8_t kQueryFaceId = argumentId("fontinfo", "face");
constexpr std::uint8_t kQueryFaceNameId = argumentId("fontinfo", "facename");
constexpr std::uint8_t kQueryFacesId = argumentId("fontinfo", "faces");
constexpr std::uint8_t kQueryZeroId = argumentId("fontinfo", "zero");
constexpr std::uint8_t kQueryJapaneseId = argumentId("fontinfo", "japanese");
constexpr std::uint8_t kQueryWidthId = argumentId("fontinfo", "charwidth");
constexpr std::uint8_t kQueryHeightId = argumentId("fontinfo", "charheight");
constexpr std::uint8_t kQueryTextId = argumentId("fontinfo", "text");
constexpr std::uint8_t kQueryResultId = argumentId("fontinfo", "result");

// The argument's defined name for error messages, or an empty string when its record has no
// definition.
std::string nameOf(const ArgumentSlots& args, std::uint8_t id) {
    const ArgumentRecord& record = args.raw(args.position(id));
    return record.definition ? record.definition->name : std::string();
}

// Checks a 1-based face number against the face list; reports and gives false when it names no face.
bool checkFaceNumber(ScriptMachine& m, std::uint8_t id, std::int64_t n, std::size_t count) {
    // Example: with 3 faces, 0 reports below minimum 1 and 4 reports above face count 3; both give
    // false, so the caller fails the command.
    if (n < 1) {
        m.errors.report(error_code::kArgumentBelowMinimum,
                        {m.currentCommandName(), nameOf(m.args, id), n, std::int64_t{1}}, true);
        return false;
    }
    if (static_cast<std::uint64_t>(n) > count) {
        m.errors.report(error_code::kAboveFaceCount,
                        {m.currentCommandName(), nameOf(m.args, id), n, static_cast<std::int64_t>(count)},
                        true);
        return false;
    }
    return true;
}

// Applies one font command call to the selected slot's FontSettings. While slot 0 is selected,
// each change is also copied to the message mirror that fontinfo reads.
class FontSettingsCommand {
  public:
    FontSettingsCommand(ScriptMachine& m, TextService& text)
        : m_(m), fonts_(text.fonts()), mirror_(text.message().mirror) {}

    int run() {
        const ArgumentSlots& args = m_.args;
        if (auto slot = args.integerOf(kSlotId)) {
            // A slot outside 0..kFontSlotCount-1 changes nothing and fails the command.
            if (*slot < 0 || *slot >= kFontSlotCount) {
                m_.errors.report(error_code::kArgumentOutOfRange,
                                 {m_.currentCommandName(), nameOf(args, kSlotId), *slot, std::int64_t{0},
                                  std::int64_t{kFontSlotCount - 1}},
                                 true);
                return -1;
            }
            fonts_.select_slot(*slot);
        }
        FontSettings& s = fonts_.current();
        const bool mirrored = fonts_.current_slot() == 0;
        // Face numbers are 1-based in scripts and stored 0-based. A face name that find_face does
        // not match leaves the face as it was.
        if (auto n = args.integerOf(kFaceId)) {
            if (!checkFaceNumber(m_, kFaceId, *n, fonts_.faces().size())) return -1;
            s.face = static_cast<std::size_t>(*n - 1);
        }
        if (auto name = args.textOf(kFaceNameId))
            if (auto face = find_face(fonts_.faces(), *name)) s.face = *face;
        // Antialias takes the argument as given, cut to 8 bits, with no range check.
        if (auto aa = args.integerOf(kAntialiasId)) {
            s.antialias = static_cast<std::uint8_t>(*aa);
            if (mirrored) mirror_.antialias = s.antialias;
        }
        // The mirror pointer is null unless slot 0 is the slot being edited.
        apply(kColour1Id, s.colour1, 0, 0xFFFFFF, mirrored ? &mirror_.colour1 : nullptr);
        apply(kColour2Id, s.colour2, 0, 0xFFFFFF, mirrored ? &mirror_.colour2 : nullptr);
        apply(kGradientId, s.gradient, 0, 8, mirrored ? &mirror_.gradient : nullptr);
        apply(kOrientationId, s.orientation, 0, 8, mirrored ? &mirror_.orientation : nullptr);
        apply(kBlendId, s.blend, 0, 1, mirrored ? &mirror_.blend : nullptr);
        apply(kSizeId, s.size, 0, kMaxFontSize, mirrored ? &mirror_.size : nullptr);
        apply(kCellHeightId, s.cellHeight, 0, kMaxFontSize, mirrored ? &mirror_.cellHeight : nullptr);
        apply(kBoldId, s.bold, 0, 1, mirrored ? &mirror_.bold : nullptr);
        return 0;
    }

  private:
    // The argument applied within lo..hi. A value set as given is still kept within the range, since a
    // game's own argument checks may let anything through (a size of 100000 would ask for a bitmap of
    // gigabytes); colour 2 keeps -1, which means colour 1.
    template <class Field>
    void apply(std::uint8_t id, Field& field, std::int64_t lo, std::int64_t hi, Field* mirror) {
        // A position of 0 means the argument was not given, so the field is left untouched.
        const int position = m_.args.position(id);
        if (!position) return;
        const std::int64_t value = m_.args.integer(position);
        // applyArgumentWithin gets the record's extra value, the field's current value, the
        // argument and the range, and yields the next value.
        std::int64_t next =
            applyArgumentWithin(m_.args.raw(position).extra, static_cast<std::int64_t>(field), value, lo, hi);
        // Example: a colour 2 of -1 is stored as -1, while -5 becomes 0; a size above kMaxFontSize
        // becomes kMaxFontSize.
        if (!(id == kColour2Id && next == -1)) next = std::clamp(next, lo, hi);
        field = static_cast<Field>(next);
        if (mirror) *mirror = field;
    }

    ScriptMachine& m_;
    FontSystem& fonts_;
    FontMirror& mirror_;
};

// If preparing the arguments fails, the command returns -1 before any font state is touched.
int commandFont(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    TextService& text = m.services.get<TextService>();
    // run may select another slot; the reset below makes that selection last only for this call.
    const int result = FontSettingsCommand(m, text).run();
    // Slot 0 is current again after every call, a failed one too.
    text.fonts().select_slot(0);
    return result;
}

// What the font query stores: a number, a text, or nothing after an error.
struct QueryAnswer {
    std::int64_t number = 0;
    std::optional<std::string> text;
    // Set only when a face number check failed and reported the error; the command then stores
    // nothing.
    bool failed = false;
};

QueryAnswer numberAnswer(std::int64_t value) {
    QueryAnswer answer;
    answer.number = value;
    return answer;
}

// Answers from the first argument that matches, in a fixed order: any setting argument, then
// faces, zero, character width or height, and face name or japanese. With none of them the answer
// is 0.
QueryAnswer answerQuery(ScriptMachine& m, TextService& text) {
    const ArgumentSlots& args = m.args;
    const FontMirror& mirror = text.message().mirror;
    FontSystem& fonts = text.fonts();
    // Settings come from the message mirror, which holds slot 0's values, not from the selected
    // slot.
    const std::pair<std::uint8_t, std::int64_t> settings[] = {
        {argumentId("fontinfo", "antialias"), mirror.antialias},
        {argumentId("fontinfo", "color1"), mirror.colour1},
        {argumentId("fontinfo", "color2"), mirror.colour2},
        {argumentId("fontinfo", "gradient"), mirror.gradient},
        {argumentId("fontinfo", "orientation"), mirror.orientation},
        {argumentId("fontinfo", "blend"), mirror.blend},
        {argumentId("fontinfo", "size"), mirror.size},
        {argumentId("fontinfo", "cellheight"), mirror.cellHeight},
        {argumentId("fontinfo", "bold"), mirror.bold},
    };
    // A setting answers as soon as its argument is present, whatever its value.
    for (const auto& [id, value] : settings)
        if (args.has(id)) return numberAnswer(value);
    // The switches below answer only when they are 1; any other value passes on to the next one.
    if (args.integerOf(kQueryFacesId) == 1)
        return numberAnswer(static_cast<std::int64_t>(fonts.faces().size()));
    if (args.has(kQueryZeroId)) return numberAnswer(0);
    for (std::uint8_t id : {kQueryWidthId, kQueryHeightId}) {
        if (!args.has(id)) continue;
        const std::optional<std::string> sample = args.textOf(kQueryTextId);
        // Without a sample text, or with an empty one, the width or height is 0.
        if (!sample || sample->empty()) return numberAnswer(0);
        // The sample is rendered with the mirrored size, cell height, bold and antialias settings,
        // and the requested side of the result is returned.
        const CharSize size =
            fonts.render_char(*sample, 0, mirror.size, mirror.cellHeight, mirror.bold != 0, mirror.antialias);
        return numberAnswer(id == kQueryWidthId ? size.width : size.height);
    }
    for (std::uint8_t id : {kQueryFaceNameId, kQueryJapaneseId}) {
        if (args.integerOf(id) != 1) continue;
        // Without a face argument, the current face is used, turned back into a 1-based number.
        const std::int64_t n =
            args.integerOf(kQueryFaceId).value_or(static_cast<std::int64_t>(fonts.current().face) + 1);
        // The error names the face argument when it was given. Otherwise it names the switch that
        // asked, since the number then came from the current face.
        if (!checkFaceNumber(m, args.has(kQueryFaceId) ? kQueryFaceId : id, n, fonts.faces().size()))
            return {0, std::nullopt, true};
        const FontFace& face = fonts.faces()[static_cast<std::size_t>(n - 1)];
        // The face name answer is a text, so the result variable receives a string.
        if (id == kQueryFaceNameId) return {0, face.name};
        return numberAnswer(face.japanese);
    }
    return numberAnswer(0);
}

int commandFontInfo(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    TextService& text = m.services.get<TextService>();
    const QueryAnswer answer = answerQuery(m, text);
    if (answer.failed) return -1;
    // Without a result argument, the answer is computed and dropped, and the command succeeds.
    const std::optional<VariableRef> target = m.args.reportOf(kQueryResultId);
    if (!target) return 0;
    // A failed store makes the command return -1.
    const bool stored = answer.text ? storeTextResult(m.variables, *target, *answer.text)
                                    : storeIntegerResult(m.variables, *target, answer.number);
    return stored ? 0 : -1;
}

}  // namespace

// Commands 26 and 27 are bound by their slot numbers in the command table.
void installFontCommands(CommandTable& table) {
    table.slots[26] = commandFont;
    table.slots[27] = commandFontInfo;
}

}  // namespace qalen::text
