# The host with clang instead of GCC: another compiler's code generation and
# constant folding over the same sources and the same C++ library.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
