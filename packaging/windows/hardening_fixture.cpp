// A program with a local array filled from outside, which
// -fstack-protector-strong guards with a canary: the stack protector's
// check reads whether its runtime came into the program.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    char name[64];
    std::strncpy(name, argc > 0 ? argv[0] : "", sizeof name - 1);
    name[sizeof name - 1] = '\0';
    std::puts(name);
    return 0;
}
