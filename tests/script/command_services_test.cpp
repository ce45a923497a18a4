// A subsystem's command handler runs against the service its subsystem provided, found by type through the
// machine: here a stand-in service that records what the handler did with its arguments.
#include <gtest/gtest.h>

#include "script/arguments.hpp"
#include "script/assembled_script_fixture.hpp"
#include "script/command_services.hpp"

namespace qalen::test {
namespace {

struct RecordingLayers {
    int calls = 0;
    std::int64_t lastX = 0;
};

// The shape of every subsystem handler: prepare the arguments, then work on the subsystem's service.
int recordLayer(ScriptMachine& m) {
    if (prepareArguments(m) != 0) return -1;
    RecordingLayers& layers = m.services.get<RecordingLayers>();
    layers.calls += 1;
    layers.lastX = m.args.integer(m.args.position(4));
    return 0;
}

TEST(CommandServices, AHandlerReachesTheServiceItsSubsystemProvided) {
    RecordingLayers layers;
    runAssembledCases("",
                      {{"two layer commands",
                        "    layer path=\"bg\", x=12\n    layer path=\"bg\", x=34\n    wait frames=1000\n",
                        {},
                        {},
                        {},
                        1,
                        {},
                        [&layers](AssembledScriptRig& rig) {
                            rig.machine.services.provide(layers);
                            rig.machine.commands.slots[1] = recordLayer;
                        }}});
    EXPECT_EQ(layers.calls, 2);
    EXPECT_EQ(layers.lastX, 34);
}

TEST(CommandServices, ProvidingAgainReplacesAndUnknownTypesAreAbsent) {
    CommandServices services;
    RecordingLayers first, second;
    EXPECT_EQ(services.find<RecordingLayers>(), nullptr);
    services.provide(first);
    services.provide(second);
    EXPECT_EQ(&services.get<RecordingLayers>(), &second);
    EXPECT_EQ(services.find<int>(), nullptr);
}

}  // namespace
}  // namespace qalen::test
