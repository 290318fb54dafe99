/*
 * Prints one notice to standard output and exits with status 0.
 */
#include <cstdio>

int main()
{
    std::puts("kvo-tarvo: the main window is not there yet.");
    return 0;
}
