#include <malloc.h>

#include "app/main_entry.h"

int main(int argc, char** argv) {
    // The heap grows in steps large enough for start-up and keeps what it
    // took: one request to the system for the first frame's memory instead
    // of several, and none to give a little back between two frames.
    mallopt(M_TOP_PAD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
    return app::tolvaneMain(argc, argv);
}
