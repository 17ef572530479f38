/*
 * Hands the arguments to RunWindow, whose result becomes the exit code.
 */
#include "app/launch.h"

int main(int argc, char* argv[]) { return kvx::RunWindow(argc, argv); }
