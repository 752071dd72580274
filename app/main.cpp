/*
 * Passes the command line to app::tolvaneMain and returns its result as exit status.
 */
#include "app/main_entry.h"

int main(int argc, char** argv) { return app::tolvaneMain(argc, argv); }
