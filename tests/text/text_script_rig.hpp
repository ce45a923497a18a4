// The script rig with the text subsystem installed on a stand-in rasteriser: two faces, a fixed-pitch
// Japanese "ＭＳ ゴシック" (the default) and a proportional "Fake Sans". The rig's host only counts the
// thread walk's requests to empty the message; the engine's emptying is tested in whole runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/assembled_script_fixture.hpp"
#include "text/commands/text_commands.hpp"
#include "text/fake_rasterizer.hpp"
#include "text/text_service.hpp"

namespace qalen::test {

class TextScriptRig {
  public:
    TextScriptRig() {
        auto raster = std::make_unique<FakeRasterizer>();
        rasterizer = raster.get();
        text.init({fakeFace(cp("ＭＳ ゴシック"), 0, 0), fakeFace("Fake Sans", 1, 1)}, std::move(raster));
        text::installTextCommands(rig.machine.commands, rig.machine.services, rig.machine.variables.system(),
                                  text);
    }

    static constexpr std::string_view kDeclarations =
        "var int i @1000\nvar text t @1001\nvar text c @1002\nvar int j @1003\n";

    // Loads `body` as SYSTEM_START's statements (after the declarations and `extra`).
    bool load(const std::string& body, const std::string& extra = "") {
        return rig.loadSource(std::string(kDeclarations) + extra + "script \"main.src\"\nSYSTEM_START:\n" +
                              body);
    }

    AssembledScriptRig rig;
    text::TextService text{rig.errors};
    FakeRasterizer* rasterizer = nullptr;
};

}  // namespace qalen::test
