// wrenpost-cli-full: the command line with every command run in this process, the
// heavy libraries linked. wrenpost-cli starts it for the commands that need them.
#include "cli/cli_app.h"

int main(int argc, char** argv) { return lark::cli::CliMain(lark::cli::Commands(), argc, argv); }
