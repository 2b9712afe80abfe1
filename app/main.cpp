#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("qvrn: the connection, scene and play screen are not built yet\n");
    return 0;
}
