// Placeholder demo until the grid and the host's windows exist.
#include <cstdio>

int main() {
    std::puts("orvdbgrid-demo: the grid is not built yet");
    return 0;
}
