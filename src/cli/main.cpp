// zumbrel-convert: converts a picture into text art from the command line.
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zumbrel-convert %s\n", ZUMBREL_VERSION);
            return 0;
        }
    }
    std::printf("Usage: zumbrel-convert [OPTIONS] PICTURE\n");
    return 0;
}
