#pragma once

// Asks the GetDP solver which processor core its OpenBLAS library chose and
// prints "GetDP CPU info : [ <lines> ]" ("<no-info>" when nothing matched).
// Sets OPENBLAS_VERBOSE=2 for the process first.
void printGetDpCpuInfo();
