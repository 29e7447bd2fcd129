// Entry point: parses the command line, picks a backend and runs the game.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kestra %s\n", KESTRA_VERSION);
      return 0;
    }
  }
  std::fprintf(stderr, "kestra: the application shell is not built yet\n");
  return 1;
}
