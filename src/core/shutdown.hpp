// Orderly shutdown: every subsystem released once, in the reverse spirit of start-up.
#pragma once

namespace qalen {

class Engine;

void shutdownEngine(Engine& engine);

}  // namespace qalen
