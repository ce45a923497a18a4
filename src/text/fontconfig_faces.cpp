/*
 * Asks fontconfig for every scalable font and reduces the result to one InstalledFamily per CP932
 * family name. Each font pattern supplies its family names, the name shown to scripts, file, face
 * index, pitch and Japanese coverage. When several patterns share a name, a distance from an
 * upright regular face decides which one stands for it. The map keyed by name keeps the winners
 * and returns them in name order.
 */
#include "text/fontconfig_faces.hpp"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "base/cp932.hpp"

namespace qalen::text {

namespace {

// These deleters let unique_ptr release each fontconfig object on every return path.
struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Gives an empty string when the n-th value is absent, which ends the name loop in shown_name.
std::string string_of(const FcPattern* p, const char* object, int n) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, n, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

int integer_of(const FcPattern* p, const char* object, int fallback) {
    int value = 0;
    return FcPatternGetInteger(p, object, 0, &value) == FcResultMatch ? value : fallback;
}

struct Candidate {
    InstalledFamily family;
    int distance = 0;  // from an upright regular face; the smallest wins
};

// The name scripts see: the family's Japanese name when it has one, else its first name.
std::string shown_name(const FcPattern* p, std::vector<std::string>& names) {
    std::string japanese;
    for (int n = 0;; ++n) {
        std::string name = string_of(p, FC_FAMILY, n);
        if (name.empty()) break;
        // FC_FAMILYLANG holds the language of each family name at the same index, so the first
        // name tagged ja is taken.
        if (japanese.empty() && string_of(p, FC_FAMILYLANG, n) == "ja") japanese = name;
        names.push_back(std::move(name));
    }
    if (!japanese.empty()) return japanese;
    return names.empty() ? std::string() : names.front();
}

}  // namespace

std::vector<InstalledFamily> list_installed_families() {
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) return {};
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    // Only scalable fonts are listed, because the rasteriser works from outlines.
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(
        FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_LANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config.get(), pattern.get(), objects.get()));
    if (!fonts) return {};

    std::map<std::string, Candidate> byName;  // keyed by the CP932 name
    for (int i = 0; i < fonts->nfont; ++i) {
        const FcPattern* p = fonts->fonts[i];
        Candidate c;
        const std::string utf8 = shown_name(p, c.family.names);
        std::optional<std::string> name = cp932::fromUtf8(utf8);
        if (utf8.empty() || !name) continue;
        c.family.face.name = *name;
        c.family.face.file = string_of(p, FC_FILE, 0);
        c.family.face.index = integer_of(p, FC_INDEX, 0);
        // A pattern without spacing counts as proportional; mono, dual and charcell count as fixed
        // pitch.
        const int spacing = integer_of(p, FC_SPACING, FC_PROPORTIONAL);
        c.family.face.proportional =
            spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL ? 0 : 1;
        FcLangSet* langs = nullptr;
        const bool japanese = FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch &&
                              FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
        c.family.face.japanese = japanese ? 0 : 1;
        // Bold weight 200 against regular 80 gives 120, and any slant other than roman adds 1000,
        // so an upright bold face beats an italic regular one.
        c.distance = std::abs(integer_of(p, FC_WEIGHT, FC_WEIGHT_REGULAR) - FC_WEIGHT_REGULAR) +
                     (integer_of(p, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN ? 1000 : 0);
        auto [it, inserted] = byName.try_emplace(c.family.face.name, c);
        if (inserted) continue;
        Candidate& kept = it->second;
        if (c.distance < kept.distance ||
            (c.distance == kept.distance && c.family.face.file < kept.family.face.file)) {
            // The winner also takes the names collected so far, so those names still find this
            // family.
            c.family.names.insert(c.family.names.end(), kept.family.names.begin(), kept.family.names.end());
            kept = std::move(c);
        }
    }
    std::vector<InstalledFamily> families;
    // std::map iterates in byte order of the CP932 names, which becomes the order of the result.
    for (auto& [name, candidate] : byName) families.push_back(std::move(candidate.family));
    return families;
}

}  // namespace qalen::text
