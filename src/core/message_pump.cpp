#include "core/message_pump.hpp"

#include "core/engine.hpp"
#include "display/display_service.hpp"

namespace qalen {

bool pumpMessages(Engine& engine) {
    platform::InputEvent event;
    while (engine.platform.input->poll(event)) engine.display().postInputEvent(event);

    // The frame cycle runs on this thread, so messages may always be taken here (a separate frame thread
    // would allow it only while that thread waits in its pacing).
    Message message;
    while (engine.messageQueue.take(message)) {
        if (message.id == WM_QUIT) {
            engine.globals.runFlag = 0;
            engine.process.exitCode = static_cast<int>(message.wParam);
            break;
        }
        engine.display().windowProc(message);
    }
    return engine.globals.runFlag != 0;
}

}  // namespace qalen
