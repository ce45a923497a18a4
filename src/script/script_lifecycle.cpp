#include "script/script_lifecycle.hpp"

namespace qalen::script {

void initScriptTables(Engine&) {}
bool loadCompiledScripts(Engine&) {
    return true;
}
void resetScriptTimers(Engine&) {}
int runThreadPass(Engine&) {
    return 0;
}

}  // namespace qalen::script
