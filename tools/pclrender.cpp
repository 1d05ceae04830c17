// pclrender: runs engine::RunInterpreter over a gpcl6-style argument vector,
// for benchmarks and manual checks, e.g.
//   pclrender -dNOPAUSE -sDEVICE=bmp16m -r300 -sOutputFile=page_%04d.bmp in.pcl
// Exits with 0 when the interpreter returned 0, else 1.
#include "engine/interpreter/entry.h"

int main(int argc, char** argv) {
    return engine::RunInterpreter({.arguments = {argv, argv + argc}}) == 0 ? 0 : 1;
}
