// A library for the binding tests: two listed exports and one that is marked
// for export but not listed, which the export list must keep hidden.
#include <plat/export.h>

NV_ENTRY int SampleAdd(int a, int b) { return a + b; }
NV_ENTRY const char* SampleName() { return "sample"; }
NV_ENTRY int SampleUnlisted() { return 7; }
