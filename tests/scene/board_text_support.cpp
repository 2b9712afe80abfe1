// The well-as-text fixture of the engine tests, linked into the scene tests.
#include "tests/engine/board_text_support.cpp"
