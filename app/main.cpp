#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("qvrn: nothing to show yet\n");
    return 0;
}
