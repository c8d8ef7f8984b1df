#include <cstdio>

int main()
{
    std::puts("VELDRIX: the data core is built; the windows are not built yet.");
    return 0;
}
