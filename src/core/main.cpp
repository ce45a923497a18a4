// Process entry of the engine.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: qalen [options] [GAME_FOLDER] [-- args for the scripts]\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("qalen %s\n", QALEN_VERSION);
            return 0;
        }
    }
    return 0;
}
