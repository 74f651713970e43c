// DataKeeper: the device data service.
#include "service.h"

int main(int argc, char** argv) { return datakeeper::service::Main(argc, argv); }
