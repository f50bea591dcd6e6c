// wrenpost-cli: every command; publish, check-server and export are run by
// wrenpost-cli-full beside it (cli/companion.h).
#include "cli/companion.h"

int main(int argc, char** argv) { return lark::cli::CliMain(lark::cli::LeanCommands(), argc, argv); }
