// tavin-mesh: meshes CAD files from the command line (see MeshCommand.h).
#include "app/MeshCommand.h"

#include <iostream>

#include <unistd.h>

int main(int argc, char** argv)
{
    // Streams of their own on the standard streams' buffers: the command
    // holds back what the libraries print on std::cout and std::cerr.
    std::ostream out(std::cout.rdbuf());
    std::ostream err(std::cerr.rdbuf());
    return runMeshCommand(argc, argv, out, err, isatty(STDOUT_FILENO) == 1);
}
