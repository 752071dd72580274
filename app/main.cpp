#include "app/main_entry.h"

int main(int argc, char** argv) { return tolvaneMain(argc, argv); }
