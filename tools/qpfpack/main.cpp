// qpfpack command line. Its work arrives with its own module; for now it documents itself.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: qpfpack COMMAND ...\n");
        return 0;
    }
    std::fprintf(stderr, "qpfpack: not available yet in this build\n");
    return 2;
}
