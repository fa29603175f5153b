// A library that is not the program's: loading it runs its constructor, which
// leaves a mark (the file TOLVAR_FOREIGN_MARK names), so a test sees whether a
// working directory made the program run code it did not consent to.
#include <cstdio>
#include <cstdlib>

namespace {
__attribute__((constructor)) void leaveMark()
{
    const char* path = std::getenv("TOLVAR_FOREIGN_MARK");
    if (!path)
        return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fputs("foreign code ran\n", f);
        std::fclose(f);
    }
}
}  // namespace
