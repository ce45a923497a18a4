#include "core/pending_modules.hpp"

#include "core/engine.hpp"

namespace qalen::pending {

namespace {

// Until the error texts are in: the code and the stop flag reach the sink, without a text.
class CodeOnlyErrorReporter : public ErrorReporter {
  public:
    explicit CodeOnlyErrorReporter(Engine& engine) : engine_(engine) {}
    using ErrorReporter::report;
    void report(int code, const std::vector<ErrorArg>&, bool stop) override {
        engine_.globals.quitRequested = stop ? 1 : 0;
        engine_.sink.numberedError(ReportedError{code, "", stop, "", 0});
    }

  private:
    Engine& engine_;
};

}  // namespace

AppendedCheck checkAppendedData(Engine&) {
    return AppendedCheck::NothingAppended;
}
void readUserSettings(Engine&) {}
void installErrorReporter(Engine& engine) {
    engine.errorReporter = std::make_unique<CodeOnlyErrorReporter>(engine);
}
bool loadSupportLibraries(Engine&) {
    return true;
}
bool openPackSet(Engine&) {
    return true;
}
bool releaseMode(const Engine&) {
    return false;
}

int loadEngineConfiguration(Engine& engine) {
    engine.display.view.configuredWidth = 640;
    engine.display.view.configuredHeight = 480;
    engine.display.windows[0].width = 640;
    engine.display.windows[0].height = 480;
    engine.display.windows[0].title.assign(1, ' ');
    return 0;
}

void createRootObjects(Engine&) {}
std::string libraryNoticeText() {
    return "(library notices)";
}

}  // namespace qalen::pending
