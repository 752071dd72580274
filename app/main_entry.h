#pragma once

namespace app {

// The program's entry: start-up, the message loop, the end of the run.
int tolvaneMain(int argc, char** argv);

}  // namespace app
