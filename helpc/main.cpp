// helpc: the help compiler. Turns the plain-text help source into the
// compressed help file, or names the first line it cannot take.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "helpc/help_encoder.h"
#include "helpc/help_source.h"

// The exit status is 2 for a wrong argument count, 1 for a failed step and 0 once the output is
// written. The output is opened only after the source has been accepted and coded, so a source
// with an error leaves an earlier output file as it was.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: helpc SOURCE.txt OUTPUT.hlp\n");
        return 2;
    }
    const std::string sourceName = argv[1], outputName = argv[2];
    std::ifstream in(sourceName, std::ios::binary);
    if (!in.is_open()) {
        std::fprintf(stderr, "helpc: cannot open %s\n", sourceName.c_str());
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "helpc: cannot read %s\n", sourceName.c_str());
        return 1;
    }
    const helpc::HelpText help = helpc::prepareHelpSource(bytes);
    if (help.error) {
        std::fprintf(stderr, "helpc: %s:%d: %s\n", sourceName.c_str(), help.error->line, help.error->message.c_str());
        return 1;
    }
    const std::string coded = helpc::encodeHelpText(help.text);
    std::ofstream out(outputName, std::ios::binary | std::ios::trunc);
    out.write(coded.data(), static_cast<std::streamsize>(coded.size()));
    out.close();
    // Closing flushes the stream's buffer, so this one test after it catches a failed open, a
    // failed write and a failure that shows only in the last flush.
    if (!out) {
        std::fprintf(stderr, "helpc: cannot write %s\n", outputName.c_str());
        // Without this a partly written help file could be left behind.
        std::remove(outputName.c_str());
        return 1;
    }
    return 0;
}
